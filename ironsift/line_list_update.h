// The update of the interactive path (run modes "w" and "c"): the star's
// observed line list and deletion log from its Fe line tables.
#pragma once

#include "ironsift_state.h"
#include "update_question.h"

namespace ironsift {

// interactive_update_files
// Returns: the files of the interactive update: <star>.obs rewritten, and
//   <star>.del extended.
// Ends the program: never.
UpdateFiles interactive_update_files(const FixedName& star);

// write_fe_line_records
//   One Fe-line record per Fe line, Fe I first: those in use (the width) to
//   observed, the rejected ones (minus the width) to deleted, except those
//   carried over rejected from an earlier screening (in the log already).
// Returns: nothing.
// Ends the program: as RecordWriter's writes (a full disk: the record layer's
//   report, status 2, the old files as they were).
void write_fe_line_records(const FeTables& tables, velko::RecordWriter& observed,
                           velko::RecordWriter& deleted);

// interactive_update_question
//   The update question of the interactive path about <star>.obs.
// Returns: only on "r", after writing "OK, then try again in the graphics
//   window...".
// Ends the program: as update_question ("g": the Fe-line records written).
void interactive_update_question(const FixedName& star, const FeTables& fe);

}  // namespace ironsift
