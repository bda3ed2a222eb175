// The programs' own messages on standard error.
#include "messages.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include "outcome.h"
#include "program_end.h"

namespace velko {
namespace {

// Until main sets it: the name the process was started under.
std::string& program_name() {
  static std::string name = program_invocation_short_name;
  return name;
}

void write_whole(const std::string& text) {
  std::fflush(stdout);
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

void set_program_name(std::string_view name) { program_name() = std::string(name); }

void say(std::string_view message) {
  write_whole(program_name() + ": " + std::string(message) + "\n");
}

void warn(std::string_view message) { write_whole("Warning: " + std::string(message) + "\n"); }

void note(std::string_view text) {
  std::string line(text);
  if (line.empty() || line.back() != '\n') line += '\n';
  write_whole(line);
}

void fail(std::string_view message) {
  say(message);
  stop_program(kExitStopFailure);
}

}  // namespace velko
