// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "interchange/TableImport.h"

#include "settings/Settings.h"
#include "interchange/ListTexts.h"
#include "passage/Passage.h"

#include <QLocale>
#include <QString>

#include <cmath>

namespace tsr2 {

namespace {

// Minutes serves for both the latitude minutes column and the longitude minutes column.
enum class Column { DateTime, Latitude, Longitude, LatDegrees, LonDegrees, Minutes };

// Column kinds in table order, matching TableColumnHeaders. For degrees and minutes with a date
// the order is DateTime, LatDegrees, Minutes, LonDegrees, Minutes.
std::vector<Column> Columns(const TableLayout& l)
{
    std::vector<Column> c;
    if (l.dateTime) c.push_back(Column::DateTime);
    if (l.degrees) {
        c.push_back(Column::Latitude);
        c.push_back(Column::Longitude);
    } else {
        c.insert(c.end(), {Column::LatDegrees, Column::Minutes, Column::LonDegrees, Column::Minutes});
    }
    return c;
}

// Upper bound of a number column: 90 for latitude, 180 for longitude, 60 for minutes.
// ValidateTable uses its negative as the lower bound, except for minutes, which start at 0.
double Limit(Column c)
{
    switch (c) {
    case Column::Latitude:
    case Column::LatDegrees: return 90;
    case Column::Longitude:
    case Column::LonDegrees: return 180;
    default: return 60;
    }
}

// A cell as a number: the system's decimal separator, and "." as well (tables
// copied from elsewhere often carry it).
std::optional<double> CellNumber(const std::string& cell)
{
    const QString t = QString::fromStdString(cell).trimmed();
    bool ok = false;
    double v = QLocale().toDouble(t, &ok);
    // Text the system locale rejects is tried once more with "." as the decimal separator.
    if (!ok) v = QLocale::c().toDouble(t, &ok);
    // Infinite and NaN results are refused, so every number returned is finite.
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::string Trimmed(const std::string& s) { return QString::fromStdString(s).trimmed().toStdString(); }

// Every separator splits, so empty cells survive: "a\t\tb" gives three cells, "a\t" gives "a" and
// "", and an empty line gives one empty cell.
std::vector<std::string> SplitOn(std::string_view line, char sep)
{
    std::vector<std::string> cells;
    std::size_t start = 0;
    for (;;) {
        const std::size_t p = line.find(sep, start);
        cells.emplace_back(line.substr(start, p == std::string_view::npos ? std::string_view::npos : p - start));
        if (p == std::string_view::npos) break;
        start = p + 1;
    }
    return cells;
}

std::vector<std::string_view> Lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // The loop stops at the end of the text, so a final "\n" adds no empty line, while a blank
    // line in the middle does: "a\n\nb\n" gives "a", "", "b".
    while (start < text.size()) {
        std::size_t p = text.find('\n', start);
        if (p == std::string_view::npos) p = text.size();
        std::string_view line = text.substr(start, p - start);
        // Only one trailing carriage return is removed, which covers "\r\n" endings.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        start = p + 1;
    }
    return lines;
}

}  // namespace

std::vector<std::string> TableColumnHeaders(const TableLayout& l)
{
    std::vector<std::string> h;
    if (l.dateTime) h.push_back("Date/Time");
    if (l.degrees)
        h.insert(h.end(), {"Latitude", "Longitude"});
    else
        h.insert(h.end(), {"Lat Degs", "Lat Mins", "Lon Degs", "Lon Mins"});
    return h;
}

std::vector<double> TableColumnWidths(const TableLayout& l)
{
    // The width shares of each layout add up to 1.
    if (l.degrees && !l.dateTime) return {0.5, 0.5};
    if (!l.degrees && !l.dateTime) return {0.25, 0.25, 0.25, 0.25};
    if (l.degrees) return {0.325, 0.3375, 0.3375};
    return {0.2, 0.2, 0.2, 0.2, 0.2};
}

TableRows SplitPastedText(std::string_view text)
{
    TableRows rows;
    // A blank line in the middle becomes a row with one empty cell, and TableToRecords takes that
    // row as the end of the table.
    for (std::string_view line : Lines(text)) rows.push_back(SplitOn(line, '\t'));
    return rows;
}

TableRows SplitTableFile(std::string_view text)
{
    TableRows rows;
    for (std::string_view line : Lines(text)) {
        // Lines of only spaces and tabs are dropped here, before any separator is chosen.
        if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
        // The separator is chosen line by line in the order tab, comma, semicolon, so the lines of
        // one file may split differently.
        if (line.find('\t') != std::string_view::npos) {
            rows.push_back(SplitOn(line, '\t'));
        } else if (line.find(',') != std::string_view::npos) {
            rows.push_back(SplitOn(line, ','));
        } else if (line.find(';') != std::string_view::npos) {
            rows.push_back(SplitOn(line, ';'));
        } else {
            std::vector<std::string> cells;
            // A run of blanks counts as one separator, unlike the other separators, which keep
            // empty cells.
            for (const QString& c : QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()))
                                        .split(' ', Qt::SkipEmptyParts))
                cells.push_back(c.toStdString());
            rows.push_back(std::move(cells));
        }
    }
    return rows;
}

