// Splitting a file's bytes into records.
#include "record_splitter.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "messages.h"
#include "record_layer_texts.h"
#include "text_fill.h"

namespace velko {

RecordSplitter::RecordSplitter(std::unique_ptr<ByteSource> source, std::string name)
    : source_(std::move(source)), name_(std::move(name)), ended_(source_ == nullptr) {}

void RecordSplitter::close() {
  if (source_ != nullptr) source_->close();
  ended_ = true;
}

bool RecordSplitter::lost() {
  if (source_ == nullptr || source_->intact()) return false;
  read_failed_ = true;
  ended_ = true;
  source_->consume(source_->at_hand().size());  // what is left is not the file's
  return true;
}

bool RecordSplitter::fill() {
  if (ended_ || lost()) return false;
  const std::size_t before = source_->at_hand().size();
  switch (source_->fill()) {
    case ByteSource::Fill::More: note_line_ends(source_->at_hand().substr(before)); return true;
    case ByteSource::Fill::End: reach_end_of_data(); return false;
    case ByteSource::Fill::Failed: break;
  }
  read_failed_ = true;
  ended_ = true;
  return false;
}

void RecordSplitter::note_line_ends(std::string_view bytes) {
  if (saw_line_feed_) return;  // a file with line feeds has records; nothing to tell
  if (bytes.find('\n') != std::string_view::npos) {
    saw_line_feed_ = true;
    return;
  }
  if (!saw_carriage_return_ && bytes.find('\r') != std::string_view::npos)
    saw_carriage_return_ = true;
}

// The end of the file's data: a file that held carriage returns but no line
// feed (old Mac line ends) is one record, which is worth a warning.
void RecordSplitter::reach_end_of_data() {
  ended_ = true;
  if (saw_carriage_return_ && !saw_line_feed_ && !warned_line_ends_) {
    warned_line_ends_ = true;
    warn(fill_text(record_texts::kCarriageReturnsOnly, {{"file", name_}}));
  }
}

bool RecordSplitter::next(std::string_view& record) {
  if (read_failed_ || source_ == nullptr) return false;
  for (;;) {
    const std::string_view bytes = source_->at_hand();
    const char* start = bytes.data();
    const std::size_t available = bytes.size();
    // An empty view may have no storage: memchr must not see a null pointer.
    const void* lf = available > 0 ? std::memchr(start, '\n', available) : nullptr;
    if (lost()) return false;
    if (lf != nullptr || (ended_ && available > 0)) {
      const std::size_t length =
          lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - start) : available;
      source_->consume(lf ? length + 1 : length);
      std::size_t kept = length;
      if (kept > 0 && start[kept - 1] == '\r') --kept;
      if (skipping_) {  // the tail of an over-long record: not a record of its own
        skipping_ = false;
        continue;
      }
      // A record longer than the limit is cut there, however much of it is at hand.
      record = std::string_view(start, std::min(kept, kMaxRecordLength));
      ++record_number_;
      return true;
    }
    if (available >= kMaxRecordLength && !skipping_) {
      // An over-long record: keep its first kMaxRecordLength characters and
      // skip the rest up to its line end.
      record = std::string_view(start, kMaxRecordLength);
      source_->consume(kMaxRecordLength);
      skipping_ = true;
      ++record_number_;
      return true;
    }
    if (skipping_ && available > 0) {
      source_->consume(available);  // drop the middle of the over-long record
      continue;
    }
    if (!fill()) {
      if (!source_->at_hand().empty()) continue;  // a last record without a line feed
      return false;
    }
  }
}

std::string_view RecordSplitter::bytes_at_hand() const {
  if (source_ == nullptr || skipping_ || read_failed_ || !source_->intact()) return {};
  return source_->at_hand();
}

void RecordSplitter::take_records(std::size_t bytes, long records) {
  if (source_ != nullptr) source_->consume(bytes);
  record_number_ += records;
}

bool RecordSplitter::more_bytes() {
  if (read_failed_ || lost() || source_ == nullptr) return false;
  const std::size_t before = source_->at_hand().size();
  return fill() && source_->at_hand().size() > before;
}

}  // namespace velko
