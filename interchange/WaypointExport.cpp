// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "interchange/WaypointExport.h"

#include "settings/Settings.h"
#include "interchange/ListTexts.h"
#include "fileio/Encoding.h"
#include "fileio/FileIO.h"
#include "passage/WaypointTexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tsr2 {

WaypointExportOptions ReadWaypointExportSettings()
{
    WaypointExportOptions o;
    o.format = static_cast<WaypointExportFormat>(std::clamp(ReadInteger("ExportFormat", 0), 0, 3));
    o.waypointNumber = ReadBool("ExportWaypointNumber", false);
    o.dateClass = ReadBool("ExportTimeDateClass", false);
    o.date = ReadBool("ExportDate", false);
    o.time = ReadBool("ExportTime", false);
    o.notes = ReadBool("ExportNotes", false);
    o.decimal = ReadBool("ExportDecimal", true);
    o.plusMinus = ReadBool("ExportPlusMinus", true);
    o.places = std::clamp(ReadInteger("ExportDecimalPlaces", 2), 0, 7);
    return o;
}

// Writes the same nine keys that ReadWaypointExportSettings reads. Format and places are written
// as they are, and the read side clamps them.
void WriteWaypointExportSettings(const WaypointExportOptions& o)
{
    WriteInteger("ExportFormat", static_cast<int>(o.format));
    WriteBool("ExportWaypointNumber", o.waypointNumber);
    WriteBool("ExportTimeDateClass", o.dateClass);
    WriteBool("ExportDate", o.date);
    WriteBool("ExportTime", o.time);
    WriteBool("ExportNotes", o.notes);
    WriteBool("ExportDecimal", o.decimal);
    WriteBool("ExportPlusMinus", o.plusMinus);
    WriteInteger("ExportDecimalPlaces", o.places);
}

// Spreadsheet, and any other value, gives "". WaypointExportText would then join fields with
// nothing between them.
std::string WaypointExportSeparator(WaypointExportFormat format)
{
    switch (format) {
    case WaypointExportFormat::Comma: return ",";
    case WaypointExportFormat::Tab: return "\t";
    case WaypointExportFormat::Space: return " ";
    default: return "";
    }
}

// Comparing equal to zero also matches -0.0, and the assignment stores +0.0, so "%g" prints "0",
// not "-0". "%.10g" keeps at most 10 significant digits and drops trailing zeros: 12.350 prints
// "12.35" and 3.0 prints "3". Each '.' in the printed text then becomes decimalPoint, so ',' gives
// "12,35".
std::string ShortestNumberText(double value, char decimalPoint)
{
    if (value == 0) value = 0;  // no "-0"
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.10g", value);
    std::string s = buf;
    for (char& c : s)
        if (c == '.') c = decimalPoint;
    return s;
}

namespace {

// std::round rounds halves away from zero, so with 0 places 61.5 gives 62 and -61.5 gives -62.
double RoundTo(double value, int places)
{
    const double scale = std::pow(10.0, places);
    return std::round(value * scale) / scale;
}

// Both forms turn -0.0 into 0: the number directly, and the text through ShortestNumberText.
ExportField NumberField(double v, char dp)
{
    ExportField f;
    f.isNumber = true;
    f.number = v == 0 ? 0 : v;
    f.text = ShortestNumberText(v, dp);
    return f;
}

// isNumber stays false, so the workbook writes a string cell, or leaves the cell empty when the
// text is empty.
ExportField TextField(std::string text)
{
    ExportField f;
    f.text = std::move(text);
    return f;
}

// Returns the letter with a leading space, ready to append: latitude 12.5 gives " N" and longitude
// -61.5 gives " W". Exactly zero lies on neither side and gets no letter.
std::string Hemisphere(double value, bool latitude)
{
    if (value > 0) return latitude ? " N" : " E";
    if (value < 0) return latitude ? " S" : " W";
    return {};
}

}  // namespace