std::optional<TableCellError> ValidateTable(const TableRows& rows, const TableLayout& layout)
{
    const std::vector<Column> cols = Columns(layout);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // Every row is checked, including rows after the one that ends the table in
        // TableToRecords. The first bad cell in row-major order is returned.
        for (std::size_t c = 0; c < rows[r].size() && c < cols.size(); ++c) {
            const std::string cell = Trimmed(rows[r][c]);
            if (cell.empty()) continue;
            TableCellError e{static_cast<int>(r), static_cast<int>(c), {}};
            if (cols[c] == Column::DateTime) {
                if (!ParseDateTimeText(QString::fromStdString(cell))) {
                    e.reason = "\"" + cell + "\" is not a date and time";
                    return e;
                }
                continue;
            }
            const auto v = CellNumber(cell);
            const double limit = Limit(cols[c]);
            // Minutes run from 0 to 60 and the other number columns from -limit to limit, with
            // both ends allowed. Example: "61" in a Minutes column gives "61 is not between 0 and
            // 60".
            const double low = cols[c] == Column::Minutes ? 0 : -limit;
            if (!v) {
                e.reason = "\"" + cell + "\" is not a number";
                return e;
            }
            if (*v < low || *v > limit) {
                char buf[96];
                std::snprintf(buf, sizeof buf, " is not between %g and %g", low, limit);
                e.reason = cell + buf;
                return e;
            }
        }
    }
    return std::nullopt;
}

std::string TableCellErrorText(const TableCellError& error, const TableLayout& layout)
{
    const auto headers = TableColumnHeaders(layout);
    // A column index outside the headers is shown as its 1-based number instead.
    const std::string column = error.column >= 0 && error.column < static_cast<int>(headers.size())
                                   ? headers[static_cast<std::size_t>(error.column)]
                                   : std::to_string(error.column + 1);
    return "Row " + std::to_string(error.row + 1) + ", column \"" + column + "\": " + error.reason + ".";
}

