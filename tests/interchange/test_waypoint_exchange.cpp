// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Waypoint lists leaving and entering the program: the text and workbook export,
// pasted tables and GPX files from our own export and from other programs.
#include "interchange/GpxImport.h"
#include "interchange/GpxKmlExport.h"
#include "interchange/ListTexts.h"
#include "interchange/TableImport.h"
#include "interchange/WaypointExport.h"
#include "passage/Passage.h"
#include "passage/PassageFile.h"
#include "passage/WaypointTexts.h"
#include "tests/interchange/Fixtures.h"
#include "tests/support/RunTsr2.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

using namespace tsr2;

namespace {

// Reads the whole file as raw bytes. If the file cannot be opened it returns an empty string, so a
// missing file and an empty file look the same to the caller.
std::string ReadText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

// Writes the bytes as they are, with no conversion, so test data such as the single byte '\xE9'
// reaches the file unchanged. A failed open stops only this helper, as a fatal gtest assertion
// does inside a void function; the calling test goes on.
void WriteText(const QString& path, const std::string& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.data(), static_cast<qint64>(text.size()));
}

// Asks the shell's `command -v` whether the name resolves to a program, with its output thrown
// away. Exit status 0 means it was found.
bool HaveProgram(const char* name)
{
    return test::RunCommand(std::string("command -v ") + name + " >/dev/null").status == 0;
}

// Flattens export fields into one string for comparison. Fields are joined by "|" and each numeric
// field gets a trailing "#". For example, degrees 12 and minutes 20.74, both numbers, give
// "12#|20.74#", while a text field "-0" stays "-0".
std::string Joined(const std::vector<ExportField>& fields)
{
    std::string s;
    for (const auto& f : fields) s += (s.empty() ? "" : "|") + f.text + (f.isNumber ? "#" : "");
    return s;
}

}  // namespace

// ------------------------------------------------------------------ position texts

struct PositionCase {
    // Signed degrees, negative for south or west.
    double value;
    // Selects N/S letters instead of E/W.
    bool latitude;
    // decimal picks decimal degrees over degrees and minutes; plusMinus picks a sign over a
    // hemisphere letter.
    bool decimal, plusMinus;
    // Decimal places of the last numeric field: the degrees in decimal form, the minutes in
    // deg/min form.
    int places;
    const char* expected;  // fields joined by "|", numbers marked "#"
};

// Each position value is run through the four forms: decimal or deg/min, each with a sign or with
// N/E/S/W.
TEST(WaypointExport, PositionTextTable)
{
    // Worked cases. For 12.345678 in deg/min at 2 places, 0.345678 × 60 = 20.74068 rounds to
    // 20.74. For 12.99999, 0.99999 × 60 = 59.9994 rounds to 60.00, so the degrees step up to 13
    // and the minutes become 0. For -179.999999 at 3 places the same carry gives 180 W. In
    // "-0|30#" the degrees field has no '#': it is text, because a numeric zero cannot keep its
    // minus sign.
    const PositionCase cases[] = {
        // Decimal, + / -: a number rounded to n places, shortest form.
        {12.345678, true, true, true, 2, "12.35#"},
        {-61.5, false, true, true, 2, "-61.5#"},
        {-61.5, false, true, true, 0, "-62#"},
        {12.3456789, true, true, true, 7, "12.3456789#"},
        {0, true, true, true, 3, "0#"},
        // Decimal, N/E/S/W: exactly n decimals and the letter; none for 0.
        {12.345678, true, true, false, 2, "12.35 N"},
        {-61.5, false, true, false, 3, "61.500 W"},
        {61.5, false, true, false, 0, "62 E"},
        {0, true, true, false, 2, "0.00"},
        {-0.25, true, true, false, 1, "0.3 S"},
        // Deg/Min, + / -: signed whole degrees, unsigned minutes.
        {12.345678, true, false, true, 2, "12#|20.74#"},
        {-61.5, false, false, true, 2, "-61#|30#"},
        {-33.5, true, false, true, 0, "-33#|30#"},
        // Within a degree south the sign must survive on the degrees.
        {-0.5, true, false, true, 2, "-0|30#"},
        // Minutes that round to 60 carry into the degrees.
        {12.99999, true, false, true, 2, "13#|0#"},
        // Deg/Min, N/E/S/W.
        {12.345678, true, false, false, 2, "12 N|20.74#"},
        {-61.5, false, false, false, 2, "61 W|30#"},
        {0, false, false, false, 2, "0|0#"},
        {-179.999999, false, false, false, 3, "180 W|0#"},
    };
    // Each case gets fresh options, so one case's settings cannot carry into the next.
    for (const PositionCase& c : cases) {
        WaypointExportOptions o;
        o.decimal = c.decimal;
        o.plusMinus = c.plusMinus;
        o.places = c.places;
        // The streamed text names the value, form, sign style and places, so a failing row can be
        // found in the table.
        EXPECT_EQ(Joined(PositionFields(c.value, c.latitude, o)), c.expected)
            << c.value << (c.decimal ? " decimal" : " degmin") << (c.plusMinus ? " pm" : " nesw") << " " << c.places;
    }
    // The fourth argument is the decimal separator. With the defaults, which the lines above show
    // are decimal, signed and two places, 12.345678 becomes "12,35".
    WaypointExportOptions o;
    EXPECT_EQ(PositionFields(12.345678, true, o, ',')[0].text, "12,35");
}

// The plain-text lines hold the fields in a fixed order: number, position, date class, date, time,
// notes. The caller's separator goes between fields and each row ends with "\n".
TEST(WaypointExport, TextLinesAsDocumented)
{
    std::vector<WaypointExportRow> rows(1);
    rows[0].number = 3;
    rows[0].lat = 12.345678;
    rows[0].lon = -61.5;
    rows[0].notes = "Anchorage";
    WaypointExportOptions o;
    o.waypointNumber = true;
    o.notes = true;
    // With the defaults plus number and notes, the row is number, decimal latitude, decimal
    // longitude and notes.
    EXPECT_EQ(WaypointExportText(rows, o, ","), "3,12.35,-61.5,Anchorage\n");
    o.decimal = false;
    o.plusMinus = false;
    // Deg/min with letters turns each coordinate into two fields, so the same row grows from four
    // fields to six.
    EXPECT_EQ(WaypointExportText(rows, o, ","), "3,12 N,20.74,61 W,30,Anchorage\n");

    // Every item, in order; a row without a number leaves its field empty; notes on one line.
    rows.push_back({std::nullopt, 1, 2, DT_PredictedNoon, "6/1/26", "12:00:00 PM", "two\nlines"});
    // A delay row carries its duration in timeText and has no date, so its date field below is
    // left empty.
    rows[0].dateType = DT_DelayTime;
    rows[0].timeText = "2 d 0.0 h";
    // Resets to the defaults before every item is switched on.
    o = {};
    o.waypointNumber = o.dateClass = o.date = o.time = o.notes = true;
    // The first row shows the class text "Delay time" with an empty date. The second row shows an
    // empty first field for its missing number and has its newline in the notes replaced by a
    // space, which keeps one waypoint on one line.
    EXPECT_EQ(WaypointExportText(rows, o, "\t"),
              "3\t12.35\t-61.5\tDelay time\t\t2 d 0.0 h\tAnchorage\n"
              "\t1\t2\tPredicted Noon Position\t6/1/26\t12:00:00 PM\ttwo lines\n");
}

