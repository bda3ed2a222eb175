// The ways new content takes an old file's place, one function each, with
// the step that takes it back.
//
//   put_by_rename:    no old file; the complete temporary file gets the name
//                     (without replacing anything put there meanwhile, where
//                     the file system can refuse that).
//   put_by_exchange:  the temporary file and the old file swap names; where
//                     the file system cannot swap, put_beside_old_file.
//   put_beside_old_file: the old file keeps a second name (a hard link, or,
//                     without hard links, it is moved aside under a free name)
//                     and the temporary file is renamed over the name.
//   put_by_copy:      the new content is copied into the old file, which so
//                     stays the same file; it cannot be taken back.
//
// Each returns a PlaceResult: placed, the name found leading to another file
// than the one checked, or failed with an errno. The renames and the link go
// through PlacementCalls, so that tests can take away what a file system may
// not offer.
//
// No function here ends the program.
#pragma once

#include <string>

#include "new_content.h"
#include "output_target.h"

namespace velko {

struct PlaceResult {
  enum class Outcome { Placed, NameChanged, Failed };
  Outcome outcome = Outcome::Placed;
  int error = 0;  // the errno when Failed

  static PlaceResult placed() { return {}; }
  static PlaceResult name_changed() { return {Outcome::NameChanged, 0}; }
  static PlaceResult failed(int err) { return {Outcome::Failed, err}; }
  bool ok() const { return outcome == Outcome::Placed; }
};

// One file put in place, and what taking it back needs: the old file stays
// reachable (under the temporary name after an exchange, or under a second
// name) until the step is finished or undone.
struct PlacedStep {
  enum class Way { None, Renamed, Exchanged, LinkedAside, MovedAside };
  Way way = Way::None;
  int folder = -1;        // the held folder (not owned)
  std::string temporary;  // names in folder
  std::string target;
  std::string second_name;  // the old file's second name (LinkedAside, MovedAside)
  std::string second_path;  // its path, for the removal when the program ends
};

// The system calls the ways use; the real ones unless a test replaced them.
struct PlacementCalls {
  int (*renameat2)(int, const char*, int, const char*, unsigned int);
  int (*renameat)(int, const char*, int, const char*);
  int (*linkat)(int, const char*, int, const char*, int);
};
PlacementCalls& placement_calls();

// For tests: the calls replaced while the object lives.
class PlacementCallsReplaced {
 public:
  explicit PlacementCallsReplaced(const PlacementCalls& calls) : saved_(placement_calls()) {
    placement_calls() = calls;
  }
  ~PlacementCallsReplaced() { placement_calls() = saved_; }
  PlacementCallsReplaced(const PlacementCallsReplaced&) = delete;
  PlacementCallsReplaced& operator=(const PlacementCallsReplaced&) = delete;

 private:
  PlacementCalls saved_;
};

PlaceResult put_by_rename(const OutputTarget& target, const NewContent& content, PlacedStep& step);
PlaceResult put_by_exchange(const OutputTarget& target, const NewContent& content,
                            PlacedStep& step);
PlaceResult put_beside_old_file(const OutputTarget& target, const NewContent& content,
                                PlacedStep& step);
PlaceResult put_by_copy(const OutputTarget& target, const NewContent& content);

// undo: the old file returns to its name; after a rename or an exchange the
// new one returns to its temporary name, after put_beside_old_file it is
// replaced by the old one. finish: the old file's remaining name goes. Both
// are done as far as they can be, without a failure to report.
void undo(PlacedStep& step) noexcept;
void finish(PlacedStep& step) noexcept;

}  // namespace velko
