// A graphics device for tests: keeps the pages it is shown and answers cursor
// requests from a script of events. Tests assert on the pages (the last one
// above all), not on how they were drawn.
#pragma once

#include <algorithm>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "plot_device.h"

namespace ironsift_test {

using ironsift::CursorEvent;
using ironsift::PlotMark;
using ironsift::PlotPage;

class RecordingPlotDevice final : public ironsift::PlotDevice {
 public:
  // Events answered in order; once they are used up, the device answers NUL
  // (as a device without a cursor does), so a faulty loop cannot hang a test.
  void script(std::vector<CursorEvent> events) { events_.assign(events.begin(), events.end()); }
  // What open answers: true unless set otherwise.
  void set_opens(bool opens) { opens_ = opens; }

  // The device names open was asked for, in order.
  const std::vector<std::string>& opened() const { return opened_; }
  // Every page shown, in order; the last is what the device shows now.
  const std::vector<PlotPage>& pages() const { return pages_; }
  const PlotPage& last_page() const { return pages_.back(); }
  // The starting points of the cursor requests, in order.
  const std::vector<CursorEvent>& cursor_starts() const { return cursor_starts_; }
  // The pages shown between cursor request n and the next (n = 0: before the
  // first request).
  std::vector<PlotPage> pages_after_request(std::size_t n) const {
    std::vector<PlotPage> found;
    for (std::size_t i = 0; i < pages_.size(); ++i) {
      if (requests_before_[i] == n) found.push_back(pages_[i]);
    }
    return found;
  }
  void clear() {
    pages_.clear();
    requests_before_.clear();
    opened_.clear();
  }

  bool open(std::string_view device_name) override {
    opened_.emplace_back(device_name);
    return opens_;
  }
  void show(const PlotPage& page) override {
    pages_.push_back(page);
    requests_before_.push_back(cursor_starts_.size());
  }
  CursorEvent read_cursor(const CursorEvent& start) override {
    cursor_starts_.push_back(start);
    if (events_.empty()) return {start.x, start.y, '\0'};
    const CursorEvent event = events_.front();
    events_.pop_front();
    return event;
  }

 private:
  bool opens_ = true;
  std::deque<CursorEvent> events_;
  std::vector<std::string> opened_;
  std::vector<PlotPage> pages_;
  std::vector<std::size_t> requests_before_;
  std::vector<CursorEvent> cursor_starts_;
};

}  // namespace ironsift_test