// The fixture holds three points, and its middle one is a noon position. That one gets number -1,
// while the others are numbered 1 and 2 without counting it.
TEST(WaypointExport, RowsFromPassageNumberWaypointsAndMarkNoonPositions)
{
    PassageData p = test::PassageWithNoon();
    p.Waypoints[0].DateType = DT_DelayTime;
    // A delay of 12.3 days is shown as 12 d plus 0.3 × 24 = 7.2 h.
    p.Waypoints[0].Time = 12.3;
    const auto rows = WaypointRowsFromPassage(p);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].number, 1);
    EXPECT_EQ(rows[1].number, -1);
    EXPECT_EQ(rows[2].number, 2);
    EXPECT_EQ(rows[0].timeText, "12 d 7.2 h");
    EXPECT_EQ(rows[2].notes, "St. George's");
}

// The sheet name is "Passage - " followed by the file's base name without its extension. It is cut
// to 31 characters in all: 10 for the prefix and 21 for the name. Brackets become underscores, and
// an empty path gives "Untitled".
TEST(WaypointExport, SheetNames)
{
    EXPECT_EQ(WaypointSheetName("/home/a/GRENADA.TR2"), "Passage - GRENADA");
    EXPECT_EQ(WaypointSheetName(""), "Passage - Untitled");
    EXPECT_EQ(WaypointSheetName("/x/A very long passage name indeed.TR2"), "Passage - A very long passage n");
    EXPECT_EQ(WaypointSheetName("/x/Bay [1].TR2"), "Passage - Bay _1_");
}

// The workbook as another program reads it.
TEST(WaypointExport, WorkbookReadBackByOpenpyxl)
{
    // Skipped rather than failed when the interpreter or openpyxl is absent.
    if (test::RunCommand("/usr/bin/python3 -c 'import openpyxl'").status != 0)
        GTEST_SKIP() << "/usr/bin/python3 with openpyxl is not installed: the workbook is not read back";
    QTemporaryDir dir;
    const PassageData p = test::PassageWithNoon();
    WaypointExportOptions o;
    // Number, date class and notes in deg/min form at three places, so each coordinate takes two
    // columns.
    o.waypointNumber = o.dateClass = o.notes = true;
    o.decimal = false;
    o.places = 3;
    const QString path = dir.filePath("route.xlsx");
    // An empty returned string means the workbook was written.
    ASSERT_EQ(WriteWaypointWorkbook(path.toStdString(), WaypointSheetName(p.FileName), WaypointRowsFromPassage(p), o), "");
    // The script prints the sheet count and the active sheet's title, then one line per row with
    // each cell shown as "type:value". The output therefore shows whether a cell was stored as a
    // number or as text.
    const std::string script =
        "import openpyxl,sys\n"
        "wb=openpyxl.load_workbook(sys.argv[1])\n"
        "print(len(wb.worksheets), wb.active.title)\n"
        "for row in wb.active.iter_rows():\n"
        "    print('|'.join(type(c.value).__name__+':'+str(c.value) for c in row))\n";
    WriteText(dir.filePath("read.py"), script);
    const auto r = test::RunCommand("/usr/bin/python3 '" + dir.filePath("read.py").toStdString() + "' '" +
                                    path.toStdString() + "'");
    ASSERT_EQ(r.status, 0) << r.out;
    // Degrees and minutes come back as int or float cells, not text. Ordinary waypoints have the
    // date class written as the string "None". The noon row's empty notes come back as no value at
    // all (NoneType), so no cell was written for them.
    EXPECT_EQ(r.out,
              "1 Passage - GRENADA\n"
              "str:Waypoint|str:Latitude Degrees|str:Latitude Minutes|str:Longitude Degrees|str:Longitude Minutes|"
              "str:Time/Date Class|str:Notes\n"
              "int:1|int:12|int:30|int:-61|float:0.024|str:None|str:Admiralty Bay\n"
              "int:-1|int:12|int:15|int:-61|int:30|str:Actual Noon Position|NoneType:None\n"
              "int:2|int:12|float:2.898|int:-61|float:45.114|str:None|str:St. George's\n");
}

// Notes as long as a passage file holds (65,535 characters) do not fit one cell
// (32,767): they go on in the cells to the right, under headers that say so, and
// openpyxl reads back every character.
TEST(WaypointExport, LongNotesContinueInFurtherCells)
{
    // Skipped when python3 with openpyxl is missing.
    if (test::RunCommand("/usr/bin/python3 -c 'import openpyxl'").status != 0)
        GTEST_SKIP() << "/usr/bin/python3 with openpyxl is not installed: the workbook is not read back";
    QTemporaryDir dir;
    struct Case {
        std::size_t length;  // characters of the first waypoint's notes
        const char* header;  // the last header of the sheet
    };
    // A cell holds 32,767 characters. 32,768 needs a second cell. 65,535 fills two cells with
    // 32,767 each and leaves one character for a third, hence "continued 2".
    const Case cases[] = {
        {32767, "Notes"},                  // exactly one cell
        {32768, "Notes (continued)"},      // one character over
        {65535, "Notes (continued 2)"},    // the most a passage file holds
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        // Every 97th character, starting at index 0, is the byte 0xE9. The script counts how many
        // of them arrive as U+00E9 to check that each one was converted and none was lost at a
        // cell boundary.
        std::string notes(c.length, 'a');
        for (std::size_t i = 0; i < notes.size(); i += 97) notes[i] = '\xE9';  // an e acute, in the file's code page
        // Two points: the long notes on the first, and "short" on the second, which shows that
        // later rows are not disturbed.
        const PassageData p = test::MakePassage(dir.filePath("long.tr2").toStdString(), "Long notes",
                                                {test::Point(12.5, -61, 1, notes), test::Point(12, -61.75, 2, "short")});
        std::string error;
        ASSERT_TRUE(WriteTR2File(p.FileName, p, error)) << error;
        const QString out = dir.filePath("long.xlsx");
        // Removes the workbook from the previous case so that a failed run cannot leave an old
        // file for the check to read.
        QFile::remove(out);
        // Runs the command-line program with only the notes item. The sheet's columns are then
        // latitude, longitude and the notes cells, which is why the script joins the cells from
        // index 2 onward.
        const auto run = test::RunTsr2("waypoints export '" + p.FileName + "' '" + out.toStdString() + "' --items notes");
        ASSERT_EQ(run.status, 0) << run.out;
        // For rows longer than 10 characters the script prints the length, the accent count, and
        // whether every other character is 'a'. A short row prints its text itself, which gives "5
        // 0 short".
        WriteText(dir.filePath("read.py"),
                  "import openpyxl,sys\n"
                  "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
                  "head=[c.value for c in ws[1]]\n"
                  "print(head[-1])\n"
                  "for r in ws.iter_rows(min_row=2):\n"
                  "    t=''.join(c.value or '' for c in r[2:])\n"
                  "    print(len(t), t.count('\\u00e9'), t.replace('\\u00e9','a')==('a'*len(t)) if len(t)>10 else t)\n");
        const auto r = test::RunCommand("/usr/bin/python3 '" + dir.filePath("read.py").toStdString() + "' '" +
                                        out.toStdString() + "'");
        ASSERT_EQ(r.status, 0) << r.out;
        // The number of indices 0, 97, 194 and so on below the length, that is ceil(length / 97).
        // For 32,767 this is (32,767 + 96) / 97 = 338.
        const std::size_t accents = (c.length + 96) / 97;
        EXPECT_EQ(r.out, std::string(c.header) + "\n" + std::to_string(c.length) + " " + std::to_string(accents) +
                             " True\n5 0 short\n");
    }
}

