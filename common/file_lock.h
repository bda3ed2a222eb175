// Advisory whole-file locks (flock) that keep two runs from updating the same
// files at once.
//
// A FileLock holds an exclusive lock on one open file or directory for its
// lifetime; the lock is released when the object is destroyed (or release()
// is called) and by the kernel when the process ends in any way. Locking waits
// for a lock another process holds; before it waits it calls the on_wait
// callback once, so that the program can say on standard error that it waits
// and for what. Locks are advisory: they order runs of programs that take the
// same lock, nothing else.
//
// No function here ends the program: a lock that cannot be taken is returned
// as such (held() false, error() why), and the caller decides whether the
// run may go on without it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace velko {

class FileLock {
 public:
  // Called once, before the first wait, with the path being locked.
  using WaitNotice = std::function<void(const std::string& path)>;

  // lock_path
  //   Does:    opens an existing file or directory read-only (so that a
  //            directory or a file the user may only read can be locked too)
  //            and locks it, waiting for another holder (on_wait is called
  //            once before the wait). With create set, a missing path is
  //            made an empty file, mode 0666 less the umask.
  //   Returns: the lock; one that holds nothing (held() false, error() the
  //            errno: EACCES for a directory that may not be read, ENOLCK
  //            where the file system has no lock service, ...) when the path
  //            cannot be opened or locked.
  //   Ends the program: never.
  static FileLock lock_path(std::string_view path, bool create = false,
                            const WaitNotice& on_wait = {});

  // lock_descriptor
  //   Does:    locks an open file or directory, as lock_path does. The lock
  //            is taken on a fresh open of the same file (or a duplicate of
  //            the descriptor): the caller keeps and closes its own.
  //   Returns: the lock, or one that holds nothing with error() set.
  //   Ends the program: never.
  static FileLock lock_descriptor(int fd, std::string_view path_for_notice,
                                  const WaitNotice& on_wait = {});

  FileLock() = default;
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();

  // held, error, waited
  //   Returns: whether the lock is held; the errno of a lock that could not
  //            be taken (0 when held); whether another process held the lock
  //            and this one waited for it.
  //   Ends the program: never.
  bool held() const { return fd_ >= 0; }
  int error() const { return error_; }
  bool waited() const { return waited_; }

  // release
  //   Does:    lets go of the lock (also done when the object is destroyed,
  //            and by the kernel when the process ends in any way).
  //   Returns: nothing.  Ends the program: never.
  void release() noexcept;

 private:
  static FileLock take(int fd, const std::string& path, const WaitNotice& on_wait);

  int fd_ = -1;
  int error_ = 0;
  bool waited_ = false;
};

}  // namespace velko
