// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Waypoint lists written for spreadsheets and plain text: the waypoint editor's
// Export page and `tsr2 waypoints export`. One row per listed point, the position in
// decimal degrees or degrees and minutes, signed or with hemisphere letters.
#pragma once

#include "passage/PassageRecords.h"

#include <optional>
#include <string>
#include <vector>

namespace tsr2 {

// Texts of the export.
inline constexpr const char* WaypointExportDialogTitle = "Save Exported Waypoints As...";
inline constexpr const char* WaypointTextFileFilter = "Text Files (*.txt)|*.txt";
inline constexpr const char* WaypointWorkbookFileFilter = "Excel Workbooks (*.xlsx)|*.xlsx";
inline constexpr const char* WaypointWorkbookDialogTitle = "Save Exported Waypoints Workbook As...";
// Said when no application could open a saved workbook; "%1" is its path.
inline constexpr const char* WorkbookNotOpenedMessage =
    "Unable to start a spreadsheet application.  The workbook was saved to \"%1\".";

// The export format list, in list order ("ExportFormat" holds the index).
enum class WaypointExportFormat { Spreadsheet = 0, Comma = 1, Tab = 2, Space = 3 };
inline constexpr const char* WaypointExportFormatNames[] = {"Microsoft Excel", "Comma Delimited",
                                                            "Tab Delimited", "Space Delimited"};

struct WaypointExportOptions {
    WaypointExportFormat format = WaypointExportFormat::Spreadsheet;
    bool waypointNumber = false;  // "Waypoint Number"
    bool dateClass = false;       // "Time/Date Class"
    bool date = false;            // "Depart Date"
    bool time = false;            // "Depart/Delay Time"
    bool notes = false;           // "Notes"
    bool decimal = true;          // "Decimal", else "Deg/Min"
    bool plusMinus = true;        // "+ / -", else "N/E/S/W"
    int places = 2;               // 0..7
};

// Reads and writes the editor's export settings ("ExportFormat", "ExportWaypointNumber",
// ... "ExportDecimalPlaces"), each with its default when missing.
WaypointExportOptions ReadWaypointExportSettings();
void WriteWaypointExportSettings(const WaypointExportOptions& options);

// The separator of a text format: ",", a tab or " " ("" for the spreadsheet).
std::string WaypointExportSeparator(WaypointExportFormat format);

// One exported row, as the waypoint editor lists it.
struct WaypointExportRow {
    std::optional<int> number;  // none for predicted noon positions
    double lat = 0, lon = 0;
    int dateType = DT_None;
    std::string dateText;       // as listed (short date), "" when the class has none
    std::string timeText;       // long time, or the delay text
    std::string notes;          // UTF-8
};

// One position field: a number (written as a number into a workbook) or a text.
struct ExportField {
    bool isNumber = false;
    double number = 0;
    std::string text;  // the text export's form (also set for numbers)
};

// The field(s) of one coordinate: one for the decimal form, degrees and minutes for
// Deg/Min. `decimalPoint` is the system's decimal separator.
std::vector<ExportField> PositionFields(double value, bool latitude, const WaypointExportOptions& options,
                                        char decimalPoint = '.');

// The shortest general form with up to 10 significant digits ("12.35", "-61.5", "3").
std::string ShortestNumberText(double value, char decimalPoint = '.');

// The rows of a passage as the editor lists them with noon positions off (every
// record: waypoints numbered, noon-position records with -1).
std::vector<WaypointExportRow> WaypointRowsFromPassage(const PassageData& passage);

// One field of a comma-separated line: as it is, or between quotation marks (its own
// doubled) when it holds a comma, a quotation mark or a line break.
std::string CommaSeparatedField(const std::string& field);

// The text file's contents: one line per row, fields joined by `separator`, each line
// ended by "\n"; no header line. With "," every field is quoted as needed
// (CommaSeparatedField), so that notes and numbers written with a decimal comma keep
// their fields.
std::string WaypointExportText(const std::vector<WaypointExportRow>& rows, const WaypointExportOptions& options,
                               const std::string& separator, char decimalPoint = '.');

// Writers: through a temporary file, the previous file kept on failure. "" on
// success, else the message naming the file.
std::string WriteWaypointTextFile(const std::string& path, const std::vector<WaypointExportRow>& rows,
                                  const WaypointExportOptions& options, const std::string& separator,
                                  char decimalPoint = '.');
std::string WriteWaypointWorkbook(const std::string& path, const std::string& sheetName,
                                  const std::vector<WaypointExportRow>& rows, const WaypointExportOptions& options);

// The worksheet's name: "Passage - " and the passage's file name without folder and
// extension, kept within the 31 characters a sheet name may have, and without the
// characters sheet names may not hold.
std::string WaypointSheetName(const std::string& passageFileName);

// The headers of the workbook's columns in order for these options. Notes longer
// than one cell holds continue in further columns, "Notes (continued)",
// "Notes (continued 2)" ..., added after these.
std::vector<std::string> WaypointWorkbookHeaders(const WaypointExportOptions& options);

// The most characters (UTF-16 code units) a spreadsheet cell holds.
inline constexpr std::size_t MaxCellCharacters = 32767;
// A text cut, between characters, into parts of at most `maxUnits` UTF-16 code units
// (one part for a text that fits, also for an empty one).
std::vector<std::string> SplitCellText(const std::string& text, std::size_t maxUnits = MaxCellCharacters);

}  // namespace tsr2
