// Putting the files of several writers in place together: all of them or,
// where a step fails, none (the steps made are taken back), and a report that
// says which files hold what.
#include <algorithm>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "file_naming.h"
#include "placement.h"
#include "program_end.h"
#include "record_layer_texts.h"
#include "record_writer.h"
#include "report.h"
#include "text_fill.h"

namespace velko {
namespace {

IoError placement_error_of(int err) {
  return open_error_of(err) == IoError::PermissionDenied ? IoError::PermissionDenied
                                                         : IoError::WriteFailure;
}

// Syncs the held folders that got a new name, each once, so that the renames
// survive a power cut. File systems that cannot sync a folder have nothing to
// lose there.
void sync_folders(const std::vector<int>& folders) {
  std::vector<FileId> synced;
  for (const int folder : folders) {
    const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) continue;
    struct ::stat info {};
    if (::fstat(fd, &info) == 0 &&
        std::find(synced.begin(), synced.end(), FileId::of(info)) == synced.end()) {
      ::fsync(fd);
      synced.push_back(FileId::of(info));
    }
    ::close(fd);
  }
}

}  // namespace

void commit_together(std::span<RecordWriter* const> writers) {
  using Placement = RecordWriter::Placement;
  for (RecordWriter* writer : writers) writer->sync();

  std::vector<PlacedStep> placed;
  placed.reserve(writers.size());
  std::string names;
  for (RecordWriter* writer : writers) {
    if (!names.empty())
      names += writers.size() > 2 ? record_texts::kListComma : record_texts::kListAnd;
    names += writer->name();
  }
  const std::string untouched = fill_text(
      writers.size() > 1 ? record_texts::kNothingChangedMany : record_texts::kNothingChangedOne,
      {{"names", names}});
  // Copies finished before a later one failed: they cannot be taken back, so
  // the report names them as holding the new content.
  std::string copied;
  int copies_done = 0;
  // A failure puts back what was done and ends with the report, which says
  // which files are as they were.
  const auto fail = [&](RecordWriter& writer, const PlaceResult& result, bool copy_begun = false) {
    for (auto step = placed.rbegin(); step != placed.rend(); ++step) undo(*step);
    writer.content_.discard();
    writer.closed_ = true;
    const std::string& name = writer.name();
    std::string note = copy_begun           ? fill_text(record_texts::kIncomplete, {{"file", name}})
                       : writers.size() > 1 ? untouched
                                            : std::string();
    if (copy_begun && !copied.empty()) {
      note = fill_text(copies_done == 1 ? record_texts::kIncompleteAfterOneCopy
                                        : record_texts::kIncompleteAfterCopies,
                       {{"file", name}, {"copied", copied}});
    }
    if (result.outcome == PlaceResult::Outcome::NameChanged) {
      const std::string what = fill_text(record_texts::kChangedBeforeCommit, {{"file", name}});
      io_fatal(IoError::WriteFailure, writer.unit_, name, {}, FailureReason{0, what, note});
    }
    io_fatal(placement_error_of(result.error), writer.unit_, name, {},
             FailureReason{result.error, {}, note});
  };

  const EndingSignalsHeld held;  // all of it, or none of it
  for (RecordWriter* writer : writers)
    if (!writer->closed_ && !still_leads_to_found_file(writer->target_))
      fail(*writer, PlaceResult::name_changed());
  for (RecordWriter* writer : writers) {
    if (writer->closed_) continue;
    if (writer->placement_ != Placement::Rename && writer->placement_ != Placement::Exchange)
      continue;
    placed.emplace_back();
    const PlaceResult result =
        writer->placement_ == Placement::Rename
            ? put_by_rename(writer->target_, writer->content_, placed.back())
            : put_by_exchange(writer->target_, writer->content_, placed.back());
    if (!result.ok()) fail(*writer, result);
  }
  // Copies into old files come last: they cannot be taken back once begun.
  for (RecordWriter* writer : writers) {
    if (writer->closed_ || writer->placement_ != Placement::Copy) continue;
    const PlaceResult result = put_by_copy(writer->target_, writer->content_);
    if (!result.ok()) fail(*writer, result, true);
    if (!copied.empty()) copied += record_texts::kListComma;
    copied += writer->name();
    ++copies_done;
  }
  for (PlacedStep& step : placed) finish(step);
  std::vector<int> renamed_in;
  for (RecordWriter* writer : writers) {
    if (writer->closed_) continue;
    if (writer->placement_ == Placement::Rename || writer->placement_ == Placement::Exchange)
      renamed_in.push_back(writer->target_.folder.get());
  }
  sync_folders(renamed_in);
  for (RecordWriter* writer : writers) {
    if (writer->closed_) continue;
    if (writer->placement_ == Placement::Copy) writer->content_.discard();
    writer->content_.temporary_put_in_place();
    writer->closed_ = true;
    writer->target_.file.reset();
    writer->target_.folder.reset();
  }
}

}  // namespace velko
