// One wavepick run at a time in a directory. The scratch files of a run
// ("lines.tmp", "winput.in", "widfiles.lst", "ewtemp.csv", and the model
// programs' work files) have fixed names in the current directory, so two
// runs there at the same time would read each other's lines and results.
#pragma once

namespace wavepick {

// lock_working_directory
//   Does:    takes an exclusive advisory lock (flock) on the current working
//            directory and holds it until the process ends; the suite's
//            programs that the run starts inherit it, so that when the run
//            is killed outright a program of it still at work keeps the next
//            run waiting. When another run holds it, says so once on
//            standard error and waits: runs queued by a batch script then
//            run one after the other instead of failing. Where the directory
//            cannot be locked (it cannot be opened, or its file system has no
//            locks), that is told and the run goes on unlocked.
//   Returns: once the lock is held, or when the directory cannot be locked.
//   Ends the program: never.
void lock_working_directory();

}  // namespace wavepick