// Returns one field for the decimal form and two (degrees, then minutes) for Deg/Min.
// WriteWaypointWorkbook indexes the result by that count. places is clamped again because options
// need not come from ReadWaypointExportSettings.
std::vector<ExportField> PositionFields(double value, bool latitude, const WaypointExportOptions& o, char dp)
{
    const int places = std::clamp(o.places, 0, 7);
    if (o.decimal) {
        // The signed decimal form is a number field, and its text is the shortest form: -61.50
        // with 2 places becomes "-61.5", without the trailing zero.
        if (o.plusMinus) return {NumberField(RoundTo(value, places), dp)};
        char buf[64];
        const double rounded = RoundTo(value, places);
        // The unsigned form keeps exactly `places` digits: -61.5 with 2 places prints "61.50", and
        // the hemisphere makes it "61.50 W". The letter comes from the rounded value, so -0.001
        // with 2 places rounds to -0 and gives "0.00" with no letter.
        std::snprintf(buf, sizeof buf, "%.*f", places, std::fabs(rounded));
        std::string s = buf;
        for (char& c : s)
            if (c == '.') c = dp;
        return {TextField(s + Hemisphere(rounded, latitude))};
    }
    // Degrees and minutes. Minutes that round up to 60 carry into the degrees, so
    // 12.99999 with 2 places is 13 and 0, never 12 and 60.
    const double a = std::fabs(value);
    // Truncating the absolute value keeps the minutes non-negative, and the sign is applied
    // separately: -61.75 gives 61 degrees and 45 minutes.
    double degrees = std::trunc(a);
    double minutes = RoundTo((a - degrees) * 60.0, places);
    if (minutes >= 60.0) {
        degrees += 1;
        minutes = 0;
    }
    std::vector<ExportField> out;
    if (o.plusMinus) {
        // -0.5 gives 0 degrees and 30 minutes. As a number, -0 would print and store as 0, so this
        // case becomes a text field, and a workbook cell holds it as text.
        if (value < 0 && degrees == 0)
            out.push_back(TextField("-0"));  // the sign must survive for positions within one degree
        else
            out.push_back(NumberField(value < 0 ? -degrees : degrees, dp));
    } else {
        // Longitude -61.75 without signs gives the degrees text "61 W", then a minutes field of
        // 45.
        out.push_back(TextField(ShortestNumberText(degrees, dp) + Hemisphere(value, latitude)));
    }
    // Minutes are a number field in both sign modes and are printed in shortest form, so 30.50
    // appears as "30.5".
    out.push_back(NumberField(minutes, dp));
    return out;
}

