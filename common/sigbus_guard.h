// The bus-error guard of mapped files.
//
// A file mapped into memory that another program cuts short while it is read
// makes the pages past its new end fault with SIGBUS. One process-wide
// handler keeps a fixed table of 16 slots, one for each mapped window being
// read. When a watched window faults, the handler puts zero pages in its place
// from the faulting page to the window's end, so that the access in progress
// completes, and marks the slot lost; the reader of that window then ends the
// file there as a read failure. A fault outside every watched window is
// handled as it was before the handler was installed.
#pragma once

#include <cstddef>
#include <memory>

namespace velko {

struct SigbusSlot;  // one entry of the handler's table

class SigbusGuard {
 public:
  // claim
  //   Takes a free slot of the handler's table, installing the handler the
  //   first time.
  // Returns:
  //   a guard that holds the slot; an empty guard (false) when all 16 slots
  //   are taken or the handler cannot be installed: the caller then reads
  //   its file without a mapping.
  // Ends the program: never.
  static SigbusGuard claim();

  SigbusGuard() = default;  // holds no slot

  // operator bool
  // Returns: true while the guard holds a slot.
  // Ends the program: never.
  explicit operator bool() const { return slot_ != nullptr; }

  // watch
  //   Watches the window of size bytes at start (a mapping of the caller's),
  //   in place of the window watched before. Needs a slot.
  // Returns: nothing.
  // Ends the program: never.
  void watch(const void* start, std::size_t size);

  // unwatch
  //   Stops watching the window, before it is unmapped. Harmless without a
  //   window or a slot.
  // Returns: nothing.
  // Ends the program: never.
  void unwatch();

  // lost
  // Returns: true once a watched window has faulted (its rest is zero pages,
  //   not the file's bytes); false without a slot. A slot stays lost until
  //   it is released.
  // Ends the program: never.
  bool lost() const;

 private:
  // Giving the slot back: it stops watching and is free for the next claim.
  struct Release {
    void operator()(SigbusSlot* slot) const;
  };
  std::unique_ptr<SigbusSlot, Release> slot_;
};

}  // namespace velko
