// A file descriptor that closes itself. No member ends the program.
#pragma once

#include <utility>

#include <unistd.h>

namespace velko {

class UniqueFd {
 public:
  UniqueFd() = default;
  // Takes over fd (-1: none).
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  // get
  // Returns: the descriptor, -1 when none is held.
  // Ends the program: never.
  int get() const { return fd_; }

  // release
  // Returns: the descriptor, which the caller now owns and must close (so
  //   that a failed close can be told); -1 when none is held.
  // Ends the program: never.
  int release() { return std::exchange(fd_, -1); }

  // reset
  //   Closes the descriptor held, if any.
  // Returns: nothing.
  // Ends the program: never.
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

}  // namespace velko