TEST(WaypointExport, SplitCellTextCountsAsTheSpreadsheetDoes)
{
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"", {""}},
        {"abcd", {"abcd"}},
        {"abcde", {"abcd", "e"}},
        {"ab\u00E9cd", {"ab\u00E9c", "d"}},            // a two-byte character is one unit
        {"ab\U0001F6A2cd", {"ab\U0001F6A2", "cd"}},    // outside the basic plane: two units
        {"abc\U0001F6A2", {"abc", "\U0001F6A2"}},      // never cut inside a character
    };
    for (const auto& [text, parts] : cases) EXPECT_EQ(SplitCellText(text, 4), parts) << text;
}

// Comma-delimited text is read by a CSV reader field by field, whatever the notes hold.
TEST(WaypointExport, CommaDelimitedTextIsReadBackByPythonsCsvModule)
{
    // The three rows put commas, and then double quotes with a comma, into the notes. These are
    // the cases that need CSV quoting.
    QTemporaryDir dir;
    std::vector<WaypointExportRow> rows(3);
    // The aggregate order is number, latitude, longitude, date type, date text, time text, notes.
    rows[0] = {1, 12.345678, -61.5, DT_None, "", "", "Anchorage, Admiralty Bay"};
    rows[1] = {2, 12.25, -61.25, DT_None, "", "", "The \"Carenage\", St. George's"};
    rows[2] = {3, 12, -61, DT_None, "", "", "plain"};
    WaypointExportOptions o;
    o.waypointNumber = o.notes = true;
    // With a decimal comma the numbers hold the separator too.
    for (char decimalPoint : {'.', ','}) {
        SCOPED_TRACE(decimalPoint);
        const QString path = dir.filePath("route.csv");
        // The last argument is the decimal separator. With ',' the numbers themselves contain the
        // field separator, and they still come back as single fields.
        ASSERT_EQ(WriteWaypointTextFile(path.toStdString(), rows, o, ",", decimalPoint), "");
        WriteText(dir.filePath("read.py"),
                  "import csv,sys\n"
                  "for row in csv.reader(open(sys.argv[1], newline='', encoding='utf-8')):\n"
                  "    print('|'.join(row))\n");
        const auto r = test::RunCommand("/usr/bin/python3 '" + dir.filePath("read.py").toStdString() + "' '" +
                                        path.toStdString() + "'");
        ASSERT_EQ(r.status, 0) << r.out;
        const std::string d(1, decimalPoint);
        // Python's csv reader returns each field intact. "12,35" stays one field and the embedded
        // quotes come back unescaped. 12 and -61 print without decimals in either run.
        EXPECT_EQ(r.out, "1|12" + d + "35|-61" + d + "5|Anchorage, Admiralty Bay\n"
                         "2|12" + d + "25|-61" + d + "25|The \"Carenage\", St. George's\n"
                         "3|12|-61|plain\n");
    }
}

