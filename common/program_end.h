// How a program ends: stops, the output files still being written, the
// terminal, signals, and a seam for harnesses.
//
// Every end (a stop, the record layer's report, a terminating signal) removes
// the temporary files of outputs not yet committed and restores the terminal,
// so that no run leaves debris or a terminal in raw mode behind.
#pragma once

#include <csignal>
#include <string>

#include "outcome.h"

namespace velko {

// stop_program
//   Flushes standard output, removes unfinished output files and restores
//   the terminal.
// Returns: never.
// Ends the program: always, with the given status (through the program-end
//   handler when one is set); a console that could not be written turns a
//   normal end (0) into the write-failure report (status 2).
[[noreturn]] void stop_program(int status);

// end_program_after_cleanup
//   Removes unfinished output files and restores the terminal. For the
//   report, which has written its lines already.
// Returns: never.
// Ends the program: always, with the status (through the program-end handler
//   when one is set).
[[noreturn]] void end_program_after_cleanup(int status);

// register_pending_output, unregister_pending_output, remove_pending_outputs
//   The registry of output files still being written (temporary names),
//   removed when the program ends before they are committed: by the report,
//   stop_program, or an ending signal. It has 64 fixed slots, so that a
//   signal handler can walk it without allocating. remove_pending_outputs
//   removes every registered file and empties the registry
//   (async-signal-safe).
// Returns: nothing.
// Ends the program: never; register_pending_output throws std::length_error
//   for a path of 4096 characters or more or a 65th file.
void register_pending_output(const std::string& temp_path);
void unregister_pending_output(const std::string& temp_path);
void remove_pending_outputs() noexcept;

// The ending signals: every signal whose default action ends the process,
// other than those that report a fault of the program itself (SIGSEGV,
// SIGBUS, SIGABRT, ...), which are left alone. These, and the real-time
// signals SIGRTMIN to SIGRTMAX (not constants, so added where the set is
// made), are the one list that the termination handlers, the signals held
// back and the signals passed on to a program being run all use.
inline constexpr int kEndingSignals[] = {SIGINT,  SIGTERM,   SIGHUP,  SIGQUIT, SIGPIPE,
                                         SIGXFSZ, SIGXCPU,   SIGALRM, SIGVTALRM, SIGPROF,
                                         SIGUSR1, SIGUSR2,   SIGIO,   SIGPWR,  SIGSTKFLT};

// install_termination_handlers
//   Called once at program start: installs a handler for each ending signal
//   (kEndingSignals and the real-time signals) that removes unfinished output
//   files, restores the terminal and passes the signal on to a program being
//   run, before the signal ends the process as it would have. A signal that
//   the process was started with ignored stays ignored (nohup, a harness that
//   turns a file-size limit into a write error).
// Returns: nothing.
// Ends the program: never itself; an ending signal that arrives later ends it
//   (status 128 + N as the shell sees it).
void install_termination_handlers();

// EndingSignalsHeld
//   Holds back the ending signals for its lifetime: one that arrives
//   meanwhile takes effect when the holder ends. For steps that must be done
//   whole.
// Ends the program: not while held; a signal held back ends it when the
//   holder ends.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld();
  ~EndingSignalsHeld();
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  unsigned char saved_[128];  // the signal mask before (a sigset_t)
};

// set_terminal_restore_hook
//   Sets the hook run (async-signal-safe) on every exit path; the console
//   uses it to restore the terminal's mode.
// Returns: nothing.
// Ends the program: never.
void set_terminal_restore_hook(void (*hook)() noexcept);

// set_continue_hook
//   Sets the hook run (async-signal-safe) when the process continues after a
//   stop (SIGCONT); the console uses it to put the terminal back into the
//   mode of a question being asked. nullptr: none.
// Returns: nothing.
// Ends the program: never.
void set_continue_hook(void (*hook)() noexcept);

// set_running_child
//   Names the program being run and waited for (0: none), the leader of its
//   own process group. A signal that ends this process is passed on to the
//   group, which is waited for (child_group.h), so that nothing of it goes on
//   working in the directory after the run has ended.
// Returns: nothing.
// Ends the program: never.
void set_running_child(int pid) noexcept;

// Where a program ends. By default the report and stop_program end the process
// with std::exit. A harness that runs a program's own code many times in one
// process (a fuzz target) installs a handler that throws instead, so that a
// report or a stop on bad input is an ordinary outcome there rather than the
// end of the harness. The handler is called with the exit status after the
// report is written and the cleanup is done; it must not return (if it does,
// the process exits as usual). nullptr restores the default.
//
// set_program_end_handler
// Returns: nothing.
// Ends the program: never.
using ProgramEndHandler = void (*)(int status);
void set_program_end_handler(ProgramEndHandler handler);

}  // namespace velko
