// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What we write, read back by programs we did not write: LibreOffice opens the RTF and
// HTML reports, pdftotext reads the PDF, openpyxl reads the workbook. Each case is
// skipped with a message when its reader is not installed. The commands are run as a
// script would run them.
#include "reports/PassageWorkbook.h"
#include "reports/ReportBuilders.h"
#include "reports/ReportWriters.h"
#include "tests/reports/ReportFixtures.h"
#include "tests/support/RunTsr2.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>
#include <unistd.h>

namespace tsr2 {
namespace {

namespace fs = std::filesystem;
using test::RunCommand;

// Asks the shell's `command -v` whether the program is on the PATH. Output goes to /dev/null, so
// only an exit status of zero counts as found. The name is pasted into the command unquoted, so
// pass a plain program name.
bool HaveTool(const std::string& name) { return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0; }

// Reads the whole file byte for byte; binary mode keeps line endings as written. A file that does
// not exist gives an empty string rather than an error. Callers rely on this: empty text means a
// conversion produced nothing.
std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Gives each test its own scratch folder for outputs, scripts and the LibreOffice profile.
// TearDown deletes it, so no test sees another's files.
class ReadBack : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test's name together keep folders of parallel runs and of
        // different tests apart, e.g. tsr2-readback-4242-PdfTextAndPages.
        dir = fs::temp_directory_path() / ("tsr2-readback-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    // remove_all takes everything written under the folder with it, the soffice profile included.
    void TearDown() override { fs::remove_all(dir); }

    // LibreOffice's plain-text conversion of a document, with a profile of its own.
    std::string LibreOfficeText(const fs::path& file)
    {
        // Converted text goes into a subfolder of its own, apart from the file being converted.
        const fs::path out = dir / "lo";
        fs::create_directories(out);
        // -env:UserInstallation gives soffice a profile inside the scratch folder rather than the
        // user's own. Paths are single-quoted for the shell so names with spaces survive.
        const std::string cmd = "soffice -env:UserInstallation=file://" + (dir / "profile").string() +
                                " --headless --convert-to txt:Text --outdir '" + out.string() + "' '" + file.string() + "'";
        // The command's status is not checked here. A failed conversion shows up as a missing
        // .txt, which ReadText turns into an empty string for the caller to assert on.
        RunCommand(cmd);
        // soffice names its output after the input's stem with the new extension, e.g.
        // weather-html.htm becomes lo/weather-html.txt.
        return ReadText(out / (file.stem().string() + ".txt"));
    }

    fs::path dir;
};

// Builds the Weather Conditions report from the fixture's inputs: default report settings and the
// fixed report date.
ReportDocument WeatherReport(const test::SimulatedPassage& sp)
{
    ReportDocument doc;
    BuildReport(ReportKind::WeatherConditions, sp.Inputs(), doc);
    return doc;
}

TEST_F(ReadBack, LibreOfficeOpensRtfAndHtmlWithTheirTables)
{
    if (!HaveTool("soffice")) GTEST_SKIP() << "LibreOffice (soffice) is not installed: RTF and HTML not read back";
    test::EnsureGuiApplication();
    // Keeping the first three records leaves two legs; the table count at the end of this test
    // depends on that.
    test::SimulatedPassage sp("Newport to Bermuda.TR2", 3);
    ASSERT_EQ(sp.error, "");
    const ReportDocument doc = WeatherReport(sp);
    // Dhtml is saved as .htm like Html; only RTF gets an extension of its own.
    for (ReportFormat f : {ReportFormat::Rtf, ReportFormat::Html, ReportFormat::Dhtml}) {
        // The RTF conversion after the loop opens weather-rtf.rtf, so it relies on this name being
        // built from ReportFormatName(Rtf).
        const fs::path file = dir / (std::string("weather-") + ReportFormatName(f) + (f == ReportFormat::Rtf ? ".rtf" : ".htm"));
        std::string error;
        ASSERT_TRUE(SaveReport(doc, f, file.string(), error)) << error;
        const std::string text = LibreOfficeText(file);
        // Without converted text the searches below would only pile up failures, so this format
        // stops here.
        ASSERT_FALSE(text.empty()) << "LibreOffice could not convert " << file;
        // Table cells come out one per line; the label and the value both survive.
        for (const char* s : {"Calculated Great Circle Distance:", "Average Wind Direction from TRUE North:",
                              "General Information", "Waypoint Notes:", "Leg 2", "Latitude"})
            EXPECT_NE(text.find(s), std::string::npos) << ReportFormatName(f) << ": no '" << s << "' in\n" << text;
        // Checks that a value's text survives with the spaces around its separator intact.
        EXPECT_NE(text.find(" NM @ "), std::string::npos) << ReportFormatName(f);
        // The degree sign is UTF-8 in this source file; finding it shows the writer's encoding of
        // a non-ASCII character reached LibreOffice unchanged.
        EXPECT_NE(text.find("\u00B0"), std::string::npos) << ReportFormatName(f) << ": the degree sign is lost";
    }
    // The RTF's tables are tables to LibreOffice: converted to HTML they are <table>s.
    const fs::path rtf = dir / "weather-rtf.rtf";
    // A second conversion of the same RTF, this time to HTML, reusing the profile made by the
    // first run.
    RunCommand("soffice -env:UserInstallation=file://" + (dir / "profile").string() +
               " --headless --convert-to html --outdir '" + (dir / "lohtml").string() + "' '" + rtf.string() + "'");
    const std::string html = ReadText(dir / "lohtml" / "weather-rtf.html");
    std::size_t tables = 0;
    // Counts every "<table" in the output, searching again one character past each match.
    for (std::size_t at = html.find("<table"); at != std::string::npos; at = html.find("<table", at + 1)) ++tables;
    // Ten tables for the two legs kept in the fixture above.
    EXPECT_EQ(tables, 2u * 5u) << "five tables a leg, two legs";
}

TEST_F(ReadBack, XmllintParsesEveryHtmlForm)
{
    if (!HaveTool("xmllint")) GTEST_SKIP() << "xmllint is not installed: HTML not parsed";
    test::EnsureGuiApplication();
    test::SimulatedPassage sp("Newport to Bermuda.TR2", 3);
    ASSERT_EQ(sp.error, "");
    const ReportDocument doc = WeatherReport(sp);
    // The two paged forms write a file per page besides the named file; the other two write one
    // file.
    for (ReportFormat f : {ReportFormat::Html, ReportFormat::Dhtml, ReportFormat::PagedHtml, ReportFormat::PagedDhtml}) {
        const fs::path file = dir / (std::string(ReportFormatName(f)) + ".htm");
        std::string error;
        ASSERT_TRUE(SaveReport(doc, f, file.string(), error)) << error;
        std::string files = "'" + file.string() + "'";
        if (f == ReportFormat::PagedHtml || f == ReportFormat::PagedDhtml)
            for (int p = 1; p <= 2; ++p) files += " '" + PagedFileName(file.string(), p) + "'";
        // --noout prints nothing for a clean parse, so any output at all is a parser complaint;
        // status and output are both checked.
        const auto r = RunCommand("xmllint --html --noout " + files);
        EXPECT_EQ(r.status, 0) << ReportFormatName(f) << ": " << r.out;
        EXPECT_EQ(r.out, "") << ReportFormatName(f);
    }
}

TEST_F(ReadBack, PdfTextAndPages)
{
    if (!HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed: PDF not read back";
    test::EnsureGuiApplication();
    test::SimulatedPassage sp("Newport to Bermuda.TR2", 3);
    ASSERT_EQ(sp.error, "");
    const fs::path pdf = dir / "weather.pdf";
    std::string error;
    ASSERT_TRUE(SaveReport(WeatherReport(sp), ReportFormat::Pdf, pdf.string(), error)) << error;
    // pdfinfo pads its labels to a column, so the search string carries the exact spacing, and the
    // page count must be exactly 2. The title check reads the PDF's metadata rather than its page
    // text.
    const auto info = RunCommand("pdfinfo '" + pdf.string() + "'");
    EXPECT_NE(info.out.find("Pages:           2"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Weather Conditions Report"), std::string::npos) << "title";
    // -layout keeps each page's columns in place; the "-" argument sends the text to standard
    // output.
    const std::string text = RunCommand("pdftotext -layout '" + pdf.string() + "' -").out;
    for (const char* s : {"Weather Conditions Report", "Leg 1", "Leg 2", "Page 1", "Page 2", "2026-01-15",
                          "Calculated Great Circle Distance:", "Average Atmospheric Pressure:"})
        EXPECT_NE(text.find(s), std::string::npos) << "no '" << s << "' in\n" << text;
    // Each leg once: a heading at a page's edge is not printed on both pages.
    EXPECT_EQ(text.find("Leg 2"), text.rfind("Leg 2"));
}

// A table row is never split at a page's foot, whatever falls before it: pdftotext
// finds each row's first and last line on the same page, and the header row again on
// every page the table runs on to.
TEST_F(ReadBack, PdfTableRowsStayWhole)
{
    if (!HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed: PDF not read back";
    test::EnsureGuiApplication();
    // Eleven runs, from 20 to 50 filler lines in steps of three. Each pushes the table to a
    // different height, so page breaks fall at different rows of it.
    for (int filler = 20; filler <= 50; filler += 3) {
        SCOPED_TRACE(filler);
        ReportDocument doc;
        doc.Begin("Rows");
        doc.SetFooter("||Page %d");
        for (int i = 0; i < filler; ++i) doc.Paragraph("filler line " + std::to_string(i));
        std::string body;
        for (int r = 0; r < 12; ++r) {
            const std::string n = std::to_string(r);
            // Each row's cell starts with topN and ends with bottomN, so its first and last lines
            // can be found in the extracted text. The long middle wraps the cell over several
            // lines in its narrow column.
            body += "first" + n + "|top" + n + " of a cell long enough to wrap over four lines or more in its narrow column bottom" + n + ";";
        }
        // Rows are separated by ';' and cells by '|', the same layout as the header text
        // "Row|Text".
        doc.AddTable("<1500|<2200;", "Row|Text", body);
        const fs::path pdf = dir / "rows.pdf";
        std::string error;
        ASSERT_TRUE(SaveReport(doc, ReportFormat::Pdf, pdf.string(), error)) << error;
        // Without -layout, pdftotext ends each page with a form feed, which the loop below splits
        // on.
        const std::string text = RunCommand("pdftotext '" + pdf.string() + "' -").out;
        std::vector<std::string> pages;
        std::size_t from = 0;
        // Each form feed closes one page. Anything after the last one is not kept.
        for (std::size_t ff = text.find('\f'); ff != std::string::npos; ff = text.find('\f', from)) {
            pages.push_back(text.substr(from, ff - from));
            from = ff + 1;
        }
        // With only one page no break was tested, so the rest of the run would prove nothing.
        ASSERT_GE(pages.size(), 2u);
        for (int r = 0; r < 12; ++r) {
            const std::string n = std::to_string(r);
            int top = -1, bottom = -1;
            for (std::size_t p = 0; p < pages.size(); ++p) {
                // The trailing space keeps top1 from matching inside top10 or top11. When a name
                // is found on several pages, the last one wins.
                if (pages[p].find("top" + n + " ") != std::string::npos) top = static_cast<int>(p);
                // bottomN may end its line or be followed by a space. Either way the delimiter
                // stops bottom1 from matching bottom10.
                if (pages[p].find("bottom" + n + "\n") != std::string::npos || pages[p].find("bottom" + n + " ") != std::string::npos)
                    bottom = static_cast<int>(p);
            }
            ASSERT_GE(top, 0) << "row " << r;
            EXPECT_EQ(top, bottom) << "row " << r << " is split over two pages";
            // Row contents are lower case, so "Text" can only come from the header row repeated on
            // that page.
            EXPECT_NE(pages[static_cast<std::size_t>(top)].find("Text"), std::string::npos) << "no header on the page of row " << r;
        }
    }
}

// openpyxl reads the workbook; the script prints what the test compares.
const char* const kWorkbookScript = R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
print("sheets", wb.sheetnames)
s = wb["Summary"]
print("A1", s["A1"].value, s["A1"].font.b)
print("B2", type(s["B2"].value).__name__)
print("B6", s["B6"].value)
w = wb["Weather"]
print("W1", w.cell(1, 1).value, w.cell(1, 5).value, w.cell(2, 5).value, w.cell(2, 5).alignment.horizontal)
print("W3", type(w.cell(3, 1).value).__name__, w.cell(3, 1).number_format, w.cell(3, 2).value)
print("W3lat", type(w.cell(3, 3).value).__name__, w.cell(3, 3).number_format, round(w.cell(3, 3).value, 3))
print("W3gc", type(w.cell(3, 5).value).__name__, w.cell(3, 5).number_format)
print("W3time", w.cell(3, 10).number_format, "W3set", w.cell(3, 17).number_format)
print("W3drift", repr(w.cell(3, 16).value))
print("Wlast", w.max_row, w.cell(w.max_row, 1).value, type(w.cell(w.max_row, 3).value).__name__)
print("Wwidth", w.column_dimensions["A"].width > 0, w.column_dimensions["Y"].width)
v = wb["Vessel"]
print("V1", v.max_column, v.cell(1, 14).value, v.cell(2, 14).value, v.cell(2, 15).value)
print("V3", v.cell(3, 3).number_format, v.cell(3, 5).number_format, v.cell(3, 14).number_format, v.cell(3, 15).number_format)
print("active", wb.active.title)
)";

TEST_F(ReadBack, OpenpyxlReadsTheWorkbook)
{
    // The same /usr/bin/python3 that runs the script later is probed here, so the test is skipped
    // exactly when that interpreter lacks openpyxl.
    if (std::system("/usr/bin/python3 -c 'import openpyxl' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "/usr/bin/python3 with openpyxl (python3-openpyxl) is not installed: workbook not read back";
    test::SimulatedPassage sp("Newport to Bermuda.TR2", 3);
    ASSERT_EQ(sp.error, "");
    const fs::path xlsx = dir / "passage.xlsx";
    std::string error;
    ASSERT_TRUE(WritePassageWorkbook(sp.Inputs(), xlsx.string(), error)) << error;
    // The temporary ofstream is flushed and closed at the end of this statement, before Python
    // reads the script.
    std::ofstream(dir / "read.py") << kWorkbookScript;
    // The workbook's path arrives in the script as sys.argv[1].
    const auto r = RunCommand("/usr/bin/python3 '" + (dir / "read.py").string() + "' '" + xlsx.string() + "'");
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string& o = r.out;
    // Each expected string must match a print line of the script exactly. A trailing space, as in
    // "W3 int ##0 ", marks where the number format ends and the next printed value begins.
    for (const char* s : {"sheets ['Summary', 'Weather', 'Vessel']", "A1 Passage File Name: True", "B2 datetime", "B6 ON",
                          "W1 Leg GC Dist NM center", "W3 int ##0 ", "W3lat float ##0.000 ", "W3gc float ###0.0",
                          "W3time ###0.00000 W3set ###0", "Wlast 5 None float", "Wwidth True 13.0",
                          "V1 21 Beating (Apparent wind 0\u00B0 to 45\u00B0) Percentage Wind Speed (Knots)",
                          "V3 ###0.000 ####0.0 ####0.0 ####0.00", "active Summary"})
        EXPECT_NE(o.find(s), std::string::npos) << "no '" << s << "' in\n" << o;
}

TEST_F(ReadBack, WorkbookOfAPowerVesselWithoutCurrents)
{
    if (std::system("/usr/bin/python3 -c 'import openpyxl' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "/usr/bin/python3 with openpyxl is not installed";
    // A second sample passage, again cut to its first three records.
    test::SimulatedPassage sp("Bermuda to the Azores.TR2", 3);
    ASSERT_EQ(sp.error, "");
    ReportSettings s;
    // With currents off, the drift cells should read N/A. The Vessel sheet should have 13 columns,
    // against the 21 of the default-settings workbook in the test above.
    s.UseCurrents = false;
    s.Units.SpeedUnits = 1;
    const fs::path xlsx = dir / "power.xlsx";
    std::string error;
    ASSERT_TRUE(WritePassageWorkbook(sp.Inputs(s), xlsx.string(), error)) << error;
    std::ofstream(dir / "read.py") << "import sys, openpyxl\nwb = openpyxl.load_workbook(sys.argv[1])\n"
                                      "w, v = wb['Weather'], wb['Vessel']\n"
                                      "print('vcols', v.max_column, 'drift', w.cell(3, 16).value, w.cell(3, 17).value,"
                                      " 'units', w.cell(2, 16).value, w.cell(2, 20).value, w.cell(2, 12).value)\n";
    const auto r = RunCommand("/usr/bin/python3 '" + (dir / "read.py").string() + "' '" + xlsx.string() + "'");
    // The three unit cells printed all have to follow the speed-unit setting changed above.
    EXPECT_NE(r.out.find("vcols 13 drift N/A N/A units M/S M/S M/S"), std::string::npos) << r.out;
}

// With the cyclone climatology the Weather Conditions report gives each leg's risk and the
// workbook's Weather sheet a column of it, as openpyxl reads it.
TEST_F(ReadBack, CycloneRiskOfEachLeg)
{
    // The test depends on a built climatology file in the share folder and is skipped without it.
    if (!fs::exists(std::string(TSR2_SHARE_DIR) + "/Tropical Cyclones/climatology.bin"))
        GTEST_SKIP() << "no cyclone climatology built";
    const std::string passage = "'" + test::SamplePassagePath("Newport to Bermuda.TR2") + "'";
    // A settings file inside the scratch folder keeps the command from reading or changing the
    // user's settings.
    const std::string config = " --config '" + (dir / "settings.ini").string() + "'";
    // The full sample, not cut to three records, goes through the command-line program; "-" as the
    // output writes the report to standard output.
    auto r = test::RunTsr2("report weather " + passage + " - --month 9" + config);
    ASSERT_EQ(r.status, 0) << r.out;
    // Six legs, each with one risk line, give six matches.
    std::size_t rows = 0;
    for (std::size_t at = r.out.find("Percent Chance of a Tropical Cyclone:"); at != std::string::npos;
         at = r.out.find("Percent Chance of a Tropical Cyclone:", at + 1))
        ++rows;
    EXPECT_EQ(rows, 6u) << r.out;
    // The report half has already passed when this skips; only the workbook half needs openpyxl.
    if (std::system("/usr/bin/python3 -c 'import openpyxl' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "/usr/bin/python3 with openpyxl is not installed";
    r = test::RunTsr2("workbook " + passage + " '" + (dir / "w.xlsx").string() + "' --month 9" + config);
    ASSERT_EQ(r.status, 0) << r.out;
    // Column 24 holds the header in row 1, the unit in row 2 and the six legs' percentages in rows
    // 3 to 8.
    std::ofstream(dir / "read.py") << "import sys, openpyxl\nw = openpyxl.load_workbook(sys.argv[1])['Weather']\n"
                                      "print(w.cell(1, 24).value, '|', w.cell(2, 24).value, '|',"
                                      " all(0 <= w.cell(r, 24).value <= 100 for r in range(3, 9)))\n";
    r = RunCommand("/usr/bin/python3 '" + (dir / "read.py").string() + "' '" + (dir / "w.xlsx").string() + "'");
    EXPECT_NE(r.out.find("Chance of a Tropical Cyclone | Percent | True"), std::string::npos) << r.out;
}

TEST_F(ReadBack, CommandsWriteEveryForm)
{
    const std::string passage = "'" + test::SamplePassagePath("Newport to Bermuda.TR2") + "'";
    const std::string config = " --config '" + (dir / "settings.ini").string() + "'";
    // Each extension picks a format; more than 500 bytes shows the file has real content and is
    // not just created.
    for (const char* out : {"summary.pdf", "summary.htm", "summary.rtf", "summary.txt"}) {
        const auto r = test::RunTsr2("report passage-summary " + passage + " '" + (dir / out).string() + "'" + config);
        EXPECT_EQ(r.status, 0) << out << ": " << r.out;
        EXPECT_GT(fs::file_size(dir / out), 500u) << out;
    }
    auto r = test::RunTsr2("report weather " + passage + " '" + (dir / "paged.htm").string() + "' --format paged-html" + config);
    EXPECT_EQ(r.status, 0) << r.out;
    // The paged form writes page files beside the named one, named with _page1 and so on.
    EXPECT_TRUE(fs::exists(dir / "paged_page1.htm"));
    r = test::RunTsr2("report weather " + passage + " '" + (dir / "w.rtf").string() + "' --json" + config);
    EXPECT_EQ(r.status, 0) << r.out;
    // --json prints one summary line; the search pins the report name, title, format and page
    // count together.
    EXPECT_NE(r.out.find("\"report\": \"Weather Conditions\", \"title\": \"Weather Conditions Report\", \"format\": \"rtf\", \"pages\": 6"),
              std::string::npos) << r.out;
    r = test::RunTsr2("report vessel-profile " + passage + " -" + config);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("[header] Vessel Speed Profile"), std::string::npos) << r.out;
    // An out-of-range month is rejected with status 2, the same status as the unknown report and
    // unknown extension below.
    r = test::RunTsr2("report weather " + passage + " -" + config + " --month 13");
    EXPECT_EQ(r.status, 2) << r.out;
    r = test::RunTsr2("report tides " + passage + " x.pdf" + config);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("unknown report 'tides'"), std::string::npos) << r.out;
    r = test::RunTsr2("report weather " + passage + " x.doc" + config);
    EXPECT_EQ(r.status, 2) << r.out;
    // A passage that cannot be read gives status 1, and the message names the file.
    r = test::RunTsr2("report weather '" + (dir / "missing.tr2").string() + "' x.pdf" + config);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("missing.tr2"), std::string::npos) << r.out;

    r = test::RunTsr2("workbook " + passage + " '" + (dir / "w.xlsx").string() + "' --month 3" + config);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_GT(fs::file_size(dir / "w.xlsx"), 3000u);
    r = test::RunTsr2("workbook " + passage + " '" + (dir / "w.xlsx").string() + "' --json" + config);
    EXPECT_NE(r.out.find("\"sheets\": [\"Summary\", \"Weather\", \"Vessel\"], \"legs\": 6}"), std::string::npos) << r.out;
    // The folder does not exist, so saving fails with status 1 and a message.
    r = test::RunTsr2("workbook " + passage + " '" + (dir / "nofolder" / "w.xlsx").string() + "'" + config);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("could not be saved"), std::string::npos) << r.out;
    EXPECT_EQ(test::RunTsr2("workbook --help").status, 0);
    EXPECT_EQ(test::RunTsr2("report --help").status, 0);
}

}  // namespace
}  // namespace tsr2
