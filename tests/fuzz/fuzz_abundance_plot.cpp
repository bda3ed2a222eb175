// The abundance plot's pass loop on arbitrary line tables and cursor events.
// Checks that the loop ends, stays inside the tables, changes only use flags
// to the allowed values, and never hands a NaN or an infinity to the graphics
// library (values as the ".abd" reader delivers them: finite 32-bit reals).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "abundance_plot.h"
#include "fe_tables.h"

namespace {

class ByteSource {
 public:
  ByteSource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return pos_ >= size_; }
  std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  // A finite real: any bit pattern, with NaN and infinities made 0.
  float real() {
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits = (bits << 8) | byte();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return std::isfinite(value) ? value : 0.0f;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

void require(bool condition) {
  if (!condition) std::abort();
}

class CheckingDevice final : public ironsift::PlotDevice {
 public:
  explicit CheckingDevice(ByteSource& events) : events_(events) {}
  bool open(std::string_view) override { return true; }
  void show(const ironsift::PlotPage& page) override {
    const ironsift::PlotFrame& f = page.frame;
    finite(f.xlo), finite(f.xhi), finite(f.ylo), finite(f.yhi);
    for (const ironsift::PlotMark& m : page.marks) {
      finite(m.x1), finite(m.y1), finite(m.x2), finite(m.y2);
      // Foreground, the two species and the two trend lines.
      require(m.colour >= 1 && m.colour <= 6 && m.colour != 5);
      require(m.style >= 1 && m.style <= 4);
      require(m.height > 0.0f && m.height < 4.0f);
      if (m.kind == ironsift::PlotMark::Kind::Marker) {
        require(m.marker == 2 || m.marker == 4 || m.marker == 5 || m.marker == 6);
      }
    }
  }
  ironsift::CursorEvent read_cursor(const ironsift::CursorEvent& start) override {
    finite(start.x), finite(start.y);
    ironsift::CursorEvent event = start;
    // At most 64 events, then NUL: the loop must end.
    if (events_.empty() || ++requests_ > 64) {
      event.character = '\0';
      return event;
    }
    static constexpr char kCharacters[] = {'A', 'D', 'X', '\0', 'a', 'q'};
    const std::uint8_t pick = events_.byte();
    event.character = kCharacters[pick % sizeof kCharacters];
    if (pick & 0x80) {  // near a place in the frame, to hit points often
      event.x = static_cast<float>(events_.byte()) * 0.6f;
      event.y = 6.5f + static_cast<float>(events_.byte()) * 0.008f;
    } else {
      event.x = events_.real();
      event.y = events_.real();
    }
    return event;
  }

 private:
  static void finite(float v) { require(std::isfinite(v)); }
  ByteSource& events_;
  int requests_ = 0;
};

template <int Capacity>
void fill(ironsift::FeLineTable<Capacity>& table, int count, std::int32_t flag, ByteSource& in) {
  table.count = count;
  for (int i = 0; i < count && i < Capacity; ++i) {
    ironsift::FeLine& line = table.lines[static_cast<std::size_t>(i)];
    const std::uint8_t kind = in.byte();
    if (kind & 1) {  // an ordinary line
      line.width = static_cast<float>(in.byte());
      line.abundance = 6.5f + static_cast<float>(in.byte()) * 0.008f;
      line.excitation = static_cast<float>(in.byte()) * 0.02f;
    } else {
      line.width = in.real();
      line.abundance = in.real();
      line.excitation = in.real();
    }
    line.use_flag = (kind & 6) == 6 ? 0 : flag;
  }
}

template <int Capacity>
void check_flags(const ironsift::FeLineTable<Capacity>& table, std::int32_t flag) {
  for (int i = 0; i < table.count && i < Capacity; ++i) {
    const std::int32_t f = table.lines[static_cast<std::size_t>(i)].use_flag;
    require(f == flag || f == -flag || f == 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ByteSource in(data, size);
  static ironsift::FeTables tables;
  tables = ironsift::FeTables{};
  fill(tables.fe1, in.byte() % (ironsift::kFe1Capacity + 1), 1, in);
  fill(tables.fe2, in.byte() % (ironsift::kFe2Capacity + 1), 2, in);
  const char mode = (in.byte() & 1) ? 'c' : 'w';

  // The frame from the tables' ranges, as the program works it out.
  ironsift::RangeTrackers ranges;
  const auto widen = [&ranges](const ironsift::FeLine& line) {
    ranges.width_min = std::fmin(ranges.width_min, line.width);
    ranges.width_max = std::fmax(ranges.width_max, line.width);
    ranges.abundance_min = std::fmin(ranges.abundance_min, line.abundance);
    ranges.abundance_max = std::fmax(ranges.abundance_max, line.abundance);
    ranges.excitation_min = std::fmin(ranges.excitation_min, line.excitation);
    ranges.excitation_max = std::fmax(ranges.excitation_max, line.excitation);
  };
  for (int i = 0; i < tables.fe1.count; ++i) widen(tables.fe1.lines[static_cast<std::size_t>(i)]);
  for (int i = 0; i < tables.fe2.count; ++i) widen(tables.fe2.lines[static_cast<std::size_t>(i)]);
  if (tables.fe1.count + tables.fe2.count == 0) return 0;  // the program stops before plotting
  const ironsift::PlotFrame frame = ironsift::plot_frame(ranges, mode);
  if (!ironsift::frame_is_finite(frame)) return 0;  // the program stops before plotting

  CheckingDevice device(in);
  ironsift::AbundancePlot plot(
      mode == 'c' ? ironsift::PlotKind::Excitation : ironsift::PlotKind::Width, "/null");
  for (int call = 0; call < 2; ++call) {
    if (plot.show(device, tables, "FUZZ", frame) == ironsift::PlotExit::StopRequested) break;
  }
  check_flags(tables.fe1, 1);
  check_flags(tables.fe2, 2);
  return 0;
}
