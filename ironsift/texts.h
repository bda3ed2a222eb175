// Every console text and record layout of ironsift, in one place.
//
// The texts are the program's own words and are written exactly as they stand
// here, spelling included. Layouts are in the record layer's field notation.
#pragma once

#include <cstddef>
#include <string_view>

namespace ironsift::texts {

// ---- start-up --------------------------------------------------------------

inline constexpr std::string_view kParamsFileName = "params.dat";
inline constexpr std::string_view kParamsInCurrentDir = "./params.dat";
inline constexpr const char* kModelDirVariable = "MOD_DIR";
// Followed by the count read and the count required.
inline constexpr std::string_view kBadLineCount = "mzx,MLN ";
inline constexpr std::string_view kBadRunMode = "Needed 2nd argument should be any of (i, c, w) !";
// Followed directly by the reference's ".abd" file name.
inline constexpr std::string_view kReferenceMissing = "R: why not exist ? --> ";

// ---- file name extensions --------------------------------------------------

inline constexpr std::string_view kWidthsExtension = ".wdt";
inline constexpr std::string_view kAbundanceExtension = ".abd";
inline constexpr std::string_view kObservedExtension = ".obs";
inline constexpr std::string_view kDeletedExtension = ".del";
// Joins the star name and the reference name in the observed list's name.
inline constexpr std::string_view kListNameJoin = "~";

// ---- threshold screening ---------------------------------------------------

inline constexpr std::string_view kThresholdPrompt =
    "ewcrt? (in mA) (just [Enter] --> infinity, no screening)";
inline constexpr std::string_view kThresholdInfinite = "EW threshould is set to infinity.";
inline constexpr std::string_view kThresholdSetLayout =
    "('OK, lines stronger than ', F8.1, ' mA are not used.')";
inline constexpr std::string_view kRejectedHeading = "Following lines will be rejected...";
inline constexpr std::string_view kNothingRejected = "(In this case, no lines deleted.)";

// One rejected line: label, line number, minus the mean, three pieces of the
// first measurement record, tag, count, and up to five widths.
inline constexpr std::string_view kRejectedLineLayout =
    "(A8, I4, F7.1, 1X, A21, 1X, A6, 1X, A7, 2X, A1, I4, 1X, 5F6.1)";
// Widths six to ten of a rejected line, on a further record, each under the
// column of the width five places before it.
inline constexpr std::string_view kRejectedMoreWidthsLayout = "(64X, 5F6.1)";
inline constexpr int kWidthsPerListingRecord = 5;

// Verdict labels (8 characters) and tags (1 character).
inline constexpr std::string_view kLabelExceed = "exceed  ";
inline constexpr std::string_view kLabelNoRefs = "no refs ";
inline constexpr std::string_view kLabelNoWidth = "no width";
inline constexpr std::string_view kTagAccepted = " ";
inline constexpr std::string_view kTagExceed = ">";
inline constexpr std::string_view kTagNoRefs = "#";
inline constexpr std::string_view kTagNoWidth = "-";

// ---- the update question ---------------------------------------------------

inline constexpr std::string_view kUpdateQuestion = "May I update {list}.obs ?";
inline constexpr std::string_view kKeyPromptThresholdLayout =
    "('go->\"g\", retry other ewcrt ->\"r\", stop-> \"x\"')";
inline constexpr std::string_view kKeyPromptInteractiveLayout =
    "(' GO->\"g\", redo->\"r\",stop -> \"x\"')";
inline constexpr std::string_view kAborted = "Aborted and stopted!";
inline constexpr std::string_view kTryAgainInWindow =
    "OK, then try again in the graphics window...";
inline constexpr std::string_view kUpdateFinished = "file update finished !";

// Records of the observed line list and the deletion log. The measured-line
// record (threshold screening) carries the measurements; a line with more
// than six goes on with a continuation record of the same ten-column groups.
inline constexpr std::string_view kMeasuredLineLayout =
    "(I4, F7.1, 1X, A21, 1X, A6, 1X, A7, 2X, A1, I4, 1X, 6(F6.1, 1X, A3))";
// The Fe-line record (interactive rejection): characters 5 to 33 of the
// ".abd" record.
inline constexpr std::string_view kAbundanceLineLayout = "(I4, F7.1, 1X, A29)";

// ---- unit numbers shown in the record layer's reports ----------------------

// A ".wdt" measurement record: the wavelength, the width and the code's
// three characters (column 60, columns 70 and 71).
inline constexpr std::string_view kMeasurementRecordLayout =
    "(6X, F9.3, 30X, F7.1, 7X, A1, 9X, A2)";

inline constexpr int kUnitParams = 10;
inline constexpr int kUnitReference = 11;
inline constexpr int kUnitWidths = 12;
inline constexpr int kUnitObserved = 13;
inline constexpr int kUnitDeleted = 14;
inline constexpr int kUnitStats = 16;  // the statistics file of --stats

// ---- standard error: the update's lock on its folders ----------------------

// A second run that reaches its update while another run makes its own; the
// folder is "the current directory" for ".".
inline constexpr std::string_view kUpdateWaiting =
    "waiting for another run to finish its update in {folder}";
inline constexpr std::string_view kCurrentDirectory = "the current directory";
// The lock cannot be taken (ENOLCK on a network file system, a folder that
// may not be read), status 1.
inline constexpr std::string_view kUpdateLockFailed =
    "cannot lock {folder} ({reason}) for the update: another run updating the same files at the "
    "same time could lose its rejected lines. Nothing was changed. To update without the lock, at "
    "your own risk, set IRONSIFT_NO_LOCK=1.";
// The same with IRONSIFT_NO_LOCK set, as a warning.
inline constexpr std::string_view kUpdateUnlocked =
    "{folder} ({reason}) cannot be locked for the update; updating without the lock as "
    "IRONSIFT_NO_LOCK is set (another run updating the same files at the same time could lose "
    "its rejected lines)";
inline constexpr const char* kNoLockVariable = "IRONSIFT_NO_LOCK";

// ---- plot modes "w" and "c" ------------------------------------------------

// Followed directly by the star's ".abd" file name.
inline constexpr std::string_view kStarAbundanceMissing = "H: why not exist ? --> ";
// When the star's ".abd" cannot be plotted.
inline constexpr std::string_view kNoFeLines =
    "No Fe I (26.00) or Fe II (26.01) line in {file}: nothing to plot.";
inline constexpr std::string_view kTooManyFe1 =
    "More Fe I (26.00) lines in {file} than the {capacity} that the Fe I table holds.";
inline constexpr std::string_view kTooManyFe2 =
    "More Fe II (26.01) lines in {file} than the {capacity} that the Fe II table holds.";
inline constexpr std::string_view kTooManyRecords =
    "More than {limit} records in {file}: the lines after the {limit}th would be lost from the "
    "line list.";
inline constexpr std::string_view kFrameTooLarge =
    "Widths or abundances in {file} are too large to plot.";

// Plot labels; "\fr" selects the roman font.
inline constexpr std::string_view kWidthAxisLabel = "\\frEquivalent width (mA)";
inline constexpr std::string_view kExcitationAxisLabel = "\\frExcitation potential (eV)";
inline constexpr std::string_view kAbundanceAxisLabel = "\\frFe Anundance";
// Followed directly by the trimmed star name.
inline constexpr std::string_view kWidthPlotTitle = "\\frA vs. W relation: ";
inline constexpr std::string_view kExcitationPlotTitle = "\\frA vs. chi relation: ";

// After the plot returns.
inline constexpr std::string_view kEscapedGraphics = "You have escaped from the graphics mode...";
inline constexpr std::string_view kRejectedListHeading =
    "List of manually rejected lines are as follows:";
// One rejected line: line number, minus the width, characters 5 to 33 of its record.
inline constexpr std::string_view kManualRejectedLineLayout = "(I4, F7.1, 1X, A29)";
inline constexpr std::string_view kManualRejectedCountLayout =
    "('(', I2, ' lines will be rejected)')";

inline constexpr int kUnitStarAbundance = 15;

// ---- standard error: the command line and start-up (say: "ironsift: " first)

// Each followed by the usage (usage_text.h), status velko::kExitUsageError.
inline constexpr std::string_view kUnknownArgument =
    "\"{argument}\" after the mode is not an option ironsift knows";
inline constexpr std::string_view kUnknownOption =
    "the option \"{argument}\" is not one ironsift knows";
inline constexpr std::string_view kOptionWithoutArgument = "{argument} needs a value after it";
// After "Needed 2nd argument ...", before the usage.
inline constexpr std::string_view kModeIsOneLetter = "the mode is one lower-case letter: i, w or c";
// A parameter file that exists nowhere: said instead of the end-of-file report
// of an empty file, status 2; {mod_dir} is kModDirNotSet or kModDirValue.
inline constexpr std::string_view kParamsNowhere =
    "params.dat was found neither in the current directory ({folder}) nor in MOD_DIR {mod_dir}";
inline constexpr std::string_view kModDirNotSet = "(MOD_DIR is not set)";
inline constexpr std::string_view kModDirValue = "(MOD_DIR={value})";
// After the " mzx,MLN" record: the line count of the file read.
inline constexpr std::string_view kLineCountWrong =
    "{file} holds {count} lines where {needed} are needed";
inline constexpr std::string_view kLineCountUnreadable =
    "the line count of {file} (its fifth record) cannot be read; {needed} lines are needed";

// ---- standard error: further lines of a report or stop ---------------------

// After "R: why not exist ? --> <reference>.abd" when argument 1 held a "/".
inline constexpr std::string_view kSlashNames =
    "the first argument \"{argument}\" names the star \"{star}\" and the reference star "
    "\"{reference}\" (STAR/REFERENCE, both in the current directory); the \"/\" is not a "
    "folder: run ironsift in the star's folder.";
// Mode "i" with no ".wdt" (it is not created): said, then where it was looked
// for and the names there; the run stops before the threshold question,
// status 1, nothing written.
inline constexpr std::string_view kWidthsMissing =
    "{file} does not exist: there is no measured line to screen; nothing was written";
// After a missing star or reference file, the first line: where it was looked
// for, and that names are given without extension.
inline constexpr std::string_view kStarFileMissing =
    "{file} was looked for in {folder} and is not there; the star name is given "
    "without extension (STAR for STAR.abd and STAR.wdt)";
inline constexpr std::string_view kStarFileWithExtension =
    "{file} was looked for in {folder} and is not there; give the star name without "
    "extension: {stem}";
// The second line: the names that do exist, closest spellings first.
inline constexpr std::string_view kStarNamesHere =
    "star names with a {ext} file in this folder, closest first: {names}";
inline constexpr std::string_view kNoStarNamesHere =
    "no {ext} file in this folder: run ironsift in the folder that holds the star's "
    "files";
inline constexpr std::size_t kStarNamesShown = 8;
// A reference name holding "/", refused before anything is read or asked.
inline constexpr std::string_view kReferenceWithSlash =
    "the reference name \"{reference}\" holds a \"/\": the line list would be named "
    "{list}, which cannot be made in this folder; run ironsift in the folder that holds "
    "{reference_file} with the reference's bare name, or link it here (ln -s {reference_file} .)";
// How a threshold answer that is not plainly a number was read.
inline constexpr std::string_view kAnswerNotNumber =
    "\"{answer}\" is not a number: no threshold; type the threshold in mA, e.g. 120, "
    "or just Enter for none";
inline constexpr std::string_view kAnswerPartlyRead =
    "\"{answer}\" was read as {value}, the rest ignored; type one number in mA, e.g. "
    "120";
inline constexpr std::string_view kAnswerNotPositive = "\"{answer}\" is 0 or below: no threshold";
// A star ".abd" with more than the records read, none of the rest an Fe line,
// as a warning.
inline constexpr std::string_view kAbundanceRestNotRead =
    "{file}: only the first {limit} records are read; the rest hold no Fe I or Fe II line and "
    "are not read";
// A reference ".abd" with more than the records read, as a warning.
inline constexpr std::string_view kReferenceRestNotRead =
    "{file}: only the first {limit} records are read; the rest are ignored";
// A reference record whose line number has no place in the table, as a warning.
inline constexpr std::string_view kReferenceLineOutside =
    "{file} record {record}: line number {line} is outside 1 to {size}; record skipped";
// ".wdt" measurements beyond a line's slots, or records beyond those read.
inline constexpr std::string_view kMeasurementIgnored =
    "{file} record {record}: line {line} ({wavelength} A) already has {slots} measurements; "
    "this one is ignored";
inline constexpr std::string_view kWidthsRestNotRead =
    "{file}: only the first {limit} records are read; the rest are ignored";

// ---- standard error: what the plot modes tell beside the console -----------

// The graphics device did not open (said by say, then the program stops
// with status 1): a window without DISPLAY; a window whose display the check
// reached but whose X server refused the window or is gone since; any other
// device.
inline constexpr std::string_view kDeviceNoDisplay =
    "cannot open the graphics device \"{device}\" (DISPLAY is not set). Set DISPLAY to an X "
    "display for the plot window, or PGPLOT_DEV=file.png/png to draw the plot into a picture "
    "file. Nothing was written.";
inline constexpr std::string_view kDisplayGone =
    "cannot open the graphics device \"{device}\": the X display \"{display}\" refused the "
    "connection, or its X server is gone. Run ironsift where that display can be reached, or set "
    "PGPLOT_DEV=file.png/png to draw the plot into a picture file. Nothing was written.";
inline constexpr std::string_view kDeviceNotOpened =
    "cannot open the graphics device \"{device}\". PGPLOT_DEV=file.png/png draws the plot into "
    "a picture file. Nothing was written.";
// When a window with a cursor opens.
inline constexpr std::string_view kButtonsHelp =
    "In the plot: the left button rejects the lines under the cursor (within 2.0 mA in mode w, "
    "0.067 eV on the 0-5 eV axis of mode c, and 0.02 in abundance), the middle button takes "
    "rejected ones back, a click outside the "
    "frame returns to the console; the middle button outside the frame quits without saving; the "
    "right button or any other key names the lines under the cursor on standard error.";
// One line per line whose use flag a click changed:
// "rejected: line 12, Fe I, 4531.620 A, W = 80.0 mA, A = 7.200"; {change}
// is kLineRejected or kLineRestored, and the wavelength comes from the line
// table of params.dat.
inline constexpr std::string_view kFlagChangeLine =
    "{change}: line {line}, {species}, {wavelength}, W = {width} mA, A = {abundance}";
// A line that clipping rejected: the same, with the round and its distance
// from the mean in sigma.
inline constexpr std::string_view kClipRejectedLine =
    "{change}: line {line}, {species}, {wavelength}, W = {width} mA, A = {abundance}, "
    "round {round}, distance {distance}";
inline constexpr std::string_view kLineRejected = "rejected";
inline constexpr std::string_view kLineRestored = "restored";
inline constexpr std::string_view kWavelengthInTable = "{wavelength} A";
inline constexpr std::string_view kWavelengthNotInTable = "wavelength not in params.dat";
// One line per line that a naming key picked: "named: line ..., in use";
// {use} is kLineInUse or kLineIsRejected.
inline constexpr std::string_view kLineNameLine =
    "named: line {line}, {species}, {wavelength}, EP = {excitation} eV, W = {width} mA, "
    "A = {abundance}, {use}";
inline constexpr std::string_view kLineInUse = "in use";
inline constexpr std::string_view kLineIsRejected = "rejected";

// ---- the plots' statistics, devices and clipping ---------------------------

// The statistics lines on standard error, one per species ({mean} and
// {sigma} with three decimals, {slope} as kSlopeValue or kNone, {t} as
// kSlopeT or kSlopeTNone), the width plot's with its reduced-width slope
// ({reduced_width}: kReducedWidthSlope or kNone); then the ionisation
// balance.
inline constexpr std::string_view kStatisticsNoLine =
    "{species}: n 0, mean none, sigma none, slope none";
inline constexpr std::string_view kStatisticsLine =
    "{species}: n {n}, mean {mean}, sigma {sigma}, slope {slope}, {t}";
inline constexpr std::string_view kStatisticsLineReducedWidth =
    "{species}: n {n}, mean {mean}, sigma {sigma}, slope {slope}, {t}, reduced-width slope "
    "{reduced_width}";
inline constexpr std::string_view kReducedWidthSlope = "{slope} +- {error}, {t}";
// A slope with its error ({error}: kNone when it has none) and the unit of x;
// {plus_minus} is kLinePlusMinus on standard error.
inline constexpr std::string_view kSlopeValue = "{slope}{plus_minus}{error} per {unit}";
inline constexpr std::string_view kLinePlusMinus = " +- ";
inline constexpr std::string_view kSlopeT = "t {t}";
inline constexpr std::string_view kSlopeTNone = "t none";
inline constexpr std::string_view kBalanceLine = "Fe II - Fe I: {difference} +- {error}";
inline constexpr std::string_view kBalanceNone = "Fe II - Fe I: none";
inline constexpr std::string_view kNone = "none";

// The device refused before anything is drawn (said by say, status 1): a
// device the library does not offer ({types}: those it does), a window
// whose X display cannot be opened, a picture file that cannot be written
// ({reason}: why).
inline constexpr std::string_view kDeviceUnknown =
    "the graphics device \"{device}\" is not one the graphics library knows; the devices that "
    "work: {types} (a picture file: PGPLOT_DEV=file.png/png). Nothing was written.";
inline constexpr std::string_view kDisplayNotOpened =
    "cannot open the graphics device \"{device}\": the X display \"{display}\" could not be "
    "opened (no X server reachable there). Run ironsift where that display can be reached, or "
    "set PGPLOT_DEV=file.png/png to draw the plot into a picture file. Nothing was written.";
inline constexpr std::string_view kPictureNotWritable =
    "cannot write the picture file \"{file}\" ({reason}). Nothing was written.";
// At the end of the run, where the picture went.
inline constexpr std::string_view kPlotWrittenTo = "plot written to {file}";
inline constexpr std::string_view kPlotNotWrittenTo = "the plot could not be written to {file}";

// The window's title.
inline constexpr std::string_view kWindowTitle = "ironsift {star} {mode}";

// Texts in the plot: the statistics rows under the x label (the pooled row
// names all lines in use) and the legend beside the frame. "\gs" is sigma,
// "\(2233)" plus-minus.
inline constexpr std::string_view kPooledRowName = "all";
// The cells of a row: count, mean, sigma (three decimals each).
inline constexpr std::string_view kPlotCountCell = "n {n}";
inline constexpr std::string_view kPlotMeanCell = "mean {mean}";
inline constexpr std::string_view kPlotSigmaCell = "\\gs {sigma}";
// The slope cell: {slope} from slope_text with kPlotPlusMinus.
inline constexpr std::string_view kPlotSlopeCell = "slope {slope}";
inline constexpr std::string_view kPlotPlusMinus = " \\(2233) ";
// The plot's cells for a slope's significance ("t 2.40") and, on the row of
// all lines, the ionisation balance ("Fe II - Fe I 0.150 \(2233) 0.031").
inline constexpr std::string_view kPlotSlopeTCell = "t {t}";
inline constexpr std::string_view kPlotBalanceCell = "Fe II - Fe I {difference} \\(2233) {error}";
inline constexpr std::string_view kPlotNone = "none";
inline constexpr std::string_view kLegendFe1 = "Fe I";
inline constexpr std::string_view kLegendFe2 = "Fe II";
inline constexpr std::string_view kLegendRejectedFe1 = "rejected Fe I";
inline constexpr std::string_view kLegendRejectedFe2 = "rejected Fe II";
inline constexpr std::string_view kLegendTrendFe1 = "Fe I trend";
inline constexpr std::string_view kLegendTrendFe2 = "Fe II trend";
inline constexpr std::string_view kLegendMean = "mean";
inline constexpr std::string_view kLegendBand = "mean \\(2233) 2\\gs";

// What clipping tells of a species it leaves alone ({lines}: kOneLine or
// kLines), as it stands or as a warning.
inline constexpr std::string_view kNotClipped = "{species}: {count} {lines} in use, not clipped";
inline constexpr std::string_view kTooFewLeft =
    "{species}: clipping round {round} left {count} {lines} in use, fewer than {fewest}: not "
    "clipped further";
inline constexpr std::string_view kOneLine = "line";
inline constexpr std::string_view kLines = "lines";

// --clip K: the option, and the usage errors (status 2).
inline constexpr std::string_view kClipOption = "--clip";
// Said (led by "ironsift: ") as usage errors, status velko::kExitUsageError.
inline constexpr std::string_view kClipMissing =
    "--clip needs a number K after it (e.g. --clip 2.5): lines farther than K sigma "
    "from the mean are rejected. See ironsift --help.";
inline constexpr std::string_view kClipBad =
    "--clip \"{value}\": K must be a positive number in digits and a decimal point (e.g. --clip "
    "2.5). See ironsift --help.";
inline constexpr std::string_view kClipTwice =
    "--clip is given more than once. See ironsift --help.";
inline constexpr std::string_view kClipModeI =
    "--clip works in modes w and c only. See ironsift --help.";

// The lines an earlier screening's list left out, marked rejected at the
// start (as it stands, without the program's name): {count} lines, {file}
// the list, {lines} their numbers joined by kCarriedLineComma.
inline constexpr std::string_view kCarriedOneLine =
    "{count} line not in {file} starts rejected: {lines}";
inline constexpr std::string_view kCarriedLines =
    "{count} lines not in {file} start rejected: {lines}";
inline constexpr std::string_view kCarriedLineComma = ", ";

// --all-lines: start from every line of the ".abd", and the usage errors
// (status 2).
inline constexpr std::string_view kAllLinesOption = "--all-lines";
// Said (led by "ironsift: ") as usage errors, status velko::kExitUsageError.
inline constexpr std::string_view kAllLinesTwice =
    "--all-lines is given more than once. See ironsift --help.";
inline constexpr std::string_view kAllLinesModeI =
    "--all-lines works in modes w and c only. See ironsift --help.";

// --stats FILE: the option, and the usage errors (status 2).
inline constexpr std::string_view kStatsOption = "--stats";
// Said (led by "ironsift: ") as usage errors, status velko::kExitUsageError.
inline constexpr std::string_view kStatsMissing =
    "--stats needs a file name after it (e.g. --stats HD123_w.csv). See ironsift "
    "--help.";
inline constexpr std::string_view kStatsTwice =
    "--stats is given more than once. See ironsift --help.";

}  // namespace ironsift::texts
