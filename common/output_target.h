// The file an output name stands for, found once and held.
//
// The name is followed through every symbolic link to its final file; the
// folder of that file is opened (O_PATH) and the file in it is opened without
// following a link there. Everything after works on what was found: the new
// file is made in the held folder, the old file is reached through its open
// descriptor, and the name is looked at again only to see whether it still
// leads to the file found (still_leads_to_found_file).
//
// A folder held since the start of the run (held_folders.h) is used as it is:
// the links are not followed again, so a folder on the way that is swapped
// later cannot lead the output elsewhere.
#pragma once

#include <string>
#include <string_view>

#include <sys/stat.h>
#include <sys/types.h>

#include "unique_fd.h"

namespace velko {

// Which file: device and inode.
struct FileId {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileId&) const = default;
  static FileId of(const struct ::stat& info) { return {info.st_dev, info.st_ino}; }
};

// What an output name leads to.
enum class TargetKind {
  Missing,    // no file yet: the new one gets the name in the folder
  Regular,    // a regular file, opened in its folder
  NoPath,     // a regular file reached through a kernel link (/proc/PID/fd/N)
              // that leads to no path: reached through the name alone
  Device,     // not a regular file (a device, a FIFO): written in place
  OwnStream,  // one of the process's own descriptors (/dev/stdout, /dev/fd/N)
};

struct OutputTarget {
  std::string name;  // as given, without trailing blanks
  std::string path;  // the file written: the name with every link followed
  TargetKind kind = TargetKind::Missing;
  UniqueFd folder;        // path's folder (O_PATH); none for Device, OwnStream, NoPath
  std::string base;       // path's last part, the file's name in folder
  UniqueFd file;          // Regular, NoPath: the old file; Device, OwnStream: where records go
  FileId id;              // the old file or the device
  struct ::stat info {};  // the old file or the device, as opened

  // The path up to and with the last "/" (empty for a bare name).
  std::string folder_path() const { return path.substr(0, path.size() - base.size()); }
};

// find_output_target
//   Does:    finds and holds what the name stands for (see the head of this
//            file). An existing regular file is opened for writing (and for
//            reading with append, which copies its records); a device, FIFO
//            or own stream is opened for the records (at its end with
//            append).
//   Returns: the target.
//   Ends the program: with the record layer's report (unit and name) for a
//            blank name, a directory, a chain of links that loops or cannot
//            be read, a folder that cannot be opened ("cannot create a
//            temporary file in ..."), an existing file the user may not write
//            (permission denied, before anything is written), or a name that
//            changes while it is looked at ("... changed while it was being
//            checked ...").
OutputTarget find_output_target(std::string_view name, int unit, bool append);

// still_leads_to_found_file
//   Does:    looks at the target's name in its held folder, not through a
//            link.
//   Returns: true when it names the file found (or, for a file that did not
//            exist, still nothing); always true for a device, an own stream
//            and a file with no path (opened once, nothing to look up).
//   Ends the program: never.
bool still_leads_to_found_file(const OutputTarget& target);

// names_file
//   Returns: true when `name` in the folder `dir` is, not through a link, the
//            file `id`.
//   Ends the program: never.
bool names_file(int dir, const std::string& name, const FileId& id);

// The report's reason when no file can be made in a folder: "cannot create a
// temporary file in <folder>" ("the current directory" for ".").
std::string no_temporary_reason(const std::string& folder);

}  // namespace velko