// Noon-position records get -1 and do not advance the count: waypoint, noon, waypoint are numbered
// 1, -1, 2. Notes are converted from Windows-1252 so that rows hold UTF-8.
std::vector<WaypointExportRow> WaypointRowsFromPassage(const PassageData& passage)
{
    std::vector<WaypointExportRow> rows;
    int number = 0;
    for (const PassagePoint& r : passage.Waypoints) {
        WaypointExportRow row;
        row.lat = r.Lat;
        row.lon = r.Lon;
        row.dateType = r.DateType;
        row.number = IsNoonPosition(r) ? -1 : ++number;
        row.notes = Cp1252ToUtf8(r.Notes);
        // Delay records get only a time text, the delay. Departure and noon records get a date and
        // time from their Date. Every other class leaves both texts empty.
        if (r.DateType == DT_DelayTime) {
            row.timeText = FormatDelayText(r.Time);
        } else if (r.DateType == DT_Departure || IsNoonPosition(r)) {
            row.dateText = ListDateText(r.Date);
            row.timeText = ListTimeText(r.Date);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string CommaSeparatedField(const std::string& field)
{
    // Quoted as comma-separated files quote (RFC 4180): a field holding the separator,
    // a quotation mark or a line break goes between quotation marks, its own doubled.
    if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
    // Each quotation mark is written twice inside the quotes: `5" rope` becomes `"5"" rope"`, and
    // `a,b` becomes `"a,b"`.
    std::string out = "\"";
    for (char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + '"';
}

// Fields follow the order of WaypointWorkbookHeaders: number, latitude field(s), longitude
// field(s), class, date, time, notes. Every ExportField carries its text, number fields included,
// so this export uses f.text throughout.
std::string WaypointExportText(const std::vector<WaypointExportRow>& rows, const WaypointExportOptions& o,
                               const std::string& separator, char dp)
{
    std::string out;
    for (const WaypointExportRow& r : rows) {
        std::vector<std::string> fields;
        // An unnumbered row still gives an empty field, so that later fields keep their positions.
        if (o.waypointNumber) fields.push_back(r.number ? std::to_string(*r.number) : std::string());
        for (const ExportField& f : PositionFields(r.lat, true, o, dp)) fields.push_back(f.text);
        for (const ExportField& f : PositionFields(r.lon, false, o, dp)) fields.push_back(f.text);
        if (o.dateClass) fields.push_back(DateTypeText(r.dateType));
        if (o.date) fields.push_back(r.dateText);
        if (o.time) fields.push_back(r.timeText);
        if (o.notes) {
            // A line break inside the notes would start a new row for every reader.
            std::string n = r.notes;
            for (char& c : n)
                if (c == '\r' || c == '\n') c = ' ';
            fields.push_back(n);
        }
        // The separator goes only between fields, so three fields get two separators and none
        // trails. Quoting applies only when the separator is ",", where a decimal-comma value such
        // as "12,5" would otherwise split.
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i) out += separator;
            out += separator == "," ? CommaSeparatedField(fields[i]) : fields[i];
        }
        out += '\n';
    }
    return out;
}

// Builds the whole text in memory and hands it to WriteFileAtomically. It returns "" on success,
// else a message with the path and the reported error.
std::string WriteWaypointTextFile(const std::string& path, const std::vector<WaypointExportRow>& rows,
                                  const WaypointExportOptions& options, const std::string& separator, char dp)
{
    std::string error;
    if (!WriteFileAtomically(path, WaypointExportText(rows, options, separator, dp), error))
        return "Unable to write " + path + ": " + error;
    return {};
}

// completeBaseName drops the folder and only the last extension: "/x/Leg.One.tsr" gives "Leg.One".
// "Passage - " uses 10 of the 31 characters, leaving 21 for the base name.
std::string WaypointSheetName(const std::string& passageFileName)
{
    std::string base = QFileInfo(QString::fromStdString(passageFileName)).completeBaseName().toStdString();
    if (base.empty()) base = "Untitled";
    for (char& c : base)
        if (std::string_view("[]:*?/\\").find(c) != std::string_view::npos) c = '_';
    // Sheet names hold at most 31 characters (cut on a character boundary).
    QString name = QString::fromStdString("Passage - " + base);
    if (name.size() > 31) name.truncate(31);
    // A trailing apostrophe left by the cut is removed, as sheet names may not end with one; the
    // name may then be 30 characters long.
    if (name.endsWith('\'')) name.chop(1);
    return name.toStdString();
}

std::vector<std::string> SplitCellText(const std::string& text, std::size_t maxUnits)
{
    // Cut between characters, counting as the spreadsheet does (UTF-16 code units).
    std::vector<std::string> parts;
    std::size_t start = 0, units = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        // The lead byte sets the sequence length: below 0x80 one byte, from 0xC0 two, from 0xE0
        // three, from 0xF0 four. A stray continuation byte counts as one. The min keeps a sequence
        // cut short at the end inside the text.
        std::size_t len = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        len = std::min(len, text.size() - i);
        // Four-byte sequences become a surrogate pair in UTF-16, so they count 2 units. With
        // maxUnits 3, "ab😀c" splits into "ab" and "😀c", because the emoji would make 4.
        const std::size_t n = len == 4 ? 2 : 1;
        if (units + n > maxUnits) {
            parts.push_back(text.substr(start, i - start));
            start = i;
            units = 0;
        }
        units += n;
        i += len;
    }
    // Pushes the rest when any text remains, or when nothing was pushed yet, so "" yields one
    // empty part.
    if (start < text.size() || parts.empty()) parts.push_back(text.substr(start));
    return parts;
}

// headers[c] is matched to column c in WriteWaypointWorkbook, so this order and count must match
// the columns built there.
std::vector<std::string> WaypointWorkbookHeaders(const WaypointExportOptions& o)
{
    std::vector<std::string> h;
    if (o.waypointNumber) h.push_back("Waypoint");
    if (o.decimal) {
        h.push_back("Latitude");
        h.push_back("Longitude");
    } else {
        h.insert(h.end(), {"Latitude Degrees", "Latitude Minutes", "Longitude Degrees", "Longitude Minutes"});
    }
    if (o.dateClass) h.push_back("Time/Date Class");
    if (o.date) h.push_back("Date");
    if (o.time) h.push_back("Time");
    if (o.notes) h.push_back("Notes");
    return h;
}

std::string WriteWaypointWorkbook(const std::string& path, const std::string& sheetName,
                                  const std::vector<WaypointExportRow>& rows, const WaypointExportOptions& o)
{
    // Notes longer than a cell holds go on in the cells to their right, under headers
    // that say so.
    std::vector<std::vector<std::string>> noteParts;
    // Notes are split first, because the number of note columns must be known before headers and
    // columns are built. Starting at 1 keeps one Notes column even when every note is empty.
    std::size_t noteColumns = 1;
    if (o.notes) {
        for (const WaypointExportRow& r : rows) {
            noteParts.push_back(SplitCellText(r.notes));
            noteColumns = std::max(noteColumns, noteParts.back().size());
        }
    }
    // The library writes straight to a file of its own: it writes a temporary file
    // beside the target, which then replaces it.
    std::string why;
    const bool saved = WriteFileAtomicallyWith(
        path,
        [&](const std::string& temp, std::string& problem) {
            // The library writes to the temporary path supplied by WriteFileAtomicallyWith, not to
            // `path`.
            lxw_workbook* wb = workbook_new(temp.c_str());
            if (!wb) {
                problem = "the workbook could not be created";
                return false;
            }
            lxw_worksheet* ws = workbook_add_worksheet(wb, sheetName.c_str());
            // If the library refuses the sheet name, a sheet with the library's default name is
            // added instead.
            if (!ws) ws = workbook_add_worksheet(wb, nullptr);
            lxw_format* bold = workbook_add_format(wb);
            format_set_bold(bold);

            // Column by column, each with its header in the first row; widths fitted to the texts.
            std::vector<std::vector<ExportField>> columns;
            std::vector<std::string> headers = WaypointWorkbookHeaders(o);
            // With noteColumns 3, "Notes (continued)" and "Notes (continued 2)" follow "Notes".
            for (std::size_t k = 1; o.notes && k < noteColumns; ++k)
                headers.push_back(k == 1 ? "Notes (continued)" : "Notes (continued " + std::to_string(k) + ")");
            // Each column applies valueOf to every row, so every column holds rows.size() fields
            // in row order.
            auto column = [&](auto valueOf) {
                std::vector<ExportField> c;
                for (const WaypointExportRow& r : rows) c.push_back(valueOf(r));
                columns.push_back(std::move(c));
            };
            if (o.waypointNumber)
                column([](const WaypointExportRow& r) { return r.number ? NumberField(*r.number, '.') : TextField(""); });
            const int coordFields = o.decimal ? 1 : 2;
            for (int axis = 0; axis < 2; ++axis)
                for (int k = 0; k < coordFields; ++k)
                    column([&](const WaypointExportRow& r) {
                        // axis and k are captured by reference safely, because column() calls the
                        // lambda at once, before the loops move on. k picks degrees (0) or minutes
                        // (1); the decimal form only uses 0. '.' is used because workbook numbers
                        // are stored as doubles.
                        return PositionFields(axis == 0 ? r.lat : r.lon, axis == 0, o, '.')[static_cast<std::size_t>(k)];
                    });
            if (o.dateClass) column([](const WaypointExportRow& r) { return TextField(DateTypeText(r.dateType)); });
            if (o.date) column([](const WaypointExportRow& r) { return TextField(r.dateText); });
            if (o.time) column([](const WaypointExportRow& r) { return TextField(r.timeText); });
            for (std::size_t k = 0; o.notes && k < noteColumns; ++k) {
                std::vector<ExportField> c;
                // Note column k takes part k of each row's note, or an empty text when that note
                // has fewer parts.
                for (const auto& parts : noteParts) c.push_back(TextField(k < parts.size() ? parts[k] : std::string()));
                columns.push_back(std::move(c));
            }

            // A cell the library refuses would be left empty: fail instead.
            lxw_error written = LXW_NO_ERROR;
            std::string refused;
            // Only the first refusal is kept, with 1-based row and column numbers: a refused
            // header in the third column reads "row 1, column 3". Writing still goes on.
            auto check = [&](lxw_error e, std::size_t row, std::size_t col) {
                if (e == LXW_NO_ERROR || written != LXW_NO_ERROR) return;
                written = e;
                refused = "row " + std::to_string(row + 1) + ", column " + std::to_string(col + 1);
            };
            for (std::size_t c = 0; c < columns.size(); ++c) {
                const auto col = static_cast<lxw_col_t>(c);
                check(worksheet_write_string(ws, 0, col, headers[c].c_str(), bold), 0, c);
                std::size_t width = headers[c].size();
                for (std::size_t r = 0; r < columns[c].size(); ++r) {
                    const ExportField& f = columns[c][r];
                    const auto row = static_cast<lxw_row_t>(r + 1);
                    if (f.isNumber)
                        check(worksheet_write_number(ws, row, col, f.number, nullptr), r + 1, c);
                    else if (!f.text.empty())
                        check(worksheet_write_string(ws, row, col, f.text.c_str(), nullptr), r + 1, c);
                    // Width counts UTF-16 units from QString, not UTF-8 bytes, so non-ASCII notes
                    // do not inflate the column. Number fields count by their text.
                    width = std::max(width, static_cast<std::size_t>(QString::fromStdString(f.text).size()));
                }
                // The width is the longest text plus 2, capped at 80: header "Latitude" (8) beside
                // "-61.5" gives 10.
                worksheet_set_column(ws, col, col, std::min<double>(static_cast<double>(width) + 2, 80), nullptr);
            }
            if (written != LXW_NO_ERROR) {
                // The workbook is closed here too, so its handle is released before returning
                // false.
                workbook_close(wb);
                problem = "the cell at " + refused + " could not be written (" + lxw_strerror(written) + ")";
                return false;
            }
            // workbook_close is where the library assembles and writes the file, so its error is
            // the save error.
            const lxw_error err = workbook_close(wb);
            if (err != LXW_NO_ERROR) {
                problem = lxw_strerror(err);
                return false;
            }
            return true;
        },
        why);
    if (!saved) return "Unable to write " + path + ": " + why;
    return {};
}

}  // namespace tsr2
