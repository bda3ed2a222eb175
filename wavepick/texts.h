// Every console text, record layout and file name of wavepick, in one place,
// so that they can be compared with what users and the suite's programs see.
#pragma once

#include <cstddef>
#include <string_view>

namespace wavepick::texts {

// ---- Files in the current working directory -------------------------------
inline constexpr std::string_view kLinesFile = "lines.tmp";
inline constexpr std::string_view kWidthInputFile = "winput.in";
inline constexpr std::string_view kWidthFileList = "widfiles.lst";
inline constexpr std::string_view kWidthResultFile = "ewtemp.csv";

// Unit numbers shown in the record layer's reports.
inline constexpr int kUnitGfFile = 11;
inline constexpr int kUnitLinesFile = 12;
inline constexpr int kUnitModelFile = 13;
inline constexpr int kUnitWidthInput = 14;
inline constexpr int kUnitWidthFileList = 15;
inline constexpr int kUnitWidthResult = 16;
inline constexpr int kUnitResultFile = 17;

// ---- Echo of the run parameters ------------------------------------------
inline constexpr std::string_view kEchoW1 = "('w1:', F9.3)";
inline constexpr std::string_view kEchoW2 = "('w2:', F9.3)";
inline constexpr std::string_view kEchoCod = "('cod:', F6.2)";
inline constexpr std::string_view kEchoModel = "('fnmodel:', A60)";
inline constexpr std::string_view kEchoXi = "('xi:', F5.2)";
inline constexpr std::string_view kEchoAbund = "('abund:', F5.2)";
inline constexpr std::string_view kEchoOutput = "('fnoutput:', A60)";

// ---- Directory keys -------------------------------------------------------
inline constexpr std::string_view kUnknownKey = "I do not understand ";

// ---- Line set -------------------------------------------------------------
inline constexpr std::string_view kRangeStartFailure = "!! wla1=";
inline constexpr std::string_view kRangeEndFailure = "!! wla2=";
// The upper bound of a gf file is the number in characters 3 to 7 of its name.
inline constexpr std::string_view kGfBoundLayout = "(2X, F5.0, 2X)";
// One "lines.tmp" record; log gf takes two decimals when it is -10 or less.
inline constexpr std::string_view kLineRecord = "(F6.2, F9.3, F6.3, F6.3, 3F6.2, F7.1)";
inline constexpr std::string_view kLineRecordLowGf = "(F6.2, F9.3, F6.3, F6.2, 3F6.2, F7.1)";

// ---- Model set-up -------------------------------------------------------
inline constexpr std::string_view kModelParameters = "idumt,idumg,idumx,idumm:";
inline constexpr std::string_view kModelUnsupported =
    "Sorry, specified model parameters unsupported!";
inline constexpr std::string_view kModelNotCreated = "failed to create ";
inline constexpr std::string_view kModelStopped = "program stopped (loexthe) -->!$?";

// ---- Equivalent-width run -------------------------------------------------
inline constexpr std::string_view kTooManyLines = "Too many lines --> truncated at 9999th";
inline constexpr std::string_view kVturKeyword = "VTUR";
inline constexpr std::string_view kVturRecord = "(I5, F5.2)";
inline constexpr std::string_view kCurvKeyword = "CURV";
inline constexpr std::string_view kCurvRecord = "(I5, 2F8.2)";
inline constexpr std::string_view kLineCountRecord = "('LINE', I4)";
inline constexpr std::string_view kEndKeyword = "END";
inline constexpr std::string_view kStopKeyword = "STOP";
inline constexpr std::string_view kWidthFileListRecords[] = {
    "f  5 winput.in  ", "f  6            ", "f 13            ",
    "f 20            ", "f 22            ", "f 44 ewtemp.csv ",
};
inline constexpr std::string_view kWidthCommand = "width";
// One result record of 100 characters; value 5 takes two decimals at -10 or less.
inline constexpr std::string_view kResultRecord =
    "(F6.2, F9.3, F6.3, F6.3, 3F6.2, F7.1, ' (v=', F5.2, ' A=', F6.2, ') ', 8X, A20)";
inline constexpr std::string_view kResultRecordLowGf =
    "(F6.2, F9.3, F6.3, F6.2, 3F6.2, F7.1, ' (v=', F5.2, ' A=', F6.2, ') ', 8X, A20)";
inline constexpr std::string_view kSummaryTotal = "('n_total =', I4)";
inline constexpr std::string_view kSummarySelected = "('nselect =', I4)";
inline constexpr std::string_view kSummaryDiscarded = "('ndiscard=', I4)";

// ---- wavepick's own messages (standard error) -----------------------------
// The indent of a further line after the record layer's report.
inline constexpr std::string_view kFurtherLineIndent = "  ";
// After a gf file or a model program that could not be found.
inline constexpr std::string_view kVelkoNotSet =
    "VELKO is not set: it must hold the suite's home directory, the one with kbgfdos/ "
    "(the line list GF0010.10 ... GFEND.10) and exefiles/ (tolmar, vessik, quorra)";
// After the reason why a range selects nothing (no slice, or no line in it).
inline constexpr std::string_view kRangeUnit =
    "W1 and W2 are in \u00e5ngstr\u00f6m: 5000 \u00c5 is 500 nm";
// Why no candidate line was found: "<lead><reason>".
inline constexpr std::string_view kNoCandidateLead = "no candidate line: ";
inline constexpr std::string_view kRangeReversed =
    "the range is reversed (W1 {w1} is above W2 {w2})";
inline constexpr std::string_view kNoSliceForRange =
    "no gf slice holds the range from {w1} to {w2} \u00c5";
inline constexpr std::string_view kNoSliceExists =
    "no gf slice for the range from {w1} to {w2} \u00c5 exists under {dir} (looked for {slices})";
// The slices of a range in those reasons: one name, or the first and last.
inline constexpr std::string_view kSliceSpan = "{first} to {last}";
inline constexpr std::string_view kNoLineInRange =
    "the gf slices {slices} under {dir} hold no line from {w1} to {w2} \u00c5";
inline constexpr std::string_view kNoLineOfSpecies =
    "none of the lines from {w1} to {w2} \u00c5 in {slices} under {dir} has the species code "
    "{code}";

// ---- wavepick's own messages: ordinary mistakes (standard error) ---------
// Fewer arguments than the run needs, before any is decoded; the usage follows.
inline constexpr std::string_view kArgumentCount = "needs {needed} arguments, got {got}";
// A numeric argument that could not be read: the further lines after the
// record layer's report.
inline constexpr std::string_view kArgumentNamed =
    "  argument {position}, {name}, {meaning}; see wavepick --help";
// What each numeric argument holds, for that line.
struct ArgumentMeaning {
  int position;
  std::string_view name;
  std::string_view meaning;
};
inline constexpr ArgumentMeaning kNumericArguments[] = {
    {1, "W1", "the lower end of the range in \u00c5"},
    {2, "W2", "the upper end of the range in \u00c5"},
    {3, "CODE", "the species code (26.00 Fe I, 26.01 Fe II)"},
    {5, "XI", "the microturbulence in km/s"},
    {6, "ABUND", "the abundance"},
    {7, "EWMIN", "the smallest equivalent width that selects a line, in m\u00c5"},
};
inline constexpr std::string_view kArgumentOrder =
    "  the arguments go in the order W1 W2 CODE MODEL XI ABUND EWMIN OUTPUT";
// A species code near Fe I or Fe II that is neither (the run goes on with it).
inline constexpr std::string_view kLikelyCode =
    "CODE {code} is neither 26.00 (Fe I) nor 26.01 (Fe II): did you mean {likely}?";
// Values that are most likely in another unit or on another scale (the run
// goes on with them as given); the limits are in run_checks.cpp.
inline constexpr std::string_view kAbundanceScale =
    "ABUND is log \u03b5(Fe), about {solar} for the Sun: [Fe/H] = {given} is {meant}";
inline constexpr std::string_view kMicroturbulenceUnit = "XI is in km/s";
inline constexpr std::string_view kEwminUnit = "EWMIN is in m\u00c5";
// Arguments after the eighth (the run goes on without them).
inline constexpr std::string_view kExtraArguments =
    "warning: the run takes {needed} arguments; what follows OUTPUT is ignored: {extra}";
inline constexpr std::string_view kQuotedArgument = "\"{text}\"";
inline constexpr std::string_view kArgumentSeparator = " ";
// OUTPUT that is one of the files the run reads or works with; nothing runs.
inline constexpr std::string_view kOutputOverInput =
    "OUTPUT \"{output}\" is {what}, which the selection would overwrite: give OUTPUT another "
    "name; nothing was run";
inline constexpr std::string_view kOutputIsModel = "the model file {model}";
inline constexpr std::string_view kOutputIsWorkFile = "the working file {file}";
inline constexpr std::string_view kOutputIsGfSlice = "the gf slice {file} of the line list";
// After the open-failure report of a gf slice when VELKO is set but unusable.
inline constexpr std::string_view kVelkoFolderUnusable =
    "  VELKO is \"{velko}\", a folder that cannot be used ({reason}): set VELKO to the suite's "
    "home directory, the one with kbgfdos/ and exefiles/";
inline constexpr std::string_view kLineListFolderUnusable =
    "  VELKO is \"{velko}\", but its line-list folder {folder} cannot be used ({reason}): the "
    "line list GF0010.10 ... GFEND.10 must be in kbgfdos/ below the suite's home directory";
// Some slices of the range are missing (the others are read).
inline constexpr std::string_view kSlicesMissing =
    "warning: {slices} of the range from {w1} to {w2} \u00c5 not found under {dir}: the lines "
    "there are missing from the line set; check the line list";
inline constexpr std::string_view kOneSlice = "the gf slice {names}";
inline constexpr std::string_view kSeveralSlices = "the gf slices {names}";
inline constexpr std::string_view kMoreSlices = " and {count} more";
inline constexpr std::size_t kSlicesNamed = 5;  // named in full, the rest counted
// A missing model named outside the grid: after the two console records, one
// line naming each field outside its limits.
inline constexpr std::string_view kModelOutsideGrid =
    "model {model} is outside the model grid: {fields}; give a name inside the grid, or the "
    "file name of a model that exists";
inline constexpr std::string_view kFieldOutsideLimits =
    "{field} {value} is outside {low} to {high}";
inline constexpr std::string_view kFieldNotInteger = "{field} \"{text}\" is not a whole number";
inline constexpr std::string_view kFieldSeparator = ", ";
inline constexpr std::string_view kTemperatureField = "the t field (Teff in K)";
inline constexpr std::string_view kGravityField = "the g field (log g times 100)";
inline constexpr std::string_view kMetallicityField = "the x field ([M/H] times 100)";
inline constexpr std::string_view kMixingField = "the m field";
// A missing model whose name the model programs cannot make: a failure.
inline constexpr std::string_view kModelNotThere =
    "model file \"{model}\" does not exist, and its name is not of the grid form "
    "t05750g444x+020m0 that the model programs make: give the file name of an existing model, "
    "or a grid name";
// Whenever a run ends before "width" selects anything.
inline constexpr std::string_view kOutputLeft = "no line is selected; {output} is left as it was";

// ---- Messages of the width run, the suite's programs and the directory lock
// (standard error). "{name}" marks a placeholder, filled by velko::fill_text
// (common/text_fill.h): the names of files and programs come from the constants
// above, numbers and reasons from the run.
inline constexpr std::string_view kNoModelNamed = "no model file named (argument 4 is blank)";
inline constexpr std::string_view kNoOutputNamed = "no result file named (argument 8 is blank)";
inline constexpr std::string_view kModelTooLong =
    "model file {model} has more than {limit} records; \"{program}\" takes at most {limit}";
inline constexpr std::string_view kStaleResultsNotRemoved =
    "cannot remove the old {file} before running \"{program}\": {reason}";
inline constexpr std::string_view kNoResultsWritten = "\"{program}\" wrote no {file}";
inline constexpr std::string_view kResultCountDiffers =
    "warning: {file} holds {records} result records for {lines} lines handed to \"{program}\"";
inline constexpr std::string_view kProgramNotStarted = "could not start \"{program}\": {reason}";
inline constexpr std::string_view kProgramEndedBySignal =
    "\"{program}\" was ended by signal {signal} ({signal_name})";
inline constexpr std::string_view kProgramExitStatus =
    "\"{program}\" ended with exit status {status}";
inline constexpr std::string_view kUnknownSignal = "unknown signal";
inline constexpr std::string_view kWaitingForDirectory =
    "another wavepick run is working in this directory; waiting for it to end";
inline constexpr std::string_view kDirectoryNotLocked =
    "cannot lock the working directory ({reason}); a second run here at the same time would "
    "mix its files";
inline constexpr std::string_view kLockNotShared =
    "cannot let the suite's programs hold the lock of the working directory ({reason}); a run "
    "started after this one ends could meet programs of this one still at work";

}  // namespace wavepick::texts
