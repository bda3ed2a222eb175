// The folders of a run's outputs, opened once at the start and held to the
// end, so that an output is written where its name led when the run began.
//
// At the start each output name is followed through its links (as every
// output is, see file_naming.h) and the folder the chain ends in is opened
// (O_PATH) and kept with the file's name in it. The writer made later for
// that name (record_writer.h) works through the held folder and never
// follows the name's links again: a folder on the way that someone renames
// or replaces by a link meanwhile changes nothing of where the output goes.
// The last step, the file itself, is looked at again when the writer is made
// and once more at the commit.
//
// Names that lead to one of the process's own descriptors (/dev/stdout) or
// through the kernel's links to open files (/proc) hold nothing: they are
// opened once, when their writer is made.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "file_naming.h"
#include "unique_fd.h"

namespace velko {

struct HeldFolder {
  std::string name;  // the output name as given, without trailing blanks
  std::string path;  // where its links led at the start
  std::string base;  // path's last part: the file's name in the folder
  UniqueFd folder;   // path's folder (O_PATH)
};

// hold_output_folders
//   Does:    for each {name, unit}, in order: refuse_broken_link_chain, then
//            holds the folder the name leads to (a name held already keeps
//            the folder held first). A folder that cannot be opened now is
//            not held: its writer reports it, as without a held folder.
//   Returns: when every name passed the check.
//   Ends the program: as refuse_broken_link_chain, on the first name that
//            fails.
void hold_output_folders(std::initializer_list<NamedOutput> outputs);

// held_folder_of
//   Returns: the folder held for the output name (trailing blanks dropped),
//            or nullptr when none is held for it.
//   Ends the program: never.
const HeldFolder* held_folder_of(std::string_view name);

// release_held_folders
//   Does:    lets go of every held folder (for tests that run several
//            cases in one process).
//   Ends the program: never.
void release_held_folders() noexcept;

}  // namespace velko
