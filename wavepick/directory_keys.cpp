/*
 * Turns a directory key into a path below the VELKO environment value by looking the key up in a
 * fixed table of keys and suffixes. An unknown key writes a console record and stops with a
 * failure status.
 */
#include "directory_keys.h"

#include <array>

#include "console.h"
#include "padded_text.h"
#include "process_env.h"
#include "program_end.h"
#include "texts.h"

namespace wavepick {
namespace {

struct DirectoryKey {
  std::string_view key;
  std::string_view suffix;
};

// Compared in this order; paths join with "/" on this platform.
constexpr std::array<DirectoryKey, 6> kDirectoryKeys = {{
    {"VELKO", ""},
    {"VLK_DIR", "/exefiles"},
    {"MOD_DIR", "/k2models"},
    {"KGF_DIR", "/kbgfdos"},
    {"SFX_DIR", "/sflxkpno"},
    {"DAT_DIR", "/miscdata"},
}};

}  // namespace

std::string suite_directory(std::string_view key) {
  const std::string home_text = velko::environment_text("VELKO", kDirectoryPathLength);
  const std::string_view home = velko::trimmed(home_text);
  // The key is brought to a fixed length of 7 characters, as VELKO is brought to 80, and then
  // loses its blanks, so "MOD_DIR " matches MOD_DIR.
  const std::string key_text = velko::fixed_text(key, kDirectoryKeyLength);
  const std::string_view wanted = velko::trimmed(key_text);
  for (const DirectoryKey& entry : kDirectoryKeys) {
    if (entry.key == wanted) {
      std::string path(home);
      path += entry.suffix;
      // With VELKO = " /opt/v " and the key MOD_DIR, the result is "/opt/v/k2models" blank-padded
      // to 80.
      return velko::fixed_text(path, kDirectoryPathLength);
    }
  }
  velko::console::write_list({texts::kUnknownKey, wanted});
  velko::stop_program(velko::kExitStopFailure);
}

bool velko_is_set() {
  // A VELKO that holds only blanks counts as unset.
  return !velko::trimmed(velko::environment_text("VELKO", kDirectoryPathLength)).empty();
}

}  // namespace wavepick