// Both writers are aimed into a directory that does not exist. Each must return a non-empty
// message.
TEST(WaypointExport, FailedWriteKeepsThePreviousFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("out.txt");
    WriteText(path, "old\n");
    WaypointExportOptions o;
    EXPECT_NE(WriteWaypointTextFile(dir.filePath("missing/out.txt").toStdString(), {}, o, ","), "");
    EXPECT_NE(WriteWaypointWorkbook(dir.filePath("missing/out.xlsx").toStdString(), "S", {}, o), "");
    // The unrelated existing file is unchanged, and the directory, hidden files included, still
    // holds only that one file. No partial or temporary file is left behind.
    EXPECT_EQ(ReadText(path), "old\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// ------------------------------------------------------------------ delay texts

TEST(DelayText, ParseAndFormat)
{
    // A bare number counts as days. Unit letters are case-insensitive and surrounding spaces are
    // ignored. Text, empty input, a negative value and trailing words are all rejected with an
    // empty result.
    struct Case {
        const char* text;
        std::optional<double> days;
    } cases[] = {
        {"12d 2.5h", 12 + 2.5 / 24}, {"12.3 D", 12.3}, {"12.5d 3h", 12.5}, {"2.5 H", 2.5 / 24},
        {"3", 3.0},  {" 1D ", 1.0},   {"abc", std::nullopt}, {"", std::nullopt}, {"-1d", std::nullopt},
        {"2d 3h x", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto d = ParseDelayText(c.text);
        // Presence must match before the value is compared, so a parse that should fail cannot
        // slip through as a value check.
        ASSERT_EQ(d.has_value(), c.days.has_value()) << c.text;
        if (d) {
            EXPECT_NEAR(*d, *c.days, 1e-12) << c.text;
        }
    }
    // 12.3 days is 12 whole days plus 0.3 × 24 = 7.2 hours, always shown with one decimal on the
    // hours. Zero gives "0 d 0.0 h".
    EXPECT_EQ(FormatDelayText(12.3), "12 d 7.2 h");
    // Parsing and then formatting gives the canonical spacing back: "12d 2.5h" becomes "12 d 2.5
    // h".
    EXPECT_EQ(FormatDelayText(*ParseDelayText("12d 2.5h")), "12 d 2.5 h");
    EXPECT_EQ(FormatDelayText(0), "0 d 0.0 h");
}

// ------------------------------------------------------------------ table import

TEST(TableImport, LayoutsHaveTheirColumns)
{
    // With the first layout flag set, decimal columns are used, two of them. With the second flag
    // set, a Date/Time column comes first and deg/min uses two columns per coordinate.
    EXPECT_EQ(TableColumnHeaders({true, false}), (std::vector<std::string>{"Latitude", "Longitude"}));
    EXPECT_EQ(TableColumnHeaders({false, true}),
              (std::vector<std::string>{"Date/Time", "Lat Degs", "Lat Mins", "Lon Degs", "Lon Mins"}));
    // The widths are fractions that add up to 1: 0.325 + 0.3375 + 0.3375 = 1.0.
    EXPECT_EQ(TableColumnWidths({true, true}), (std::vector<double>{0.325, 0.3375, 0.3375}));
}

TEST(TableImport, PastedTextSplitsLikeASpreadsheetCopy)
{
    // A spreadsheet copy separates cells with tabs and rows with CRLF. The final line ending does
    // not create an empty third row.
    const auto rows = SplitPastedText("10.5\t-61.25\r\n12\t-62\r\n");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1], (std::vector<std::string>{"12", "-62"}));
    // In a file, commas, semicolons, runs of spaces and tabs all separate fields, spaces after a
    // comma are trimmed, and the blank line is dropped, so five lines give four rows. In a line
    // with a tab the comma stays inside the field, so "8,5" survives as a decimal comma.
    const auto file = SplitTableFile("1, 2\n\n3;4\n5   6\n7\t8,5\n");
    ASSERT_EQ(file.size(), 4u);
    EXPECT_EQ(file[1], (std::vector<std::string>{"3", "4"}));
    EXPECT_EQ(file[2], (std::vector<std::string>{"5", "6"}));
    EXPECT_EQ(file[3], (std::vector<std::string>{"7", "8,5"}));
}

TEST(TableImport, ValidationNamesTheFirstBadCell)
{
    // The expected row and column are zero-based; -1 marks a table that should pass.
    struct Case {
        TableLayout layout;
        TableRows rows;
        int row, column;  // -1: valid
    } cases[] = {
        {{true, false}, {{"10.5", "-61.25"}, {"12", "-62"}}, -1, -1},
        {{true, false}, {{"10", "1"}, {"90.5", "1"}}, 1, 0},
        {{true, false}, {{"10", "180.01"}}, 0, 1},
        {{true, false}, {{"ten", "1"}}, 0, 0},
        {{false, false}, {{"-33", "30", "151", "15"}, {"1", "61", "1", "1"}}, 1, 1},
        {{false, false}, {{"1", "60", "1", "0"}}, -1, -1},
        {{false, false}, {{"1", "-0.5", "1", "0"}}, 0, 1},
        // A row after the first empty first cell is still checked.
        {{true, false}, {{"1", "1"}, {"", ""}, {"1", "x"}}, 2, 1},
        {{true, true}, {{"2026-06-01 08:00", "1", "1"}, {"someday", "1", "1"}}, 1, 0},
    };
    for (const Case& c : cases) {
        const auto e = ValidateTable(c.rows, c.layout);
        if (c.row < 0) {
            EXPECT_FALSE(e) << (e ? e->reason : "");
            continue;
        }
        // Stops the case here, because reading the row and column from an empty result is not
        // possible.
        ASSERT_TRUE(e);
        EXPECT_EQ(e->row, c.row);
        EXPECT_EQ(e->column, c.column);
    }
    // The message turns the zero-based row 1 into "Row 2" and names the column by its header for
    // the layout.
    const auto e = ValidateTable({{"10", "1"}, {"90.5", "1"}}, {true, false});
    EXPECT_EQ(TableCellErrorText(*e, {true, false}), "Row 2, column \"Latitude\": 90.5 is not between -90 and 90.");
}

TEST(TableImport, RecordsFromEveryLayout)
{
    // An empty return means success. Rows stop at the first empty row, so the ("5", "5") row after
    // it is not imported and only 2 records come back.
    std::vector<PassagePoint> r;
    ASSERT_EQ(TableToRecords({{"10.5", "-61.25"}, {"12", "-62"}, {"", ""}, {"5", "5"}}, {true, false}, r), "");
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].Lat, 10.5);
    EXPECT_EQ(r[0].Lon, -61.25);
    // Waypoint numbers count from 1, and an undated layout gives no date type.
    EXPECT_EQ(r[1].WPNum, 2);
    EXPECT_EQ(r[1].DateType, DT_None);

    // The same vector is filled again. Minutes take the sign of their degrees, so -33° 30' is
    // -33.5. A written "-0" also counts, making -0' 30' equal to -0.5.
    ASSERT_EQ(TableToRecords({{"-33", "30", "151", "15"}, {"-0", "30", "0", "0"}}, {false, false}, r), "");
    EXPECT_DOUBLE_EQ(r[0].Lat, -33.5);
    EXPECT_DOUBLE_EQ(r[0].Lon, 151.25);
    EXPECT_DOUBLE_EQ(r[1].Lat, -0.5);  // the written minus sign counts

    // Five dated rows a day apart at noon. The first becomes the departure and the rest become
    // actual noon positions.
    TableRows track;
    for (int d = 1; d <= 5; ++d)
        track.push_back({"2026-06-0" + std::to_string(d) + " 12:00", std::to_string(10 + d), "-30"});
    ASSERT_EQ(TableToRecords(track, {true, true}, r), "");
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(r[0].DateType, DT_Departure);
    for (int i = 1; i < 5; ++i) EXPECT_EQ(r[static_cast<size_t>(i)].DateType, DT_ActualNoon);
    // Dates are stored as serial numbers; converting back must give the same date and time.
    EXPECT_EQ(SerialToDateTime(r[0].Date), QDateTime(QDate(2026, 6, 1), QTime(12, 0)));

    // A table whose first row has an empty first cell has no points, and that is an error.
    EXPECT_NE(TableToRecords({{"", "1"}}, {true, false}, r), "");
}

TEST(TableImport, OpensANewPassageOrNothing)
{
    RecordingPrompts prompts;
    PassageWorkspace ws(&prompts);
    // A failed validation must not open a passage.
    EXPECT_NE(ImportTable(ws, {{"1", "1"}, {"95", "1"}}, {true, false}), "");
    EXPECT_EQ(ws.PassageCount(), 0);
    // A successful import opens exactly one new passage that is unsaved and has no file name.
    EXPECT_EQ(ImportTable(ws, {{"10.5", "-61.25"}, {"12", "-62"}}, {true, false}), "");
    ASSERT_EQ(ws.PassageCount(), 1);
    EXPECT_EQ(ws.Active()->Waypoints.size(), 2u);
    EXPECT_FALSE(ws.Active()->Saved);
    EXPECT_TRUE(ws.Active()->FileName.empty());
}