std::string TableToRecords(const TableRows& rows, const TableLayout& layout, std::vector<PassagePoint>& records)
{
    // The whole table is validated before any record is built, so each cell read below is either
    // empty or in range.
    if (const auto e = ValidateTable(rows, layout)) return TableCellErrorText(*e, layout);
    const std::vector<Column> cols = Columns(layout);
    std::vector<PassagePoint> out;
    for (const auto& row : rows) {
        // A row with an empty first cell ends the table. Since reading stops there, out.size() + 1
        // is also the row's 1-based number in the messages below.
        if (row.empty() || Trimmed(row[0]).empty()) break;
        auto cell = [&](std::size_t i) -> std::optional<double> {
            return i < row.size() ? CellNumber(Trimmed(row[i])) : std::nullopt;
        };
        const std::size_t first = layout.dateTime ? 1 : 0;
        std::optional<double> lat, lon;
        if (layout.degrees) {
            lat = cell(first);
            lon = cell(first + 1);
        } else {
            // Minutes count toward the side of the degrees; "-0" keeps its minus sign.
            auto dm = [&](std::size_t d) -> std::optional<double> {
                const auto deg = cell(d);
                if (!deg) return std::nullopt;
                const double min = cell(d + 1).value_or(0);
                // A degree of "-0" equals zero, so its sign is taken from the text: "-0" and "30"
                // give -0.5, and "-12" and "30" give -12.5. A missing minutes cell counts as 0.
                const bool negative = *deg < 0 || (*deg == 0 && Trimmed(row[d]).starts_with('-'));
                const double v = std::fabs(*deg) + min / 60.0;
                return negative ? -v : v;
            };
            lat = dm(first);
            lon = dm(first + 2);
            // Each cell is within its own range, but the sum can still pass the limit: 90 degrees
            // and 30 minutes give 90.5.
            if (lat && std::fabs(*lat) > 90) return "Row " + std::to_string(out.size() + 1) + ": the latitude lies beyond 90 degrees.";
            if (lon && std::fabs(*lon) > 180) return "Row " + std::to_string(out.size() + 1) + ": the longitude lies beyond 180 degrees.";
        }
        const std::string rowName = "Row " + std::to_string(out.size() + 1);
        // A degree cell left empty, or an empty latitude or longitude cell in decimal degrees,
        // leaves the position incomplete.
        if (!lat || !lon) return rowName + ": the position is incomplete.";
        PassagePoint p;
        p.Lat = *lat;
        p.Lon = *lon;
        p.WPNum = static_cast<std::int32_t>(out.size() + 1);
        if (layout.dateTime) {
            const auto when = ParseDateTimeText(QString::fromStdString(Trimmed(row[0])));
            if (!when) return rowName + ": \"" + Trimmed(row[0]) + "\" is not a date and time.";
            p.Date = *when;
            // The first row becomes the departure and each later row an actual noon position.
            p.DateType = out.empty() ? DT_Departure : DT_ActualNoon;
        }
        out.push_back(std::move(p));
        // The check comes after adding, so the error appears once the table has one row more than
        // a passage can hold.
        if (out.size() > static_cast<std::size_t>(MaxPassageRecords)) return msg::PassageFull;
    }
    (void)cols;
    // This is reached when the table has no rows or its first row has nothing in the first cell.
    if (out.empty()) return "The table holds no positions: the first row's first cell is empty.";
    records = std::move(out);
    return {};
}

std::string ImportTable(PassageWorkspace& workspace, const TableRows& rows, const TableLayout& layout)
{
    std::vector<PassagePoint> records;
    // Records are built before the new passage is opened, so an error leaves the workspace without
    // it.
    if (std::string error = TableToRecords(rows, layout, records); !error.empty()) return error;
    PassageData& passage = workspace.NewPassage();
    workspace.ReplaceRecords(passage, std::move(records));
    return {};
}

TableLayout ReadTableLayoutSettings()
{
    TableLayout l;
    // With no "ImportDegrees" setting both fields keep their defaults, even when "ImportDateTime"
    // is set.
    if (!SettingExists("ImportDegrees")) return l;
    l.degrees = ReadBool("ImportDegrees", true);
    if (!SettingExists("ImportDateTime")) return l;
    l.dateTime = ReadBool("ImportDateTime", false);
    return l;
}

void WriteTableLayoutSettings(const TableLayout& layout)
{
    WriteBool("ImportDegrees", layout.degrees);
    WriteBool("ImportDateTime", layout.dateTime);
}

}  // namespace tsr2
