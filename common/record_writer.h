// Writing record files: each record ends with a line feed.
//
// The file written is found once, when the writer is made (the check): the
// name is followed through every symbolic link to its final file, whose folder
// and the file itself are then opened and held. Everything after works on
// what was checked, never on the name again: the new file is made in that
// folder, the old file is reached through its open descriptor, and before the
// new content takes the old file's place the name is looked at once more. A
// name that meanwhile leads to another file (a link put in its place) is
// refused and nothing is written to either.
//
// How the new content takes the old file's place is chosen in one place
// (choose_placement in the source; the ways themselves are in placement.h):
//   - rename:   no old file; the complete temporary file gets the name.
//   - exchange: the complete temporary file and the old file swap names; the
//               new one keeps the old one's mode, owner, group and extended
//               attributes (ACLs among them).
//   - copy:     where those cannot be kept (another user's file), the old
//               file has other hard links, or no file can be made beside a
//               file reached through a link, the complete new content (synced
//               in a temporary file, or held in memory when none could be
//               made) is copied into the old file, so that it stays the same
//               file; a run ended during that copy can leave it incomplete.
//   - device:   a target that exists and is not a regular file (a device, a
//               FIFO) is written in place, directly: from its start, or at its
//               end when appending. A name for one of the process's own
//               descriptors (/dev/stdout, /dev/fd/N) is written through that
//               descriptor, after what was written to it before.
// The parts: output_target.h (the file found and held), new_content.h (the
// temporary file or memory), placement.h (the ways and their undo),
// temporary_names.h (temporary files left by ended runs, removed before a
// new one is made beside them).
// Until the new content is complete the old file is untouched, and if the
// program ends first (a report, a stop, a signal) the temporary file is
// removed.
//
// Replace writes the file from its start; Append writes the old records
// followed by the new ones.
//
// Every failure ends the program with the record layer's report (report.h,
// status kExitRecordFailure): open failure, permission denied or error during
// write, with the system's reason as a further line. No function here returns
// a failure to its caller.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "layout.h"
#include "new_content.h"
#include "output_target.h"
#include "values.h"

namespace velko {

class RecordWriter {
 public:
  enum class Mode { Replace, Append };

  // RecordWriter (the check)
  //   Does:    finds the file the name stands for (trailing blanks dropped,
  //            links followed), opens it or its folder, and chooses how the
  //            new content will take its place; for Append, copies the old
  //            records to the new content.
  //   Returns: a writer that holds the checked file.
  //   Ends the program: when the file cannot be written: a directory, a blank
  //            name, a chain of links that loops or cannot be read, an
  //            existing file the user may not write (permission denied,
  //            before anything is written), a folder where no file can be
  //            made (unless the file is reached through a link and can be
  //            written in place), or a name that changes while it is checked.
  RecordWriter(std::string_view name, int unit, Mode mode = Mode::Replace);
  RecordWriter(const RecordWriter&) = delete;
  RecordWriter& operator=(const RecordWriter&) = delete;

  // ~RecordWriter
  //   Does:    without close(), discards what was written: the temporary file
  //            is removed and the old file stays as it was (a device or FIFO
  //            has been written already).
  //   Ends the program: never.
  ~RecordWriter();

  // write_record, write_formatted, write_list
  //   Does:    add one record (the text and a line feed), the records of a
  //            layout applied to the values, or one free-format record.
  //   Returns: nothing.
  //   Ends the program: when buffered records cannot be written out (a full
  //            disk): error during write, the old file as it was. Throws
  //            std::logic_error when called after sync() or close().
  void write_record(std::string_view record);
  void write_formatted(const Layout& layout, std::span<const OutValue> values);
  void write_formatted(const Layout& layout, std::initializer_list<OutValue> values) {
    write_formatted(layout, std::span<const OutValue>(values.begin(), values.size()));
  }
  void write_list(std::span<const OutValue> values);
  void write_list(std::initializer_list<OutValue> values) {
    write_list(std::span<const OutValue>(values.begin(), values.size()));
  }

  // sync
  //   Does:    writes out and syncs everything written so far, without
  //            putting it in place yet (for content held in memory: reserves
  //            the old file's room for it where the file system can). No
  //            record may be written after it.
  //   Returns: nothing.
  //   Ends the program: when the content cannot be written out or synced (a
  //            full disk): error during write, the old file as it was.
  void sync();

  // close
  //   Does:    syncs (when not done yet) and puts the new content in place
  //            of the old file; commit_together for this writer alone.
  //   Returns: nothing.
  //   Ends the program: as commit_together.
  void close();

  // name, target, records_written
  //   Returns: the name as given (without trailing blanks); the file written
  //            (the name with every link followed); the records written.
  //   Ends the program: never.
  const std::string& name() const { return target_.name; }
  const std::string& target() const { return target_.path; }
  long records_written() const { return records_; }

 private:
  // How the new content takes the old file's place (see the head of this file).
  enum class Placement { Rename, Exchange, Copy, Device };

  Placement choose_placement() const;
  void prepare_new_content();
  [[noreturn]] void fail_write(int err);

  friend void commit_together(std::span<RecordWriter* const> writers);

  int unit_;
  Mode mode_;
  OutputTarget target_;  // declared before content_: the temporary file's folder outlives it
  NewContent content_;
  Placement placement_ = Placement::Exchange;
  long records_ = 0;
  bool synced_ = false;
  bool closed_ = false;
};

// commit_together
//   Does:    puts the files of several writers in place together: each is
//            synced first, each name is checked to lead still to the file
//            checked when its writer was made, then the renames and
//            exchanges are made, and the copies into old files last (they
//            cannot be taken back once begun). When one step fails, those
//            already made are taken back. A signal that would end the program
//            meanwhile takes effect before or after the whole step, never in
//            its middle. The folders are synced afterwards.
//   Returns: when every file is in place.
//   Ends the program: when a file cannot be put in place or its name changed
//            since the check: the report for that file, with "nothing was
//            changed: ... as before" for several files, or "may be
//            incomplete" when a copy into an old file had begun.
void commit_together(std::span<RecordWriter* const> writers);
inline void commit_together(std::initializer_list<RecordWriter*> writers) {
  commit_together(std::span<RecordWriter* const>(writers.begin(), writers.size()));
}

}  // namespace velko