// ------------------------------------------------------------------ GPX import

TEST(GpxImport, OurOwnExportComesBack)
{
    // A third point is added near the antimeridian with a 0xE9 byte in its notes. SyncCount is
    // called after changing Waypoints.
    PassageData p = test::PassageWithNoon();
    p.Waypoints.push_back(test::Point(-33.123456, 179.9996, 3, "Caf\xe9 dock"));
    p.SyncCount();
    const QByteArray doc = GpxDocument(p, QDateTime::currentDateTime());
    GpxContent c;
    // An empty return means the document parsed. The export holds a single route.
    ASSERT_EQ(ParseGpx(doc, c), "");
    ASSERT_EQ(c.routes.size(), 1u);
    const auto records = GpxListToRecords(c.routes[0]);
    ASSERT_EQ(records.size(), p.Waypoints.size());
    for (size_t i = 0; i < records.size(); ++i) {
        // The export writes three decimals, and the antimeridian as -180.
        EXPECT_NEAR(records[i].Lat, p.Waypoints[i].Lat, 0.0005 + 1e-12);
        EXPECT_NEAR(std::remainder(records[i].Lon - p.Waypoints[i].Lon, 360.0), 0, 0.0005 + 1e-12);
        EXPECT_EQ(records[i].Notes, p.Waypoints[i].Notes) << i;
        EXPECT_EQ(records[i].WPNum, static_cast<int>(i + 1));
    }
    // The route's name is the passage file name.
    EXPECT_EQ(c.routes[0].name, "GRENADA.TR2");
}

TEST(GpxImport, ChoicesAndNotes)
{
    // The document has one waypoint, two routes and one track, so the order of preference decides
    // what is offered.
    const QByteArray doc = R"(<?xml version="1.0"?>
<gpx version="1.1" creator="x" xmlns="http://www.topografix.com/GPX/1/1">
  <wpt lat="1" lon="2"><name>W1</name></wpt>
  <rte><name>First</name><rtept lat="10" lon="20"><name>Start</name><desc>Fuel dock</desc></rtept>
       <rtept lat="11" lon="21"><name>7</name></rtept></rte>
  <rte><name>Second</name><rtept lat="-10" lon="-20"><cmt>comment only</cmt></rtept></rte>
  <trk><name>Log</name><trkseg><trkpt lat="0" lon="0"/></trkseg></trk>
</gpx>)";
    GpxContent c;
    ASSERT_EQ(ParseGpx(doc, c), "");
    const auto choices = GpxImportChoices(c);
    ASSERT_EQ(choices.size(), 2u);  // routes win over the track and the waypoints
    // The second argument is the zero-based index; the caption shows it one-based, together with
    // the point count.
    EXPECT_EQ(GpxChoiceCaption(*choices[1], 1), "Route 2: Second (1 point)");
    const auto first = GpxListToRecords(*choices[0]);
    // Name and description are joined with " - ". A name that is only a number becomes the
    // waypoint number instead, and a comment alone is used as the notes.
    EXPECT_EQ(first[0].Notes, "Start - Fuel dock");
    EXPECT_EQ(first[1].Notes, "");  // a plain number is a waypoint number, not a note
    EXPECT_EQ(GpxListToRecords(*choices[1])[0].Notes, "comment only");

    RecordingPrompts prompts;
    PassageWorkspace ws(&prompts);
    QTemporaryDir dir;
    const QString path = dir.filePath("two.gpx");
    WriteText(path, doc.toStdString());
    std::vector<std::string> offered;
    // With no index given, the chooser gets one caption per choice and returns the zero-based
    // pick. Index 1 imports the route named "Second".
    ASSERT_EQ(ImportGpxFile(ws, path.toStdString(), std::nullopt,
                            [&](const std::vector<std::string>& caps) -> std::optional<int> {
                                offered = caps;
                                return 1;
                            }),
              "");
    EXPECT_EQ(offered.size(), 2u);
    ASSERT_EQ(ws.PassageCount(), 1);
    EXPECT_EQ(ws.Active()->Description, "Second");
    EXPECT_EQ(ws.Active()->Waypoints[0].Lat, -10);
    bool cancelled = false;
    // A chooser that returns no value sets the cancelled flag and returns an empty string:
    // cancelling is not an error.
    EXPECT_EQ(ImportGpxFile(ws, path.toStdString(), std::nullopt,
                            [](const std::vector<std::string>&) { return std::optional<int>(); }, &cancelled),
              "");
    EXPECT_TRUE(cancelled);
    // An explicit index past the two routes returns an error and adds no passage.
    EXPECT_NE(ImportGpxFile(ws, path.toStdString(), 5), "");
    EXPECT_EQ(ws.PassageCount(), 1);
}

TEST(GpxImport, TracksAreThinnedToTheirShape)
{
    // A zigzag of 10,000 points: 20 legs of 500 points each.
    std::vector<GpxPoint> zig;
    // Latitude rises 0.1° per leg while longitude swings between -40 and -39.5, so there are 21
    // corners counting both ends.
    for (int i = 0; i < 10000; ++i) {
        const int leg = i / 500;
        const double t = (i % 500) / 500.0;
        zig.push_back({10 + (leg + t) * 0.1, (leg % 2 ? 1 - t : t) * 0.5 - 40, {}, {}});
    }
    // With no limit given, ThinTrack uses MaxTrackPoints.
    const auto thin = ThinTrack(zig);
    EXPECT_LE(thin.size(), MaxTrackPoints);
    EXPECT_GE(thin.size(), 21u);  // every corner survives
    EXPECT_EQ(thin.front().lat, zig.front().lat);
    EXPECT_EQ(thin.back().lat, zig.back().lat);
    // A straight line keeps only its ends.
    std::vector<GpxPoint> line;
    // Evenly spaced points on a straight line, which leaves nothing between the ends to keep.
    for (int i = 0; i < 1000; ++i) line.push_back({i * 0.001, -i * 0.002, {}, {}});
    EXPECT_LE(ThinTrack(line).size(), 3u);
    // Across the antimeridian the thinning keeps the ends and stays short.
    std::vector<GpxPoint> dateline;
    // Longitudes start at 179.5 and pass 180, and std::remainder wraps them to about -180.
    // Thinning must treat this as one short run, not a jump across the globe.
    for (int i = 0; i < 1000; ++i) dateline.push_back({0, std::remainder(179.5 + i * 0.001, 360.0), {}, {}});
    EXPECT_LE(ThinTrack(dateline).size(), 3u);
}

