// Writing record files: the check that finds and holds the file meant, the
// one place that chooses how the new content takes its place, and the
// records written into that content. The commit is in writer_commit.cpp.
#include "record_writer.h"

#include <cerrno>
#include <stdexcept>
#include <string>

#include "file_naming.h"
#include "formatted_io.h"
#include "list_write.h"
#include "program_end.h"
#include "report.h"
#include "temporary_names.h"

namespace velko {
namespace {

bool is_permission_error(int err) { return err == EACCES || err == EPERM || err == EROFS; }

}  // namespace

// ---- the check ----------------------------------------------------------------

RecordWriter::RecordWriter(std::string_view name, int unit, Mode mode)
    : unit_(unit), mode_(mode), target_(find_output_target(name, unit, mode == Mode::Append)) {
  placement_ = choose_placement();
  if (placement_ == Placement::Device) {
    const bool own_stream = target_.kind == TargetKind::OwnStream;
    content_.write_straight_to(std::move(target_.file), own_stream);
    return;
  }
  prepare_new_content();
}

// The one place that chooses how the new content takes the old file's place.
// Preparing the content may still turn an exchange into a copy (attributes
// that cannot be kept, no room for a temporary file beside a linked target).
RecordWriter::Placement RecordWriter::choose_placement() const {
  switch (target_.kind) {
    case TargetKind::Device:
    case TargetKind::OwnStream: return Placement::Device;
    case TargetKind::Missing: return Placement::Rename;
    case TargetKind::NoPath: return Placement::Copy;  // the file stays the same file
    case TargetKind::Regular:
      return target_.info.st_nlink > 1 ? Placement::Copy : Placement::Exchange;
  }
  return Placement::Exchange;
}

void RecordWriter::prepare_new_content() {
  const bool exists = target_.kind != TargetKind::Missing;
  if (target_.kind == TargetKind::NoPath) {
    content_.hold_in_memory();
  } else {
    // What runs ended by SIGKILL left beside this file goes first.
    remove_ended_temporaries(target_.folder.get(), target_.base);
    if (const int err =
            content_.make_temporary(target_.folder.get(), target_.base, target_.folder_path())) {
      // A file reached through a link whose folder the user may not write
      // into: written in place, as a file with hard links is.
      if (exists && target_.path != target_.name && is_permission_error(err)) {
        content_.hold_in_memory();
        placement_ = Placement::Copy;
      } else {
        io_fatal(open_error_of(err), unit_, target_.name, {},
                 {err, no_temporary_reason(directory_of(target_.path))});
      }
    }
  }
  if (placement_ == Placement::Exchange &&
      !content_.keep_attributes_of(target_.file.get(), target_.info))
    placement_ = Placement::Copy;
  if (!exists) content_.give_new_file_mode();
  // Appending copies the old records first, through the descriptor opened at
  // the check, so that the old file stays as it was until the complete new
  // one replaces it.
  if (mode_ == Mode::Append && exists) {
    if (const int err = content_.copy_from_start_of(target_.file.get())) fail_write(err);
  }
}

// ---- writing ----------------------------------------------------------------------

void RecordWriter::fail_write(int err) {
  content_.discard();
  closed_ = true;
  io_fatal(IoError::WriteFailure, unit_, target_.name, {}, FailureReason{err, {}});
}

void RecordWriter::write_record(std::string_view record) {
  if (synced_ || closed_) throw std::logic_error("record written after sync: " + target_.name);
  ++records_;
  if (const int err = content_.append(record)) fail_write(err);
  if (const int err = content_.append("\n")) fail_write(err);
}

void RecordWriter::write_formatted(const Layout& layout, std::span<const OutValue> values) {
  for (const std::string& record : format_records(layout, values)) write_record(record);
}

void RecordWriter::write_list(std::span<const OutValue> values) {
  write_record(list_record(values));
}

// Content copied into the old file has its room taken there before any file
// of the update is touched, so that a full disk stops the update while every
// file is as it was (where the file system can reserve room; elsewhere the
// copy itself meets the full disk).
void RecordWriter::sync() {
  if (closed_ || synced_) return;
  if (const int err = content_.sync()) fail_write(err);
  if (placement_ == Placement::Copy) {
    if (const int err = content_.reserve_room_in(target_.file.get())) fail_write(err);
  }
  synced_ = true;
}

void RecordWriter::close() {
  RecordWriter* self = this;
  commit_together(std::span<RecordWriter* const>(&self, 1));
}

RecordWriter::~RecordWriter() = default;

}  // namespace velko
