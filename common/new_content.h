// The new content of an output: where its bytes wait until they are put in
// place. In a temporary file beside the target (made in the target's held
// folder, never through a link), in memory where no file can be made there,
// or written straight to a device, FIFO or own stream.
//
// No function here ends the program: failures are returned as an errno (0:
// none), and the record writer reports them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include <sys/stat.h>
#include <sys/types.h>

#include "output_target.h"
#include "unique_fd.h"

namespace velko {

class NewContent {
 public:
  NewContent() = default;
  NewContent(const NewContent&) = delete;
  NewContent& operator=(const NewContent&) = delete;
  // Removes a temporary file that was not put in place.
  ~NewContent() { discard(); }

  // make_temporary
  //   Does:    makes an empty temporary file "<base>.XXXXXX" (mode 0600) in
  //            the folder, registered for removal when the program ends
  //            first; folder_path is the folder's path for that removal.
  //   Returns: 0, or the errno of the failure (EEXIST when no free name was
  //            found).
  int make_temporary(int folder, const std::string& base, const std::string& folder_path);
  // hold_in_memory: the content waits in memory (no temporary file).
  void hold_in_memory() { in_memory_ = true; }
  // write_straight_to: the records go to fd (a device, FIFO or own stream);
  // own_stream: the process's own stdio is flushed before each write, so
  // that what it wrote there comes first.
  void write_straight_to(UniqueFd fd, bool own_stream) {
    straight_ = std::move(fd);
    own_stream_ = own_stream;
  }

  // keep_attributes_of
  //   Does:    gives the temporary file the old file's owner, group, mode and
  //            extended attributes.
  //   Returns: false when one of them cannot be given (the new content must
  //            then be copied into the old file instead).
  bool keep_attributes_of(int old_fd, const struct ::stat& old);
  // give_new_file_mode: the usual permission bits of a new file (0666 less
  // the umask).
  void give_new_file_mode();

  // append: adds bytes; they are written out when enough have gathered.
  // Returns 0 or the errno of a write that failed.
  int append(std::string_view bytes);
  // flush: writes out what has gathered (nothing for content in memory).
  int flush();
  // sync: flushes and syncs the temporary file, or closes the device; content
  // in memory has nothing to sync. Returns 0 or the errno.
  int sync();
  // size: the bytes of the content (written out and gathered).
  off_t size() const;

  // reserve_room_in
  //   Does:    takes the room the content needs in the old file before any
  //            file of the update is touched, where the file system can.
  //   Returns: 0; ENOSPC or EDQUOT when there is no room (other failures
  //            leave it to the copy itself).
  int reserve_room_in(int old_fd) const;
  // copy_into: writes the whole content into fd from its start (fd's
  // position is used) and returns 0 or the errno; `total` gets the size.
  int copy_into(int fd, off_t& total) const;
  // copy_from_start_of: appends the whole of the file fd (read from its start,
  // its position untouched), ending a last record without its line feed.
  int copy_from_start_of(int fd);

  bool in_memory() const { return in_memory_; }
  bool has_temporary() const { return !temp_base_.empty(); }
  const std::string& temporary_name() const { return temp_base_; }
  const FileId& temporary_id() const { return temp_id_; }
  int temporary_fd() const { return temp_.get(); }

  // put_in_place: the temporary file now has the target's name (or was
  // copied): its own name is forgotten and no longer removed at the end.
  void temporary_put_in_place() noexcept;
  // discard: closes and removes the temporary file, if any.
  void discard() noexcept;

 private:
  int write_out(const char* data, std::size_t size);

  UniqueFd temp_;
  int folder_ = -1;        // the held folder the temporary file is in (not owned)
  std::string temp_base_;  // its name there; empty: none
  std::string temp_path_;  // its path, for the removal when the program ends
  FileId temp_id_;
  UniqueFd straight_;
  bool own_stream_ = false;
  bool in_memory_ = false;
  std::string buffer_;
  off_t written_ = 0;
};

}  // namespace velko
