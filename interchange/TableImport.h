// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A passage from a table of positions pasted from a spreadsheet (or read from a text
// file): decimal degrees in two columns or degrees and minutes in four, optionally
// after a date/time column that makes the rows a departure and noon positions.
#pragma once

#include "passage/PassageRecords.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tsr2 {

class PassageWorkspace;

inline constexpr const char* TableImportCaption = "Import Passage From Table";
inline constexpr const char* TableImportInstruction =
    "'Copy' all of the rows from your source table/spreadsheet and 'paste' them into the grid below.  "
    "Data can either be in fractional degress (2 columns) or  Degrees and minutes (4 columns).";
inline constexpr const char* TableImportErrorMessage =
    "There is an error in one or more of the values that were pasted in.  Please check them and try again";
inline constexpr int TableImportInitialRows = 49;

struct TableLayout {
    bool degrees = true;    // "Degrees" (decimal), else "Degrees/Minutes"
    bool dateTime = false;  // a "Date/Time" column first
};

// Column headers and width shares of a layout.
std::vector<std::string> TableColumnHeaders(const TableLayout& layout);
std::vector<double> TableColumnWidths(const TableLayout& layout);

using TableRows = std::vector<std::vector<std::string>>;

// Rows and cells as a spreadsheet copies them: rows end in "\n" (or "\r\n"), cells are
// separated by tabs. The empty line after the last row is not a row.
TableRows SplitPastedText(std::string_view text);

// A text file's rows: cells separated by tabs when the line has any, else by commas
// or semicolons, else by blanks. Blank lines end nothing; they are skipped.
TableRows SplitTableFile(std::string_view text);

// The first bad cell: 0-based data row and column, and why.
struct TableCellError {
    int row = 0;
    int column = 0;
    std::string reason;
};

// Checks every non-empty cell of every row against its column's range; date/time
// cells must read as a date and time. Cells beyond the layout's columns are ignored.
std::optional<TableCellError> ValidateTable(const TableRows& rows, const TableLayout& layout);

// "Row 3, column "Lat Mins": 61 is not between 0 and 60." (1-based row, as seen).
std::string TableCellErrorText(const TableCellError& error, const TableLayout& layout);

// The records of the rows up to the first row whose first cell is empty. Returns ""
// and fills `records`, else the error text (the same check as ValidateTable, and a
// table without a single row).
std::string TableToRecords(const TableRows& rows, const TableLayout& layout, std::vector<PassagePoint>& records);

// Validates, then opens a new passage holding the rows and makes it active.
// "" on success; otherwise the error and the workspace is unchanged.
std::string ImportTable(PassageWorkspace& workspace, const TableRows& rows, const TableLayout& layout);

// Reads the settings "ImportDegrees" and "ImportDateTime" (the first missing ends the
// reading, leaving the rest at their defaults) and writes them.
TableLayout ReadTableLayoutSettings();
void WriteTableLayoutSettings(const TableLayout& layout);

}  // namespace tsr2
