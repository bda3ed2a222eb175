// How the record layer names files, follows links to the file meant, and
// classifies a failed open: shared by the reader and the writer so that both
// follow one rule.
//
// Each function has the same head: what it does, what it returns, and whether
// it ends the program. None of them reads or writes a file's content.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include <sys/types.h>

#include "outcome.h"

namespace velko {

// file_name_of
//   Does:    drops the trailing blanks of a name (they are not part of it).
//   Returns: the name without them; empty for a blank name.
//   Ends the program: never.
std::string file_name_of(std::string_view name);

// Where a chain of symbolic links leads.
struct LinkChain {
  std::string end;        // the path the last link leads to (the name itself when it is no link)
  int error = 0;          // 0; ELOOP when the links never reach a file; else the errno of a
                          // link that could not be looked at or read (EACCES, ...)
  std::string failed_at;  // the path that could not be looked at or read, when error is set
  bool through_proc = false;  // a link of the chain lies under /proc: the kernel's links to open
                              // files, which may lead to no path at all
};

// follow_link_chain
//   Does:    follows a name through every symbolic link (a relative link is
//            taken from the link's own directory), at most as many links as
//            the kernel follows (40). A missing file at the end is no error:
//            a new file is made there.
//   Returns: the chain's end, and why it could not be followed when it could
//            not (see LinkChain).
//   Ends the program: never.
LinkChain follow_link_chain(const std::string& name);

// resolved_target
//   Does:    follow_link_chain for callers that want the path only.
//   Returns: the path the links lead to (need not exist); the name as it is
//            when it is no link or the chain cannot be followed.
//   Ends the program: never.
std::string resolved_target(const std::string& name);

// refuse_broken_link_chain
//   Does:    checks, before a run asks or computes anything, that an output
//            name does not lead round a loop of links or through a link that
//            cannot be read, so that the run does not fail only at its end.
//   Returns: when the chain is sound (a missing file at its end included).
//   Ends the program: with the record layer's report (open failure for a
//            loop, permission denied for a link that may not be read), unit
//            and name as given, the system's reason and "nothing was written".
void refuse_broken_link_chain(std::string_view name, int unit);

// refuse_broken_link_chains
//   Does:    refuse_broken_link_chain for each {name, unit}, in order.
//   Returns / Ends the program: as refuse_broken_link_chain, on the first
//            name that fails.
struct NamedOutput {
  std::string_view name;
  int unit;
};
void refuse_broken_link_chains(std::initializer_list<NamedOutput> outputs);

// own_descriptor_named
//   Does:    finds whether a name leads through /proc/self/fd/N (as
//            /dev/stdout leads to /proc/self/fd/1, and /dev/fd/N to
//            /proc/self/fd/N).
//   Returns: that descriptor N of this process; -1 for any other name.
//   Ends the program: never.
int own_descriptor_named(const std::string& name);

// directory_of
//   Does:    takes the directory part of a path.
//   Returns: it; "." for a bare name, "/" for a name in the root.
//   Ends the program: never.
std::string directory_of(const std::string& path);

// base_name_of
//   Does:    takes the last part of a path, after its last "/".
//   Returns: it; empty when the path ends with "/".
//   Ends the program: never.
std::string base_name_of(const std::string& path);

// open_error_of
//   Does:    classifies an open that failed with errno err.
//   Returns: PermissionDenied when the user may not open the file (EACCES,
//            EPERM, a read-only file system), else OpenFailure (it can
//            neither be opened nor created).
//   Ends the program: never.
IoError open_error_of(int err);

// kind_of_non_regular
//   Does:    names what a file that is not a regular file is, for a further
//            report line.
//   Returns: "is a FIFO", "is a device", "is a directory", ...; empty for a
//            regular file.
//   Ends the program: never.
std::string_view kind_of_non_regular(mode_t mode);

}  // namespace velko