// NM from point p to the great-circle arc a-b, by the navigator's cross-track and
// along-track formulas (another road than the thinning's own vectors).
double CrossTrackNm(const GpxPoint& a, const GpxPoint& b, const GpxPoint& p)
{
    // Converts degrees to radians. dist returns the central angle in radians by the haversine
    // formula; min(1, ...) keeps rounding from pushing asin's argument above 1.
    const double r = M_PI / 180;
    auto dist = [&](const GpxPoint& x, const GpxPoint& y) {
        const double h = std::pow(std::sin((y.lat - x.lat) * r / 2), 2) +
                         std::cos(x.lat * r) * std::cos(y.lat * r) * std::pow(std::sin((y.lon - x.lon) * r / 2), 2);
        return 2 * std::asin(std::min(1.0, std::sqrt(h)));
    };
    // Initial great-circle bearing from x to y, in radians.
    auto bearing = [&](const GpxPoint& x, const GpxPoint& y) {
        return std::atan2(std::sin((y.lon - x.lon) * r) * std::cos(y.lat * r),
                          std::cos(x.lat * r) * std::sin(y.lat * r) -
                              std::sin(x.lat * r) * std::cos(y.lat * r) * std::cos((y.lon - x.lon) * r));
    };
    const double d13 = dist(a, p), d12 = dist(a, b);
    // If a and b coincide, the arc is a point, and the answer is the distance to a. Multiplying
    // radians by 10800/π gives nautical miles, at 60 NM per degree.
    if (d12 < 1e-12) return d13 * 10800 / M_PI;
    // xt is the signed cross-track angle and at is the along-track angle. The clamp keeps acos in
    // its domain when rounding overshoots.
    const double xt = std::asin(std::sin(d13) * std::sin(bearing(a, p) - bearing(a, b)));
    const double at = std::acos(std::clamp(std::cos(d13) / std::cos(xt), -1.0, 1.0));
    // If p lies behind a, or beyond b along the arc, the nearest point of the arc is an end, so
    // the smaller end distance is used. For example, a = (0, 0), b = (0, 1) and p = (1, 0.5) gives
    // about 60 NM off the arc.
    const bool ahead = std::cos(bearing(a, p) - bearing(a, b)) >= 0;
    if (!ahead || at > d12) return std::min(d13, dist(b, p)) * 10800 / M_PI;
    return std::fabs(xt) * 10800 / M_PI;
}

// The farthest any point of the track lies from the thinned route: each point against
// the leg between the kept points on either side of it.
double FarthestFromThinned(const std::vector<GpxPoint>& track, const std::vector<GpxPoint>& thin)
{
    // Walks the track and the kept points together. This assumes the thinned list is an in-order
    // subsequence of the track, so exact equality marks each kept point.
    double worst = 0;
    std::size_t k = 0;
    for (const GpxPoint& p : track) {
        // On reaching the next kept point the leg moves forward, and that point is measured
        // against the leg it starts, where its distance is 0.
        if (k + 1 < thin.size() && p.lat == thin[k + 1].lat && p.lon == thin[k + 1].lon) ++k;
        const GpxPoint& a = thin[k];
        // At the last kept point there is no next one, so b is clamped to it and the measure
        // becomes the distance to that point.
        const GpxPoint& b = thin[std::min(k + 1, thin.size() - 1)];
        worst = std::max(worst, CrossTrackNm(a, b, p));
    }
    return worst;
}

// Tracks whose points lie equally far off the line between their ends: the tacks of a
// beat, the swings of a track wiggling along a coast. They kept 2 or 3 points when every
// point tied with the tolerance was dropped together.
TEST(GpxImport, TracksOfEvenSwingsKeepTheirShape)
{
    // Beats north along 40 W, tacking 0.6 NM either side of it: 3,000 points in 300
    // tacks (more corners than points to keep), and in 150 tacks.
    auto beat = [](int pointsPerTwoTacks) {
        // side is a triangle wave: 0 up to 1 at a quarter, down to -1 at three quarters, back to
        // 0. With 20 points per cycle a tack corner comes every 10 points, giving 300 tacks over
        // 3,000 points; 40 points per cycle gives 150. At about 10° N, 0.01° of longitude is
        // roughly 0.6 NM.
        std::vector<GpxPoint> track;
        for (int i = 0; i <= 3000; ++i) {
            const double p = (i % pointsPerTwoTacks) / double(pointsPerTwoTacks);
            const double side = p < 0.25 ? 4 * p : p < 0.75 ? 2 - 4 * p : 4 * p - 4;
            track.push_back({10 + i * 0.001, -40 + 0.01 * side, {}, {}});
        }
        return track;
    };
    const auto beat300 = beat(20), beat150 = beat(40);
    // 120,000 points along 0.5 NM swings, 400 points to a swing, from the Caribbean
    // toward the Azores: far more swings than points to keep.
    std::vector<GpxPoint> wiggle;
    // The offset is 0.5 NM expressed in degrees, with a sine period of 400 points. It is applied
    // along (-0.6, 0.8), a unit vector because 0.36 + 0.64 = 1.
    for (int i = 0; i < 120000; ++i) {
        const double t = i / 119999.0;
        const double lat = 15 + 20 * t, lon = -60 + 35 * t;
        const double off = 0.5 / 60 * std::sin(i * 2 * M_PI / 400);
        wiggle.push_back({lat - off * 0.6, lon + off * 0.8, {}, {}});
    }
    struct Case {
        const char* name;
        const std::vector<GpxPoint>& track;
        std::size_t atLeast;  // points kept
        double withinNm;      // the bound it must reach
        int turns;            // at least this many turns from east to west and back kept
    } cases[] = {
        {"300 tacks", beat300, 250, 1.2, 200},  // no point more than one tack's width off
        {"150 tacks", beat150, 151, 0.01, 149},  // every corner, and nothing else needed
        {"wiggle", wiggle, 250, 1.0, 0},        // none of the track more than a swing off
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double within = -1;
        // The third argument receives the largest distance, in NM, that any dropped point lies
        // from the kept route.
        const auto thin = ThinTrack(c.track, MaxTrackPoints, &within);
        EXPECT_LE(thin.size(), MaxTrackPoints);
        EXPECT_GE(thin.size(), c.atLeast);
        EXPECT_EQ(thin.front().lat, c.track.front().lat);
        EXPECT_EQ(thin.back().lat, c.track.back().lat);
        EXPECT_GE(within, 0);
        EXPECT_LE(within, c.withinNm);
        // The bound holds for every point of the track, measured another way.
        EXPECT_LE(FarthestFromThinned(c.track, thin), within + 1e-6);
        // A beat still zigzags.
        int turns = 0;
        // A turn is a change in the sign of successive longitude steps among the kept points.
        for (std::size_t i = 1; i + 1 < thin.size(); ++i)
            if ((thin[i].lon - thin[i - 1].lon) * (thin[i + 1].lon - thin[i].lon) < 0) ++turns;
        EXPECT_GE(turns, c.turns);
    }
}

