// How a program ends: stops, the record layer's report, the output files
// still being written, the terminal and signals.
//
// A stop or a report writes its lines, removes the temporary files of outputs
// not yet committed and restores the terminal, then unwinds to main: it throws
// ProgramEnd, which run_program catches and turns into the exit status that
// main returns. So every frame between sees the end as an exception (its
// destructors run), a test or a fuzz target can run a program's code and see
// an end as an outcome, and no code but run_program decides how the process
// ends. An ending signal cannot unwind: its handler does the same cleanup from
// the registry of pending outputs and lets the signal end the process.
#pragma once

#include <csignal>
#include <functional>
#include <string>
#include <string_view>

#include "outcome.h"
#include "report.h"

namespace velko {

// ProgramEnd
//   What a stop or a report throws once its lines are written and the
//   cleanup is done: the exit status the program ends with. Not derived from
//   std::exception, so that a handler of ordinary errors cannot take it.
struct ProgramEnd {
  int status;
};

// run_program
//   Runs body as the whole of a program. A stop or a report inside it unwinds
//   back here; a body that returns ends as stop_program(kExitNormal) does.
// Returns: the exit status for main to return: that of the stop or report,
//   or kExitNormal.
// Ends the program: never itself (it returns the status). While no
//   run_program is active (a death test that calls a stop directly), a stop
//   or report ends the process with std::exit here instead of throwing.
int run_program(const std::function<void()>& body);

// stop_program
//   Flushes standard output, removes unfinished output files and restores
//   the terminal.
// Returns: never.
// Ends the program: always, with the given status (throws ProgramEnd); a
//   console that could not be written turns a normal end (0) into the
//   write-failure report (status 2).
[[noreturn]] void stop_program(int status);

// io_fatal
//   Writes the record layer's report on standard error (report.h: console
//   records flushed first, the innermost ReportNote alive last), removes
//   unfinished output files and restores the terminal.
// Returns: never.
// Ends the program: always, with kExitRecordFailure (2) (throws ProgramEnd).
[[noreturn]] void io_fatal(IoError error, int unit, std::string_view file,
                           const RecordPlace& place = {}, const FailureReason& reason = {});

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
inline constexpr int kEndingSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,   SIGPIPE,
                                         SIGXFSZ, SIGXCPU, SIGALRM, SIGVTALRM, SIGPROF,
                                         SIGUSR1, SIGUSR2, SIGIO,   SIGPWR,    SIGSTKFLT};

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

}  // namespace velko
