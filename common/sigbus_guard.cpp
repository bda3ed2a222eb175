// The process-wide SIGBUS handler and its table of watched windows.
#include "sigbus_guard.h"

#include <atomic>
#include <csignal>
#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

namespace velko {

// One watched window. The handler reads the fields without locks, so each is
// atomic; a size of 0 means no window.
struct SigbusSlot {
  // claim sets this from false to true with compare_exchange, so two claims never get the same
  // slot.
  std::atomic<bool> taken{false};
  std::atomic<std::uintptr_t> start{0};
  std::atomic<std::size_t> size{0};
  std::atomic<bool> lost{false};
};

namespace {

constexpr int kSlots = 16;
SigbusSlot slots[kSlots];
std::size_t handler_page_size = 4096;
struct sigaction previous_bus_action {};

// Example with 4096-byte pages: a window at 0x10000 of 0x3000 bytes that faults at 0x11234 gets
// zero pages mapped over 0x11000 to 0x13000. Returning from the handler then repeats the faulting
// access, which now reads zeros.
extern "C" void on_bus_error(int, siginfo_t* info, void*) {
  const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
  for (SigbusSlot& slot : slots) {
    const std::uintptr_t start = slot.start.load();
    const std::size_t size = slot.size.load();
    if (size == 0 || address < start || address >= start + size) continue;
    const std::uintptr_t page = address - address % handler_page_size;
    void* zeros = ::mmap(reinterpret_cast<void*>(page), start + size - page, PROT_READ,
                         MAP_PRIVATE | MAP_FIXED | MAP_ANONYMOUS, -1, 0);
    // If the mapping fails, the remaining slots are still tried.
    if (zeros != MAP_FAILED) {
      slot.lost.store(true);
      return;
    }
  }
  // Not a watched window: the fault is handled as it was before.
  ::sigaction(SIGBUS, &previous_bus_action, nullptr);
}

bool install_handler() {
  // The static is run once, so a failed install makes every later claim return an empty guard.
  static const bool installed = [] {
    handler_page_size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    struct sigaction action {};
    action.sa_sigaction = on_bus_error;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    return ::sigaction(SIGBUS, &action, &previous_bus_action) == 0;
  }();
  return installed;
}

}  // namespace

SigbusGuard SigbusGuard::claim() {
  SigbusGuard guard;
  if (!install_handler()) return guard;
  for (SigbusSlot& slot : slots) {
    bool free = false;
    if (slot.taken.compare_exchange_strong(free, true)) {
      // Cleared so that a loss from the slot's previous holder does not carry over.
      slot.lost.store(false);
      guard.slot_.reset(&slot);
      break;
    }
  }
  return guard;
}

// slot_ is used without a check, so the guard must hold a slot.
void SigbusGuard::watch(const void* start, std::size_t size) {
  slot_->start.store(reinterpret_cast<std::uintptr_t>(start));
  slot_->size.store(size);
}

void SigbusGuard::unwatch() {
  // A size of 0 makes the handler skip this slot.
  if (slot_ != nullptr) slot_->size.store(0);
}

bool SigbusGuard::lost() const { return slot_ != nullptr && slot_->lost.load(); }

void SigbusGuard::Release::operator()(SigbusSlot* slot) const {
  // The slot stops being watched before it is marked free, so a new claim never takes a slot that
  // is still watched.
  slot->size.store(0);
  slot->taken.store(false);
}

}  // namespace velko