TEST(GpxImport, BadFilesGiveAClearMessageAndNoPassage)
{
    QTemporaryDir dir;
    // Each bad file must produce a message that contains both its path and the stated reason.
    struct Case {
        const char* name;
        std::string content;
        const char* reason;
    } cases[] = {
        {"notxml.gpx", "This is a note, not a route.", "not an XML file"},
        {"empty.gpx", "", "empty"},
        {"truncated.gpx", "<gpx><rte><rtept lat=\"1\" lon=\"2\">", "not well-formed XML"},
        {"other.gpx", "<kml><Placemark/></kml>", "not a GPX file"},
        {"nopoints.gpx", "<gpx version=\"1.1\"><metadata/><rte><name>x</name></rte></gpx>", "no route, track or waypoint"},
        {"lat.gpx", "<gpx><rte><rtept lat=\"95\" lon=\"2\"/></rte></gpx>", "route point 1 (line 1) has the latitude 95, outside -90 to 90"},
        {"lon.gpx", "<gpx><trk><trkseg><trkpt lat=\"1\" lon=\"2\"/><trkpt lat=\"1\" lon=\"-200.5\"/></trkseg></trk></gpx>",
         "track point 2 (line 1) has the longitude -200.5, outside -180 to 180"},
        {"nan.gpx", "<gpx><wpt lat=\"nan\" lon=\"2\"/></gpx>", "latitude that is not a number"},
        {"nolat.gpx", "<gpx><wpt lon=\"2\"/></gpx>", "has no lat or lon attribute"},
    };
    // One workspace is shared by every case, so the final count of zero shows that no failure
    // opened a passage.
    RecordingPrompts prompts;
    PassageWorkspace ws(&prompts);
    for (const Case& c : cases) {
        const QString path = dir.filePath(c.name);
        WriteText(path, c.content);
        const std::string e = ImportGpxFile(ws, path.toStdString(), std::nullopt);
        EXPECT_NE(e.find(path.toStdString()), std::string::npos) << e;
        EXPECT_NE(e.find(c.reason), std::string::npos) << c.name << ": " << e;
    }
    // A file far larger than any route is refused before it is read.
    const QString huge = dir.filePath("huge.gpx");
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<gpx>");
        ASSERT_TRUE(f.resize(static_cast<qint64>(MaxGpxFileBytes) + 1));
    }
    const std::string e = ImportGpxFile(ws, huge.toStdString(), std::nullopt);
    EXPECT_NE(e.find("larger than 64 MB"), std::string::npos) << e;
    // A path that does not exist also gives a message rather than a passage.
    EXPECT_NE(ImportGpxFile(ws, dir.filePath("absent.gpx").toStdString(), std::nullopt), "");
    EXPECT_EQ(ws.PassageCount(), 0);
}

// Files written by another program: GPSBabel turns a plain table of positions into
// GPX waypoints, a route, a track and GPX 1.0, and reads our KML back to GPX.
TEST(GpxImport, FilesFromGpsBabel)
{
    // Skipped when gpsbabel is not on the PATH.
    if (!HaveProgram("gpsbabel")) GTEST_SKIP() << "gpsbabel is not installed: foreign GPX files are not tested";
    QTemporaryDir dir;
    // The coordinates are chosen to be exact in six decimals, the precision std::to_string prints,
    // which is why a 1e-6 tolerance holds after conversion.
    const std::vector<std::pair<double, double>> pts = {{12.5, -61.25}, {13.0625, -60.5}, {14.25, -59.875}};
    std::string csv = "lat,lon,name\n";
    for (size_t i = 0; i < pts.size(); ++i)
        csv += std::to_string(pts[i].first) + "," + std::to_string(pts[i].second) + ",Mark" + std::to_string(i) + "\n";
    WriteText(dir.filePath("in.csv"), csv);
    // Reads the CSV with gpsbabel's unicsv format, which takes its columns from the lat, lon and
    // name header.
    const std::string in = "-i unicsv -f '" + dir.filePath("in.csv").toStdString() + "'";
    struct Variant {
        const char* name;
        const char* filter;
        const char* output;
        GpxPointList::Kind kind;
    } variants[] = {
        {"wpt.gpx", "", "gpx", GpxPointList::Kind::Waypoints},
        {"rte.gpx", "-x transform,rte=wpt,del", "gpx", GpxPointList::Kind::Route},
        {"trk.gpx", "-x transform,trk=wpt,del", "gpx", GpxPointList::Kind::Track},
        {"gpx10.gpx", "-x transform,rte=wpt,del", "gpx,gpxver=1.0", GpxPointList::Kind::Route},
    };
    for (const Variant& v : variants) {
        const std::string out = dir.filePath(v.name).toStdString();
        const auto r = test::RunCommand("gpsbabel " + in + " " + v.filter + " -o " + v.output + " -F '" + out + "'");
        ASSERT_EQ(r.status, 0) << r.out;
        GpxContent c;
        ASSERT_EQ(ReadGpxFile(out, c), "") << v.name;
        const auto choices = GpxImportChoices(c);
        ASSERT_EQ(choices.size(), 1u) << v.name;
        EXPECT_EQ(choices[0]->kind, v.kind) << v.name;
        const auto records = GpxListToRecords(*choices[0]);
        ASSERT_EQ(records.size(), pts.size()) << v.name;
        for (size_t i = 0; i < pts.size(); ++i) {
            EXPECT_NEAR(records[i].Lat, pts[i].first, 1e-6) << v.name;
            EXPECT_NEAR(records[i].Lon, pts[i].second, 1e-6) << v.name;
        }
        // Names are checked only for waypoint and route lists.
        if (v.kind != GpxPointList::Kind::Track) {
            EXPECT_EQ(records[1].Notes, "Mark1") << v.name;
        }
    }
    // Our KML, converted by GPSBabel to GPX, comes back with the same positions.
    const PassageData p = test::PassageWithNoon();
    const QString kml = dir.filePath("ours.kml");
    ASSERT_EQ(WriteKmlFile(p, kml.toStdString()), "");
    const std::string fromKml = dir.filePath("fromkml.gpx").toStdString();
    const auto r = test::RunCommand("gpsbabel -i kml -f '" + kml.toStdString() + "' -o gpx -F '" + fromKml + "'");
    ASSERT_EQ(r.status, 0) << r.out;
    GpxContent c;
    ASSERT_EQ(ReadGpxFile(fromKml, c), "");
    bool found = false;
    // The converted KML may hold several lists. The one whose size matches the passage is
    // compared, within half a unit of the third decimal.
    for (const GpxPointList* list : GpxImportChoices(c)) {
        const auto records = GpxListToRecords(*list);
        if (records.size() != p.Waypoints.size()) continue;
        found = true;
        for (size_t i = 0; i < records.size(); ++i) {
            EXPECT_NEAR(records[i].Lat, p.Waypoints[i].Lat, 0.0005 + 1e-9);
            EXPECT_NEAR(records[i].Lon, p.Waypoints[i].Lon, 0.0005 + 1e-9);
        }
    }
    EXPECT_TRUE(found) << "no list of " << p.Waypoints.size() << " points in the converted file";
}

