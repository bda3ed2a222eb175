// A program being run, in a process group of its own, together with whatever
// it starts.
//
// A suite program may be a script that starts programs of its own; those
// would go on writing into the working directory after the program, or this
// process, had ended. So a program is started as the leader of a new process
// group, and this process adopts the group's members whose parent ends before
// them (it is a child subreaper), so that it can wait for every member and not
// only for the program it started. A helper that leaves the group (setsid) is
// adopted in the same way once its parent ends, and ended when the group is. The group is not the
// terminal's foreground group: a Ctrl-C typed at the terminal reaches this process alone, whose
// termination handler passes it on to the group (end_child_group).
#pragma once

#include <sys/types.h>

namespace velko {

// How long members of an ended program's group may outlive it, after an
// ending signal, before they are killed (SIGKILL).
inline constexpr long kGroupGraceMilliseconds = 1000;

// How long a program being run may take to end after an ending signal (its
// cleanup) before its whole group gets SIGKILL.
inline constexpr long kLeaderGraceMilliseconds = 10000;

// adopt_orphaned_descendants
//   Makes this process adopt the descendants of the programs it starts whose
//   parent ends before them, so that they can be waited for. Called before a
//   program is started; Linux only (elsewhere a no-op).
// Returns: nothing.
// Ends the program: never.
void adopt_orphaned_descendants() noexcept;

// wait_for_group_members
//   After the leader of group (its process id) has ended and been waited
//   for: waits until no member of the group that this process can wait for is
//   left. Members that run on after the leader are part of its work (a
//   script's background step writing the results), so its results are
//   complete only then. Then ends the stray descendants with SIGTERM
//   (end_stray_descendants): what left the group is no part of the results.
// Returns: nothing.
// Ends the program: never.
void wait_for_group_members(pid_t group) noexcept;

// end_stray_descendants
//   Ends the descendants of the programs run that left their group (a helper
//   started with setsid leads a session of its own, out of reach of the
//   group's signals) and that this process adopted when their parent ended:
//   every child of this process left once the groups are done with. Each
//   gets signal_number (its own group too, when it leads one) and is
//   continued; those still running kGroupGraceMilliseconds later get
//   SIGKILL; every one is reaped, also those adopted meanwhile. Finds them in
//   /proc (the children of this process); without it, only reaps what has
//   ended. Async-signal-safe.
// Returns: nothing.
// Ends the program: never.
void end_stray_descendants(int signal_number) noexcept;

// end_child_group
//   Ends the group of a program being run, for an ending signal that this
//   process received: passes signal_number to every member, continues
//   stopped members (a stopped program could not act on it), and waits for
//   the leader to end: kLeaderGraceMilliseconds at most, then the group gets
//   SIGKILL (a program that ignores the signal cannot keep this process
//   waiting for ever). Members still running kGroupGraceMilliseconds after
//   the leader get SIGKILL; every member is waited for. Then the stray
//   descendants that left the group get the same (end_stray_descendants).
//   Async-signal-safe: called from the termination handler.
// Returns: nothing.
// Ends the program: never (the handler that calls it ends the program).
void end_child_group(pid_t leader, int signal_number) noexcept;

}  // namespace velko
