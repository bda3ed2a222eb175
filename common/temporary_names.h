// The names of the writer's temporary files, and the removal of those that an
// ended run left behind.
//
// A temporary file is "<base>.XXXXXX" (six letters or digits) in the folder
// of the file it will replace. While its writer lives, the file is locked
// (flock) through the writer's descriptor, so that another run can tell a
// temporary file in use from one that a run ended by SIGKILL left: the kernel
// lets go of the lock when the process ends in any way.
//
// No function here ends the program.
#pragma once

#include <string>
#include <string_view>

namespace velko {

// temporary_name_for
//   Returns: a fresh name "<base>.XXXXXX" (random; the caller makes the file
//            with O_EXCL and tries again when it exists).
std::string temporary_name_for(const std::string& base);

// is_temporary_name_of
//   Returns: true when `name` is exactly "<base>." followed by six letters or
//            digits, as temporary_name_for makes them.
bool is_temporary_name_of(std::string_view name, std::string_view base);

// mark_temporary_in_use
//   Does:    locks the temporary file through fd for as long as fd is open
//            (without waiting; where the file system has no locks nothing is
//            marked, and such files are then never taken for left over).
void mark_temporary_in_use(int fd) noexcept;

// remove_ended_temporaries
//   Does:    removes from the folder (a descriptor, O_PATH will do) the
//            temporary files of `base` that no run uses any more: names as
//            is_temporary_name_of says, regular files of this user with one
//            link, unchanged for a minute at least, and not locked by a
//            writer. Anything else is left alone, also when it cannot be
//            looked at.
//   Returns: how many were removed.
int remove_ended_temporaries(int folder, const std::string& base) noexcept;

}  // namespace velko
