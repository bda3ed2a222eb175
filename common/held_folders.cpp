// Output folders held from the start of a run.
#include "held_folders.h"

#include <list>

#include <fcntl.h>

namespace velko {
namespace {

// One table for the process: a run's outputs are named at its start and
// written near its end, by other parts of the program. A list keeps the
// entries where they are while others are added.
std::list<HeldFolder>& held_folders() {
  static std::list<HeldFolder> folders;
  return folders;
}

}  // namespace

void hold_output_folders(std::initializer_list<NamedOutput> outputs) {
  for (const NamedOutput& output : outputs) {
    refuse_broken_link_chain(output.name, output.unit);
    const std::string name = file_name_of(output.name);
    if (name.empty() || held_folder_of(name) != nullptr || own_descriptor_named(name) >= 0)
      continue;
    const LinkChain chain = follow_link_chain(name);
    if (chain.error != 0 || chain.through_proc) continue;
    const std::string base = base_name_of(chain.end);
    if (base.empty() || base == "." || base == "..") continue;  // the writer reports a directory
    UniqueFd folder(::open(directory_of(chain.end).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0) continue;
    held_folders().push_back(HeldFolder{name, chain.end, base, std::move(folder)});
  }
}

const HeldFolder* held_folder_of(std::string_view name) {
  const std::string file = file_name_of(name);
  for (const HeldFolder& held : held_folders()) {
    if (held.name == file) return &held;
  }
  return nullptr;
}

void release_held_folders() noexcept { held_folders().clear(); }

}  // namespace velko
