// The update question and the update of a star's observed line list (".obs")
// and deletion log (".del"), for either run mode: the mode names the files and
// writes its own records; this module asks, locks, writes both files together
// and ends the run.
//
// "g" writes both files and ends the program; "r" returns to the mode; "x"
// ends the program without touching any file. Both files are put in place
// together: until the update has written them completely the old files stay
// as they were, and a failure to put either in place leaves both old ones.
// Runs that update the same files at the same time take turns; a lock that
// cannot be taken stops the update (status 1, nothing written) unless
// IRONSIFT_NO_LOCK is set.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "record_writer.h"

namespace ironsift {

// The two files of an update: their names, and whether the log is rewritten
// (Replace) or extended (Append).
struct UpdateFiles {
  std::string observed;
  std::string deleted;
  velko::RecordWriter::Mode deleted_mode = velko::RecordWriter::Mode::Replace;
};

// Writes the mode's records: to observed those of the lines kept, to deleted
// those of the lines rejected.
using UpdateRecords =
    std::function<void(velko::RecordWriter& observed, velko::RecordWriter& deleted)>;

// ask_update_key
//   Writes "May I update <list name>.obs ?" and the key prompt, and reads keys
//   (writing the prompt again after any other key) until "x", "g" or "r".
// Returns: that key.
// Ends the program: at end of input (status 1, nothing written), or with the
//   record layer's report when the console cannot be read or written.
char ask_update_key(std::string_view list_name, std::string_view prompt_layout);

// check_update_files
//   Refuses, before anything is asked, a name of files that leads round a
//   loop of links or through a link that cannot be read, so that no answer is
//   lost to files that could never be written; the folders the names lead to
//   are held from here on, so that the update writes where the names led now
//   (held_folders.h).
// Returns: nothing, when both names can be written.
// Ends the program: with the record layer's report (status 2) otherwise.
void check_update_files(const UpdateFiles& files);

// set_update_companion
//   A further file put in place at the same commit as ".obs" and ".del" (the
//   statistics file of --stats): fill writes its records into writer just
//   before the commit, so that it describes what the update writes. A null
//   writer: none.
// Returns: nothing.
// Ends the program: never.
void set_update_companion(velko::RecordWriter* writer,
                          std::function<void(velko::RecordWriter&)> fill);

// update_question
//   Puts the update question about list_name with the mode's prompt.
// Returns: only on "r".
// Ends the program: on "x" after "Aborted and stopted!" (status 0, nothing
//   touched); on "g" after writing both files with write_records and putting
//   them (and the companion, if any) in place together, then "file update finished !" (status 0). A
//   lock that cannot be taken stops (status 1, nothing written); a file that cannot be written or
//   put in place ends with the record layer's report (status 2, both old files as they were); and
//   as ask_update_key.
void update_question(std::string_view list_name, std::string_view prompt_layout,
                     const UpdateFiles& files, const UpdateRecords& write_records);

}  // namespace ironsift
