// The ways new content takes an old file's place, and their undo.
#include "placement.h"

#include <cerrno>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "program_end.h"

namespace velko {

// One table of the renameat2, renameat and linkat calls, made once; put_by_rename, put_by_exchange
// and the aside helpers call through it, while undo, finish and take_back_second_name call the
// system directly.
PlacementCalls& placement_calls() {
  static PlacementCalls calls{::renameat2, ::renameat, ::linkat};
  return calls;
}

namespace {

// True when the file system does not offer a flag of renameat2.
bool flag_not_offered(int err) { return err == EINVAL || err == ENOSYS; }

// The names tried for the old file run "<temporary>.old0", "<temporary>.old1" and on; attempt 3
// gives "<temporary>.old3".
std::string second_name_for(const std::string& temporary, int attempt) {
  return temporary + ".old" + std::to_string(attempt);
}

// The old file gets a second name by a hard link. Returns 0, or the errno
// that says the folder has no hard links (anything but EEXIST).
int link_aside(const OutputTarget& target, const std::string& temporary, PlacedStep& step) {
  // Up to 100 names. EEXIST moves on to the next name. Any other errno returns at once, and
  // put_beside_old_file then tries move_aside. A hundred taken names return EEXIST, which also
  // leads to move_aside.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = second_name_for(temporary, attempt);
    if (placement_calls().linkat(target.folder.get(), target.base.c_str(), target.folder.get(),
                                 name.c_str(), 0) == 0) {
      step.way = PlacedStep::Way::LinkedAside;
      step.second_name = name;
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

// The old file is moved aside under a free name. Returns 0 or the errno.
int move_aside(const OutputTarget& target, const std::string& temporary, PlacedStep& step) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = second_name_for(temporary, attempt);
    struct ::stat taken {};
    // renameat would replace a file already under this name, so a taken name is skipped.
    if (::fstatat(target.folder.get(), name.c_str(), &taken, AT_SYMLINK_NOFOLLOW) == 0) continue;
    if (placement_calls().renameat(target.folder.get(), target.base.c_str(), target.folder.get(),
                                   name.c_str()) != 0)
      return errno;
    step.way = PlacedStep::Way::MovedAside;
    step.second_name = name;
    return 0;
  }
  return EEXIST;
}

// Before the new file took the name: a second link goes, a file moved aside
// returns to its name.
void take_back_second_name(PlacedStep& step) noexcept {
  // A linked-aside old file never lost its name, so removing the second link is enough; a
  // moved-aside one is renamed back.
  if (step.way == PlacedStep::Way::LinkedAside)
    ::unlinkat(step.folder, step.second_name.c_str(), 0);
  else
    ::renameat(step.folder, step.second_name.c_str(), step.folder, step.target.c_str());
  unregister_pending_output(step.second_path);
  step.way = PlacedStep::Way::None;
}

}  // namespace

PlaceResult put_by_rename(const OutputTarget& target, const NewContent& content, PlacedStep& step) {
  const int folder = target.folder.get();
  const char* temporary = content.temporary_name().c_str();
  // The step names the folder, the temporary name and the target before any rename. Way None tells
  // undo and finish there is nothing to do.
  step = PlacedStep{PlacedStep::Way::None, folder, content.temporary_name(), target.base, {}, {}};
  if (placement_calls().renameat2(folder, temporary, folder, target.base.c_str(),
                                  RENAME_NOREPLACE) != 0) {
    // RENAME_NOREPLACE fails with EEXIST when a file has taken the target's name since it was
    // found, which is reported as a changed name. EINVAL or ENOSYS fall back to plain renameat,
    // which replaces whatever holds the name.
    if (!flag_not_offered(errno))
      return errno == EEXIST ? PlaceResult::name_changed() : PlaceResult::failed(errno);
    if (placement_calls().renameat(folder, temporary, folder, target.base.c_str()) != 0)
      return PlaceResult::failed(errno);
  }
  step.way = PlacedStep::Way::Renamed;
  // Way is Renamed before the check, so a name_changed result can still be undone by renaming the
  // file back.
  return names_file(folder, target.base, content.temporary_id()) ? PlaceResult::placed()
                                                                 : PlaceResult::name_changed();
}

PlaceResult put_by_exchange(const OutputTarget& target, const NewContent& content,
                            PlacedStep& step) {
  const int folder = target.folder.get();
  step = PlacedStep{PlacedStep::Way::None, folder, content.temporary_name(), target.base, {}, {}};
  // RENAME_EXCHANGE swaps both names in one step. The old file is left under the temporary name
  // until finish removes it or undo swaps the names back.
  if (placement_calls().renameat2(folder, step.temporary.c_str(), folder, target.base.c_str(),
                                  RENAME_EXCHANGE) != 0) {
    if (!flag_not_offered(errno)) return PlaceResult::failed(errno);
    // Without the flag, the placement goes beside the old file, which sets up the step again.
    return put_beside_old_file(target, content, step);
  }
  // What was swapped out must be the file checked, and what took the name
  // the new one.
  step.way = PlacedStep::Way::Exchanged;
  return names_file(folder, step.temporary, target.id) &&
                 names_file(folder, target.base, content.temporary_id())
             ? PlaceResult::placed()
             : PlaceResult::name_changed();
}

PlaceResult put_beside_old_file(const OutputTarget& target, const NewContent& content,
                                PlacedStep& step) {
  const int folder = target.folder.get();
  step = PlacedStep{PlacedStep::Way::None, folder, content.temporary_name(), target.base, {}, {}};
  // Linking comes first because the old file then keeps its name throughout. Moving it aside is
  // tried only when linking fails.
  if (link_aside(target, step.temporary, step) != 0) {
    if (const int err = move_aside(target, step.temporary, step)) return PlaceResult::failed(err);
  }
  // The second name is registered so that it is removed if the program ends before finish or undo.
  step.second_path = target.folder_path() + step.second_name;
  register_pending_output(step.second_path);
  // The second name must be the very file found, or the target changed meanwhile and the second
  // name is taken back.
  if (!names_file(folder, step.second_name, target.id)) {
    take_back_second_name(step);
    return PlaceResult::name_changed();
  }
  // This rename replaces the target's name with the new file; the old file stays under its second
  // name.
  if (placement_calls().renameat(folder, step.temporary.c_str(), folder, target.base.c_str()) !=
      0) {
    const int err = errno;
    take_back_second_name(step);
    return PlaceResult::failed(err);
  }
  return PlaceResult::placed();
}

PlaceResult put_by_copy(const OutputTarget& target, const NewContent& content) {
  const int old_file = target.file.get();
  // copy_into writes at the descriptor's position, hence the seek to the start. The truncate drops
  // old bytes past the new end: an old file of 500 bytes with 300 new ones is cut to 300.
  if (::lseek(old_file, 0, SEEK_SET) < 0) return PlaceResult::failed(errno);
  off_t total = 0;
  int err = content.copy_into(old_file, total);
  if (err == 0 && ::ftruncate(old_file, total) != 0) err = errno;
  if (err == 0 && ::fsync(old_file) != 0) err = errno;
  return err == 0 ? PlaceResult::placed() : PlaceResult::failed(err);
}

// Each way is reversed by its own call, and way becomes None, so a second undo does nothing.
void undo(PlacedStep& step) noexcept {
  switch (step.way) {
    case PlacedStep::Way::None: break;
    case PlacedStep::Way::Renamed:
      ::renameat(step.folder, step.target.c_str(), step.folder, step.temporary.c_str());
      break;
    case PlacedStep::Way::Exchanged:
      ::renameat2(step.folder, step.temporary.c_str(), step.folder, step.target.c_str(),
                  RENAME_EXCHANGE);
      break;
    case PlacedStep::Way::LinkedAside:
    case PlacedStep::Way::MovedAside:
      ::renameat(step.folder, step.second_name.c_str(), step.folder, step.target.c_str());
      unregister_pending_output(step.second_path);
      break;
  }
  step.way = PlacedStep::Way::None;
}

// Makes the placement final by removing the old file's remaining name: the temporary name after an
// exchange, the second name after a link or move. A rename leaves nothing to remove.
void finish(PlacedStep& step) noexcept {
  switch (step.way) {
    case PlacedStep::Way::None:
    case PlacedStep::Way::Renamed: break;
    case PlacedStep::Way::Exchanged: ::unlinkat(step.folder, step.temporary.c_str(), 0); break;
    case PlacedStep::Way::LinkedAside:
    case PlacedStep::Way::MovedAside:
      ::unlinkat(step.folder, step.second_name.c_str(), 0);
      unregister_pending_output(step.second_path);
      break;
  }
  step.way = PlacedStep::Way::None;
}

}  // namespace velko