// ------------------------------------------------------------------ the commands

class WaypointCommandsCli : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Returns the path inside the temporary directory wrapped in single quotes, ready for the
    // shell command lines these tests build.
    std::string P(const char* name)
    {
        // Built by appending: GCC 12 warns wrongly (-Wrestrict) on "lit" + std::string&&.
        std::string quoted = "'";
        quoted += dir.filePath(name).toStdString();
        quoted += '\'';
        return quoted;
    }
};

TEST_F(WaypointCommandsCli, TableToPassageToTextAndWorkbook)
{
    // A tab-separated deg/min table. --degmin selects the four-column layout, and --json reports
    // the point count.
    WriteText(dir.filePath("t.txt"), "-33\t30\t151\t15\n-34\t0\t152\t0\n");
    auto r = test::RunTsr2("import table " + P("t.txt") + " " + P("t.TR2") + " --degmin --json");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("\"points\": 2"), std::string::npos) << r.out;
    // The .csv output comes out comma-separated without a --separator option. Here it has the
    // waypoint number, letters and deg/min fields.
    r = test::RunTsr2("waypoints export " + P("t.TR2") + " " + P("t.csv") + " --items number --signs nesw --form degmin");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(ReadText(dir.filePath("t.csv")), "1,33 S,30,151 E,15\n2,34 S,0,152 E,0\n");
    // Space-separated at one place: 151.25 becomes 151.3, while -33.5 and -34 keep their shortest
    // form.
    r = test::RunTsr2("waypoints export " + P("t.TR2") + " " + P("t.txt2") + " --separator space --places 1");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(ReadText(dir.filePath("t.txt2")), "-33.5 151.3\n-34 152\n");
    // An .xlsx path produces a workbook, and the JSON reports its row count.
    r = test::RunTsr2("waypoints export " + P("t.TR2") + " " + P("t.xlsx") + " --json");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("\"rows\": 2"), std::string::npos);
    EXPECT_TRUE(QFile::exists(dir.filePath("t.xlsx")));

    // Damaged input: exit status 1, the row and column named, nothing written.
    WriteText(dir.filePath("bad.txt"), "10,20\n10,200\n");
    r = test::RunTsr2("import table " + P("bad.txt") + " " + P("bad.TR2"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("Row 2, column \"Longitude\""), std::string::npos) << r.out;
    EXPECT_FALSE(QFile::exists(dir.filePath("bad.TR2")));
    // An unknown --form value gives exit status 2, which sets a usage error apart from bad data.
    r = test::RunTsr2("waypoints export " + P("t.TR2") + " " + P("x.csv") + " --form dms");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(test::RunTsr2("waypoints --help").status, 0);
    EXPECT_EQ(test::RunTsr2("import gpx --help").status, 0);
}

TEST_F(WaypointCommandsCli, GpxRoundTripThroughTheCommands)
{
    // The three decimal positions come back exactly at three places, which the later comparison
    // depends on.
    WriteText(dir.filePath("t.txt"), "10.5\t-61.25\n12\t-62\n12.345\t-61.5\n");
    ASSERT_EQ(test::RunTsr2("import table " + P("t.txt") + " " + P("t.TR2")).status, 0);
    auto r = test::RunTsr2("export gpx " + P("t.TR2") + " " + P("t.gpx"));
    ASSERT_EQ(r.status, 0) << r.out;
    // The route number is one-based. The export holds one route, so --route 2 below fails with
    // status 1.
    r = test::RunTsr2("import gpx " + P("t.gpx") + " " + P("back.TR2") + " --route 1");
    ASSERT_EQ(r.status, 0) << r.out;
    r = test::RunTsr2("waypoints export " + P("back.TR2") + " " + P("back.csv") + " --places 3");
    ASSERT_EQ(r.status, 0) << r.out;
    // The round trip through GPX returns the positions unchanged at three places, including
    // 12.345.
    EXPECT_EQ(ReadText(dir.filePath("back.csv")), "10.5,-61.25\n12,-62\n12.345,-61.5\n");
    // --list reports the lists and their point counts without importing anything.
    r = test::RunTsr2("import gpx " + P("t.gpx") + " --list --json");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("\"points\": 3"), std::string::npos) << r.out;
    r = test::RunTsr2("import gpx " + P("t.gpx") + " " + P("x.TR2") + " --route 2");
    EXPECT_EQ(r.status, 1) << r.out;
}

// A file of tracks is spoken of as tracks, and a thinned track says how close the
// route stays to it.
TEST_F(WaypointCommandsCli, GpxTracksAreCalledTracks)
{
    // Two tracks of 1000 points each, with latitude rising 0.001° per point and longitude swinging
    // 0.01° along a sine. That gives thinning something to drop.
    std::string gpx = "<gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\">";
    for (int t = 0; t < 2; ++t) {
        gpx += "<trk><name>Log " + std::to_string(t + 1) + "</name><trkseg>";
        for (int i = 0; i < 1000; ++i)
            gpx += "<trkpt lat=\"" + std::to_string(10 + i * 0.001) + "\" lon=\"" +
                   std::to_string(-40 + 0.01 * std::sin(i * 0.1)) + "\"/>";
        gpx += "</trkseg></trk>";
    }
    gpx += "</gpx>";
    WriteText(dir.filePath("tracks.gpx"), gpx);
    // Without --route the first track is imported and the output says how many were on offer.
    auto r = test::RunTsr2("import gpx " + P("tracks.gpx") + " " + P("t.TR2"));
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("The file offers 2 tracks; the first was imported"), std::string::npos) << r.out;
    // The word "routes" must not appear at all when the file holds only tracks.
    EXPECT_EQ(r.out.find("routes"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("The track's 1000 points were thinned to "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" NM of the route."), std::string::npos) << r.out;
    // The error for a missing number counts the lists as tracks too.
    r = test::RunTsr2("import gpx " + P("tracks.gpx") + " " + P("x.TR2") + " --route 3");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("holds 2 tracks; there is no number 3"), std::string::npos) << r.out;
}
