// An output file that a library writes by name (the plots' picture file),
// written through the output's held folder all the same.
//
// At the check, the folder the output name leads to is opened and held, and
// a private folder of the process's own (mode 0700, under TMPDIR) is made for
// the library to write into: no one else can put a link or a FIFO there. At
// the end the finished file is put in place of the output as the record
// writer puts its files (placement.h): through a temporary file in the held
// folder, by a rename, an exchange that keeps the old file's owner, mode and
// attributes, or a copy into the old file where it has hard links or is
// another user's. The name's links are not followed again, and a link, FIFO
// or device put in place of the file meanwhile is not written to.
//
// No function here ends the program: failures are returned as an errno, so
// that the end can be reached from an exit handler.
#pragma once

#include <string>

#include "output_target.h"
#include "unique_fd.h"

namespace velko {

class LibraryOutput {
 public:
  LibraryOutput() = default;
  LibraryOutput(const LibraryOutput&) = delete;
  LibraryOutput& operator=(const LibraryOutput&) = delete;
  // Removes the private folder and what the library left in it.
  ~LibraryOutput() { drop_private_folder(); }

  // hold
  //   Does:    follows the name's links to its folder and holds it, and makes
  //            the private folder where the library writes `inner_name`.
  //   Returns: 0, or the errno of the failure (nothing is then held).
  int hold(const std::string& name, const std::string& inner_name);

  // held: whether hold succeeded; name: the output's name as held;
  // library_path: the path the library is to write (in the private folder).
  bool held() const { return folder_.get() >= 0; }
  const std::string& name() const { return name_; }
  const std::string& library_path() const { return library_path_; }

  // put_in_place
  //   Does:    puts what the library wrote in place of the output, through
  //            the held folder (see the head of this file), and removes the
  //            private folder.
  //   Returns: 0, or the errno of the failure (ENODATA: the library wrote
  //            nothing; ELOOP: a link or another file was put at the name;
  //            EEXIST: a file took the name that was free at the check; ENODEV: a FIFO, device or
  //            directory is there now); the output is then as it was.
  int put_in_place() noexcept;

 private:
  void drop_private_folder() noexcept;

  std::string name_;
  std::string path_;       // where the name's links led
  std::string base_;       // path's last part, in folder_
  UniqueFd folder_;        // path's folder (O_PATH)
  bool had_file_ = false;  // a regular file stood at the name at the check
  FileId had_id_;          // which
  std::string private_folder_;
  std::string library_path_;
  // The library's file, made at the check: a library that opens its file
  // when the device opens writes into this file even after the end of the
  // program has removed its name (as it removes every unfinished output).
  UniqueFd library_file_;
};

}  // namespace velko
