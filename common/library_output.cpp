// An output a library writes by name, put in place through its held folder.
#include "library_output.h"

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "file_naming.h"
#include "new_content.h"
#include "output_target.h"
#include "placement.h"
#include "program_end.h"

namespace velko {
namespace {

bool is_permission_error(int err) { return err == EACCES || err == EPERM || err == EROFS; }

// Appends the whole of the file fd to the content, bytes as they are.
int copy_whole_file(int fd, NewContent& content) {
  char chunk[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) return 0;
    if (const int err = content.append(std::string_view(chunk, static_cast<std::size_t>(got))))
      return err;
  }
}

// Looks at the output's name in its held folder now: nothing there, or its
// regular file opened for writing. Returns 0 or the errno that refuses it.
int find_in_held_folder(OutputTarget& target) {
  struct ::stat entry {};
  if (::fstatat(target.folder.get(), target.base.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) return errno;
    target.kind = TargetKind::Missing;
    return 0;
  }
  if (S_ISLNK(entry.st_mode)) return ELOOP;
  if (!S_ISREG(entry.st_mode)) return ENODEV;
  target.file = UniqueFd(::openat(target.folder.get(), target.base.c_str(),
                                  O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (target.file.get() < 0) return errno;
  if (::fstat(target.file.get(), &target.info) != 0) return errno;
  if (FileId::of(target.info) != FileId::of(entry)) return ELOOP;
  target.kind = TargetKind::Regular;
  target.id = FileId::of(target.info);
  return 0;
}

int errno_of(const PlaceResult& result, const OutputTarget& target) {
  if (result.outcome == PlaceResult::Outcome::NameChanged)
    return target.kind == TargetKind::Missing ? EEXIST : ELOOP;
  return result.error;
}

}  // namespace

int LibraryOutput::hold(const std::string& name, const std::string& inner_name) {
  name_ = file_name_of(name);
  const LinkChain chain = follow_link_chain(name_);
  if (chain.error != 0) return chain.error;
  const std::string base = base_name_of(chain.end);
  if (base.empty() || base == "." || base == "..") return EISDIR;
  UniqueFd folder(::open(directory_of(chain.end).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) return errno;
  const char* temporary_root = std::getenv("TMPDIR");
  std::string pattern =
      std::string(temporary_root != nullptr && *temporary_root != '\0' ? temporary_root : "/tmp") +
      "/velko-picture.XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return errno;
  struct ::stat entry {};
  had_file_ = ::fstatat(folder.get(), base.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
              S_ISREG(entry.st_mode);
  had_id_ = had_file_ ? FileId::of(entry) : FileId{};
  path_ = chain.end;
  base_ = base;
  folder_ = std::move(folder);
  private_folder_ = pattern;
  library_path_ = private_folder_ + "/" + inner_name;
  library_file_ = UniqueFd(
      ::open(library_path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (library_file_.get() < 0) {
    const int err = errno;
    drop_private_folder();
    folder_.reset();
    return err;
  }
  register_pending_output(library_path_);  // removed when the program ends first
  return 0;
}

int LibraryOutput::put_in_place() noexcept {
  if (!held()) return EBADF;
  // A library that writes its file when the device closes makes it anew
  // under the name; one that opened it with the device wrote into the file
  // made at the check, whose name may be gone by now.
  UniqueFd drawn(::open(library_path_.c_str(), O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
  if (drawn.get() < 0 && errno == ENOENT)
    drawn = UniqueFd(::fcntl(library_file_.get(), F_DUPFD_CLOEXEC, 0));
  const auto place = [&]() -> int {
    if (drawn.get() < 0) return errno;
    struct ::stat drawn_info {};
    if (::fstat(drawn.get(), &drawn_info) != 0) return errno;
    if (drawn_info.st_size == 0) return ENODATA;  // nothing drawn: the old file stays
    OutputTarget target;
    target.name = name_;
    target.path = path_;
    target.base = base_;
    target.folder = UniqueFd(::fcntl(folder_.get(), F_DUPFD_CLOEXEC, 0));
    if (target.folder.get() < 0) return errno;
    if (const int err = find_in_held_folder(target)) return err;
    const bool exists = target.kind == TargetKind::Regular;
    // The file at the name must be the one the check found there, or none.
    if (!had_file_ && exists) return EEXIST;
    if (had_file_ && (!exists || target.id != had_id_)) return ELOOP;
    // As the record writer: a file with other hard links stays the same file.
    bool copy = exists && target.info.st_nlink > 1;
    NewContent content;
    if (const int err =
            content.make_temporary(target.folder.get(), target.base, target.folder_path())) {
      // A file reached through a link whose folder the user may not write.
      if (!exists || path_ == name_ || !is_permission_error(err)) return err;
      content.hold_in_memory();
      copy = true;
    }
    if (exists && !copy && !content.keep_attributes_of(target.file.get(), target.info)) copy = true;
    if (!exists) content.give_new_file_mode();
    if (const int err = copy_whole_file(drawn.get(), content)) return err;
    if (const int err = content.sync()) return err;
    if (copy) {
      if (const int err = content.reserve_room_in(target.file.get())) return err;
    }
    const EndingSignalsHeld held_signals;  // all of it, or none of it
    if (!still_leads_to_found_file(target)) return exists ? ELOOP : EEXIST;
    if (copy) {
      const PlaceResult placed = put_by_copy(target, content);
      if (!placed.ok()) return errno_of(placed, target);
      content.discard();
    } else {
      PlacedStep step;
      const PlaceResult placed =
          exists ? put_by_exchange(target, content, step) : put_by_rename(target, content, step);
      if (!placed.ok()) {
        undo(step);
        return errno_of(placed, target);
      }
      finish(step);
      content.temporary_put_in_place();
      const int folder = ::openat(target.folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (folder >= 0) {
        ::fsync(folder);  // the new name survives a power cut
        ::close(folder);
      }
    }
    return 0;
  };
  int result = 0;
  try {
    result = place();
  } catch (...) {
    result = ENOMEM;  // the content could not be held
  }
  drop_private_folder();
  return result;
}

void LibraryOutput::drop_private_folder() noexcept {
  library_file_.reset();
  if (private_folder_.empty()) return;
  ::unlink(library_path_.c_str());
  unregister_pending_output(library_path_);
  ::rmdir(private_folder_.c_str());
  private_folder_.clear();
}

}  // namespace velko
