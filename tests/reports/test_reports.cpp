// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The report document model, the six report builders against small golden texts,
// the leg cutting and the unit texts, and the writers' own forms.
#include "climate/DepartureSweep.h"
#include "climate/InstantReport.h"
#include "climate/PointOfSail.h"
#include "passage/PassageFile.h"
#include "passage/UserPrompts.h"
#include "passage/VesselProfile.h"
#include "reports/LegFigures.h"
#include "reports/ReportBuilders.h"
#include "reports/ReportDocument.h"
#include "reports/ReportLayout.h"
#include "reports/ReportWriters.h"
#include "tests/reports/ReportFixtures.h"
#include "tests/support/RunTsr2.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace tsr2 {
namespace {

namespace fs = std::filesystem;

// --- table descriptions ---

struct FormatCase {
    const char* format;
    std::vector<TableColumn> columns;  // empty: must be refused
};

TEST(TableDescription, FormatStrings)
{
    using A = ColumnAlign;
    // Each case is a format text and the columns it must give. An empty column list marks a text
    // the parser must refuse.
    const FormatCase cases[] = {
        {"<1500|^2500|^2500;", {{A::Left, 1500}, {A::Centre, 2500}, {A::Centre, 2500}}},
        {"<4500|^2500;", {{A::Left, 4500}, {A::Centre, 2500}}},
        {"^2500|^2500|^2500|^2500;", {{A::Centre, 2500}, {A::Centre, 2500}, {A::Centre, 2500}, {A::Centre, 2500}}},
        {"<1000", {{A::Left, 1000}}},          // the closing ";" left out
        {">800|1200;", {{A::Right, 800}, {A::Left, 1200}}},  // right sign; no sign is left
        {"", {}},
        {";", {}},
        {"<|^2500;", {}},                      // no width
        {"<1500||^2500;", {}},                 // empty entry
        {"<15x0;", {}},                        // not a number
        {"<0;", {}},                           // zero width
        {"<-5;", {}},                          // negative
        {"*1500;", {}},                        // unknown sign
        {"<1500|^2500;;", {}},                 // a second ";" is an empty entry
    };
    for (const auto& c : cases) {
        std::string error;
        // The result is tested as a bool and read with `*`. On refusal, the reason is written
        // through the error pointer.
        const auto got = ParseTableFormat(c.format, &error);
        // Refusal must both give no result and fill the error, so a caller always has a message to
        // show.
        if (c.columns.empty()) {
            EXPECT_FALSE(got) << c.format;
            EXPECT_FALSE(error.empty()) << c.format;
        } else {
            // ASSERT rather than EXPECT, so a failed parse never reaches the `*got` on the next
            // line; the parser's own error is printed with it.
            ASSERT_TRUE(got) << c.format << ": " << error;
            EXPECT_EQ(*got, c.columns) << c.format;
        }
    }
}

TEST(TableDescription, BodiesAndRows)
{
    using Rows = std::vector<std::vector<std::string>>;
    // Rows split on ";" and cells on "|". The closing ";" of the last row may be left out. An
    // empty body has no rows, while "|;" is one row of two empty cells.
    const std::pair<const char*, Rows> cases[] = {
        {"Start|a|b;End|c|d;", {{"Start", "a", "b"}, {"End", "c", "d"}}},
        {"Start|a|b;End|c|d", {{"Start", "a", "b"}, {"End", "c", "d"}}},  // last row without ";"
        {"", {}},
        {"x;", {{"x"}}},
        {"|;", {{"", ""}}},
        {"a||c;", {{"a", "", "c"}}},
    };
    // Only the splitting is checked here; padding and width checks are done by AddTable below.
    for (const auto& [body, rows] : cases) EXPECT_EQ(SplitTableBody(body), rows) << body;

    ReportDocument doc;
    // The header text begins with "|", so its first cell is empty and the header has three cells,
    // one per column. The first body row has only two cells.
    doc.AddTable("<1500|^2500|^2500;", "|Latitude|Longitude", "Start|N1;End|N2|E2;");
    // The table just added is the last block. std::get throws if that block is not a table.
    const auto& t = std::get<ReportTable>(doc.Blocks().back());
    EXPECT_EQ(t.Header, (std::vector<std::string>{"", "Latitude", "Longitude"}));
    // The missing third cell of "Start|N1" comes back as an empty string, so every row has one
    // cell per column.
    EXPECT_EQ(t.Rows[0], (std::vector<std::string>{"Start", "N1", ""}));  // short rows filled
    // The width is the sum of the column widths: 1500 + 2500 + 2500 = 6500 twips.
    EXPECT_EQ(t.WidthTwips(), 6500);
    // AddTable throws where ParseTableFormat reports. A row with more cells than columns is
    // refused, and so is a format that cannot be parsed.
    EXPECT_THROW(doc.AddTable("<1500;", "a", "b|c;"), std::invalid_argument);  // wider than the format
    EXPECT_THROW(doc.AddTable("<x;", "a", ""), std::invalid_argument);
}

TEST(TableDescription, RunningTexts)
{
    // The text splits on "|" into left, centre and right. "%d" stays in the parsed text until a
    // page is known.
    const RunningText footer = RunningText::Parse("2026-01-15||Page %d");
    EXPECT_EQ(footer.Left, "2026-01-15");
    EXPECT_EQ(footer.Centre, "");
    EXPECT_EQ(footer.Right, "Page %d");
    // ForPage puts the page number in place of "%d": page 12 gives "Page 12".
    EXPECT_EQ(footer.ForPage(12).Right, "Page 12");
    const RunningText header = RunningText::Parse("|Passage Summary Report");
    EXPECT_EQ(header.Left, "");
    EXPECT_EQ(header.Centre, "Passage Summary Report");
    // One part with no "|" fills only Left.
    EXPECT_EQ(RunningText::Parse("only").Left, "only");
    // Only the first two "|" split. Everything after them, further "|" included, goes to Right.
    EXPECT_EQ(RunningText::Parse("a|b|c|d").Right, "c|d");
}

// --- goldens: each report kind on a short sample passage ---

struct GoldenCase {
    // Which builder is run on the sample.
    ReportKind kind;
    // A passage file name from the test samples.
    const char* sample;
    // A file name under tests/reports/golden in the source tree.
    const char* golden;
};

// Reads the whole file in binary so line endings compare byte for byte. A file that cannot be
// opened inserts nothing and gives an empty string, so the comparison fails instead of throwing.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ReportGoldens, EachKindMatchesItsText)
{
    const GoldenCase cases[] = {
        {ReportKind::PassageSummary, "Newport to Bermuda.TR2", "passage-summary.txt"},
        {ReportKind::WeatherConditions, "Newport to Bermuda.TR2", "weather.txt"},
        {ReportKind::VesselPerformance, "Bermuda to the Azores.TR2", "vessel-performance.txt"},
        {ReportKind::GreatCircleRoute, "Newport to Bermuda.TR2", "great-circle.txt"},
        {ReportKind::VesselSpeedProfile, "Bermuda to the Azores.TR2", "vessel-profile.txt"},
        {ReportKind::MapView, "Newport to Bermuda.TR2", "map.txt"},
    };
    // Only the presence of the variable counts, not its value.
    const bool update = std::getenv("TSR2_UPDATE_GOLDEN") != nullptr;
    for (const auto& c : cases) {
        // The fixture loads and simulates the sample; a load failure leaves `passage` empty and
        // says why in `error`.
        test::SimulatedPassage sp(c.sample, 3);
        ASSERT_TRUE(sp.passage) << sp.error;
        // A passage that loaded but left any message still fails here, so the goldens only ever
        // come from loads without one.
        ASSERT_EQ(sp.error, "") << c.sample;
        ReportInputs in = sp.Inputs();
        // The map picture size is fixed, so the map report's text is the same on every run.
        in.MapPicture.PixelWidth = 1600;
        in.MapPicture.PixelHeight = 1100;
        ReportDocument doc;
        BuildReport(c.kind, in, doc);
        const std::string text = ReportPlainText(doc);
        // The plain text has no pages: no page number, and never its placeholder.
        EXPECT_EQ(text.find("%d"), std::string::npos) << ReportMenuName(c.kind);
        const std::string path = std::string(TSR2_SOURCE_DIR) + "/tests/reports/golden/" + c.golden;
        // The temporary stream is written and closed at the end of this statement, before ReadText
        // below opens the same file. The comparison then passes against the rewritten text.
        if (update) std::ofstream(path, std::ios::binary) << text;
        EXPECT_EQ(text, ReadText(path)) << "report " << ReportMenuName(c.kind) << " differs from " << path
                                        << " (TSR2_UPDATE_GOLDEN=1 rewrites the goldens)";
    }
}

// The Passage Summary says what its times count: the elapsed time is the instant
// report's (departure to arrival, the three days at St Helena included), the time under
// way and the stops are given apart, and so are the arrival and each waypoint's.
TEST(PassageSummary, ElapsedTimeArrivalAndStops)
{
    // This sample has a stop at St Helena, so the elapsed time and the time under way differ.
    test::SimulatedPassage sp("Cape Town to St Helena to Salvador.TR2");
    ASSERT_EQ(sp.error, "");
    ReportDocument doc;
    BuildReport(ReportKind::PassageSummary, sp.Inputs(), doc);
    // The first cell of each General Information row maps to its second cell, so items can be
    // looked up by their label.
    std::map<std::string, std::string> general;
    const ReportTable* waypoints = nullptr;
    for (const ReportBlock& b : doc.Blocks()) {
        const auto* t = std::get_if<ReportTable>(&b);
        // Tables are told apart only by their first header cell.
        if (t && t->Header[0] == "General Information")
            for (const auto& row : t->Rows) general[row[0]] = row[1];
        if (t && t->Header[0] == "Waypoint #") waypoints = t;
    }
    // The totals are computed straight from the simulated points, apart from the report, so the
    // summary is checked against the instant report's own text.
    const auto totals = ComputeInstantReportTotals(sp.sim->Points(), sp.passage->Profile.FuelRate, true);
    const std::string instant = FormatInstantReportItem(IR_ElapsedTime, totals, {}, true).Value;
    EXPECT_EQ(general["Elapsed Time to Complete Passage:"], instant);
    // 22.3 days under way plus 3.0 days at stops make up the elapsed time checked above.
    EXPECT_EQ(general["Time Under Way (stops left out):"], "22.3 Days");
    EXPECT_EQ(general["Time at Stops (delays and waits):"], "3.0 Days");
    // The expected arrival is the Arrival of the point at Count() - 2 of the simulation.
    const std::string arrival = DateTimeText(sp.sim->Points()[sp.sim->Count() - 2].Arrival);
    EXPECT_EQ(general["Arrival:"], arrival);
    ASSERT_TRUE(waypoints);
    // One row per waypoint, 14 in this sample; the first row is the departure and the last the
    // arrival.
    ASSERT_EQ(waypoints->Rows.size(), 14u);
    EXPECT_EQ(waypoints->Header[3], "Arrival");
    EXPECT_EQ(waypoints->Rows[0][3], "departs 2025-01-15 10:00");
    // Only the stop's row gives a leaving time after its arrival; the row after it does not.
    EXPECT_NE(waypoints->Rows[7][3].find(", leaves "), std::string::npos) << waypoints->Rows[7][3];  // James Bay
    EXPECT_EQ(waypoints->Rows[8][3].find(", leaves "), std::string::npos);
    EXPECT_EQ(waypoints->Rows[13][3], arrival);
}

// One point-of-sail rule everywhere: the time spent beating (and on every other point of
// sail) is the same in the reports' and the workbook's angle bins, the departure
// planner and `tsr2 simulate`, on a passage that sails every way through the trade
// winds, the wind 45 to 67.5 degrees off the bow included (where two rules differed).
TEST(PointsOfSail, EveryConsumerCountsTheSameTime)
{
    // The edges: below 45 is beating, 45 and up is close reaching, 112.5 and up broad reaching,
    // 157.5 and up running. Each edge belongs to the bin above it.
    EXPECT_EQ(PointOfSailFor(44.99), PointOfSail::Beating);
    EXPECT_EQ(PointOfSailFor(45), PointOfSail::CloseReaching);
    EXPECT_EQ(PointOfSailFor(67.5), PointOfSail::CloseReaching);
    EXPECT_EQ(PointOfSailFor(112.5), PointOfSail::BroadReaching);
    EXPECT_EQ(PointOfSailFor(157.5), PointOfSail::Running);

    const std::string share = std::string(TSR2_SHARE_DIR) + "/";
    std::string error;
    RecordingPrompts prompts;
    // The sample is read only as a sail vessel and a template waypoint; its route is replaced
    // below.
    auto passage = ReadPassageFile(test::SamplePassagePath("Canaries to St Lucia.TR2"), error, &prompts, share, 0);
    ASSERT_TRUE(passage) << error;
    ASSERT_EQ(passage->Profile.VesselType, VT_Sail);
    // A copy of the first waypoint is the template, so every new waypoint keeps its other fields.
    PassagePoint start = passage->Waypoints.front();
    passage->Waypoints.clear();
    // Six positions in the trade winds. Their courses point the boat every way relative to the
    // wind.
    for (auto [lat, lon] : {std::pair{15.0, -50.0}, {12.0, -40.0}, {20.0, -37.0}, {24.0, -45.0}, {20.5, -56.0}, {14.0, -52.0}}) {
        start.Lat = lat;
        start.Lon = lon;
        passage->Waypoints.push_back(start);
        // Cleared after the first push, so only the first waypoint keeps a date type and notes.
        start.DateType = DT_None;  // the departure stays on the first
        start.Notes.clear();
    }
    // The numbering and count are brought in step with the rebuilt list before the file is
    // written.
    RenumberWaypoints(*passage);
    passage->SyncCount();
    // The process id keeps concurrent test runs from writing the same file.
    const fs::path file = fs::temp_directory_path() / ("tsr2-points-of-sail-" + std::to_string(::getpid()) + ".tr2");
    // The file is written so that the `tsr2 simulate` run below reads the same passage as the
    // in-process simulation.
    ASSERT_TRUE(WriteTR2File(file.string(), *passage, error)) << error;

    PilotChartReader reader(share + "Pilot Chart Data/");
    ReaderCellSource source(reader);
    PassageSimulator sim(source);
    SimulationSettings settings;
    // An empty returned string means the simulation succeeded.
    ASSERT_EQ(sim.SimulatePassage(*passage, settings), "");
    const auto points = sim.Points();
    // Time per point of sail, in days, summed over every leg CutLegs makes. The bin index follows
    // the PointOfSail order, so bins[0] is beating.
    std::array<double, PointOfSailCount> bins{};
    for (const LegFigures& g : CutLegs(points, passage->Profile.FuelRate))
        for (std::size_t b = 0; b < bins.size(); ++b) bins[b] += g.WindBins[b].Time;
    double between = 0;
    // The last point is skipped; the loop stops before it.
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        if (points[i].RelativeWindAngle >= 45 && points[i].RelativeWindAngle < 67.5) between += points[i].SegmentTime;
    // Both guards make sure the comparisons below are not trivially true on zero time.
    EXPECT_GT(between, 0.5) << "the passage must sail with the wind 45 to 67.5 degrees off the bow for this to tell";
    EXPECT_GT(bins[0], 0.5) << "and it must beat";

    // The planner gives hours and the bins give days, hence the factor of 24.
    EXPECT_NEAR(DepartureFigures(sim, *passage, settings.UseCurrents).BeatingHours, bins[0] * 24, 1e-6);

    // `--config /dev/null` keeps any user configuration out of the command's settings.
    const auto r = test::RunTsr2("simulate '" + file.string() + "' --legs --json --month 1 --config /dev/null");
    // Removed before the ASSERT below, so a failed status does not leave the file behind.
    fs::remove(file);
    ASSERT_EQ(r.status, 0) << r.out;
    for (std::size_t b = 0; b < bins.size(); ++b) {
        const std::string name = PointOfSailName(static_cast<PointOfSail>(b));
        const std::string key = "\"" + name + "\": ";
        double sum = 0;
        // Every occurrence of the quoted name is a per-leg value. The search resumes one character
        // past the last hit to find the next.
        for (auto at = r.out.find(key); at != std::string::npos; at = r.out.find(key, at + 1))
            sum += std::stod(r.out.substr(at + key.size()));
        // The looser tolerance allows for the values having been printed as text.
        EXPECT_NEAR(sum, bins[b], 1e-3) << name << "\n" << r.out;
    }
}

// --- hand-made point lists: legs and unit texts ---

// Paragraphs as they are, table rows as their cells joined by " | ".
std::string Flatten(const ReportDocument& doc)
{
    std::string out;
    for (const ReportBlock& b : doc.Blocks()) {
        if (const auto* p = std::get_if<ReportParagraph>(&b)) out += p->Text + "\n";
        if (const auto* t = std::get_if<ReportTable>(&b)) {
            for (const auto& row : t->Rows) {
                // The separator goes before every cell but the first.
                for (std::size_t k = 0; k < row.size(); ++k) out += (k ? " | " : "") + row[k];
                out += "\n";
            }
        }
    }
    return out;
}

// Every point carries the same weather, so any average over points comes out as these values.
SimulationPoint Point(double lat, double lon, std::uint8_t kind, std::int16_t dateType = DT_None)
{
    SimulationPoint p;
    p.Lat = lat;
    p.Lon = lon;
    p.Kind = kind;
    p.DateType = dateType;
    // 60 NM over 0.5 days (12 hours) is 5 knots.
    p.RhumbDistance = 60;
    p.SegmentTime = 0.5;   // 12 hours: 5 knots
    p.WindSpeed = 10;
    p.WindDirection = 45;
    // 30 degrees off the bow, which is beating.
    p.RelativeWindAngle = 30;
    p.CurrentDrift = 1;
    p.CurrentSet = 90;
    p.RelativeCurrentAngle = 100;
    p.Pressure = 1015;
    p.WaveHeight = 6;
    p.SeaTemperature = 77;
    p.AirTemperature = 68;
    p.Calms = 3;
    p.Gales = 1;
    p.Left = EncodeDate(2025, 11, 20);
    return p;
}

// Waypoint 1, a step point, an actual noon position, waypoint 2 (one degree apart on the equator).
struct HandPassage {
    // The report inputs point at this member, so a HandPassage must outlive the inputs made from
    // it.
    PassageData passage;
    std::vector<SimulationPoint> points;
    HandPassage(std::int16_t vesselType = VT_Sail)
    {
        // Defaults first, then only the fields the tests depend on are set.
        SetDefaultVesselProfile(passage.Profile);
        passage.Profile.VesselType = vesselType;
        passage.Profile.FuelRate = 2;
        passage.FileName = "hand.tr2";
        // Three waypoints, the middle one an actual noon position; the notes tell them apart.
        for (std::int16_t dt : {DT_None, DT_ActualNoon, DT_None}) {
            PassagePoint w;
            w.DateType = dt;
            w.Notes = dt == DT_ActualNoon ? "noon" : "wp";
            passage.Waypoints.push_back(w);
        }
        RenumberWaypoints(passage);
        passage.SyncCount();
        // Every point keeps a RhumbDistance of 60 whatever its real spacing, so distances below
        // come from these fields, not from the positions.
        points = {Point(0, 0, PK_Passage), Point(0, 0.5, PK_GreatCircle), Point(0, 1, PK_Passage, DT_ActualNoon),
                  Point(0, 2, PK_Passage)};
        // The last point starts no segment, so the passage takes three segments of 0.5 days.
        points[3].SegmentTime = 0;
    }
    ReportInputs Inputs(const ReportSettings& s) const
    {
        ReportInputs in;
        in.Passage = &passage;
        in.Points = points;
        in.Settings = s;
        // A fixed date keeps any date-bearing text the same from run to run.
        in.Today = EncodeDate(2026, 1, 15);
        return in;
    }
};

TEST(ReportLegs, NoonPositionsEndLegsExceptOnTheGreatCircleRoute)
{
    HandPassage h;
    // By default a noon position ends a leg, so leg 1 runs from point 0 to point 2 and leg 2 from
    // point 2 to point 3.
    const auto weatherLegs = CutLegs(h.points, 2);
    ASSERT_EQ(weatherLegs.size(), 2u);
    EXPECT_EQ(weatherLegs[0].End, 2u);
    // One degree on the equator is 60 NM great circle. The travelled distance is the RhumbDistance
    // of points 0 and 1, 60 + 60 = 120 NM. 120 NM in 24 hours is 5 knots.
    EXPECT_NEAR(weatherLegs[0].GreatCircleDistance, 60, 1e-9);
    EXPECT_NEAR(weatherLegs[0].DistanceTravelled, 120, 1e-9);
    EXPECT_NEAR(weatherLegs[0].AverageBoatSpeed, 5, 1e-9);
    // With only waypoints ending legs, the noon position falls inside a single leg ending at point
    // 3.
    const auto gcLegs = CutLegs(h.points, 2, LegEnds::WaypointsOnly);
    ASSERT_EQ(gcLegs.size(), 1u);
    EXPECT_EQ(gcLegs[0].End, 3u);

    ReportDocument doc;
    BuildReport(ReportKind::WeatherConditions, h.Inputs({}), doc);
    const std::string weather = ReportPlainText(doc);
    EXPECT_NE(weather.find("# Leg 2"), std::string::npos);
    BuildReport(ReportKind::GreatCircleRoute, h.Inputs({}), doc);
    const std::string gc = Flatten(doc);
    EXPECT_EQ(gc.find("# Leg 2"), std::string::npos);
    // The step list: the step point and the end, not the noon position.
    EXPECT_NE(gc.find("30.0 NM | 090° | N0° 0.00' | E0° 30.00'"), std::string::npos) << gc;
    // The noon position at one degree east is not listed as a step.
    EXPECT_EQ(gc.find("E1° 0.00'"), std::string::npos) << gc;
    EXPECT_NE(gc.find("E2° 0.00'"), std::string::npos);
}

TEST(ReportLegs, AngleBinsAndTheirEdges)
{
    // Wind bins take their lower edge: 45 opens bin 1, 112.5 bin 2 and 157.5 bin 3.
    const std::pair<double, int> wind[] = {{0, 0}, {44.9, 0}, {45, 1}, {112.4, 1}, {112.5, 2}, {157.4, 2}, {157.5, 3}, {180, 3}};
    for (auto [a, b] : wind) EXPECT_EQ(WindAngleBin(a), b) << a;
    // Current bins take their upper edge instead: 45 stays in bin 0 and 45.1 moves to bin 1.
    const std::pair<double, int> current[] = {{0, 0}, {45, 0}, {45.1, 1}, {90, 1}, {90.1, 2}, {135, 2}, {135.1, 3}, {180, 3}};
    for (auto [a, b] : current) EXPECT_EQ(CurrentAngleBin(a), b) << a;
    AngleBins none{};
    // With zero total time the percentage is 0, not a division by zero.
    EXPECT_EQ(BinPercent(none, 0), 0);  // no time: no division
}

struct UnitCase {
    const char* what;
    ReportKind kind;
    std::int16_t vesselType;
    // One setting changed from the defaults, so each case shows a single unit's text.
    ReportSettings settings;
    // Every text here must appear in the flattened report; every text in `absent` must not.
    std::vector<const char*> present;
    std::vector<const char*> absent;
};

TEST(ReportTexts, UnitsAndSettings)
{
    ReportSettings km;
    km.Units.DistanceUnits = 1;
    ReportSettings hpa;
    hpa.Units.PressureUnits = 1;
    ReportSettings fiveDegree;
    fiveDegree.DataResolution = 5;
    ReportSettings metres;
    metres.Units.WaveHeightUnits = 1;
    ReportSettings ms;
    ms.Units.SpeedUnits = 1;
    ReportSettings celsius;
    celsius.Units.TemperatureUnits = 1;
    ReportSettings noCurrents;
    noCurrents.UseCurrents = false;
    // Worked numbers: 60 NM is 111.1 km, and 120 NM is 222.2 km. A 30 NM step is 55.6 km. 6 feet
    // of wave is 1.8 metres. 77 and 68 °F are 25 and 20 °C. 10 knots is 5.1 m/s and 1 knot is 0.5
    // m/s.
    const UnitCase cases[] = {
        {"kilometres in the summary", ReportKind::PassageSummary, VT_Sail, km, {"Calculated Great Circle Distance: | 222.2 KM"}, {"NM"}},
        {"kilometres in a leg report", ReportKind::WeatherConditions, VT_Sail, km, {"Calculated Great Circle Distance: | 111.1 km @ 90.0°", "Beating: | 222.2 km"}, {"NM"}},
        {"kilometres on the great circle", ReportKind::GreatCircleRoute, VT_Sail, km, {"55.6 KM | 090°"}, {"NM"}},
        {"hectopascals", ReportKind::WeatherConditions, VT_Sail, hpa, {"Pressure: | 1015.0 hPa"}, {"Mb"}},
        {"millibars", ReportKind::WeatherConditions, VT_Sail, {}, {"Pressure: | 1015.0 Mb"}, {"hPa"}},
        {"metres of wave", ReportKind::WeatherConditions, VT_Sail, metres, {"Wave Height: | 1.8 Meters"}, {"Feet"}},
        {"celsius", ReportKind::WeatherConditions, VT_Sail, celsius, {"Sea Temperature: | 25.0 \u00B0C\n", "Air Temperature: | 20.0 \u00B0C\n"}, {" F\n", "\u00B0F"}},
        {"fahrenheit", ReportKind::WeatherConditions, VT_Sail, {}, {"Sea Temperature: | 77.0 \u00B0F\n", "Air Temperature: | 68.0 \u00B0F\n"}, {" C\n", "\u00B0C"}},
        {"metres per second", ReportKind::WeatherConditions, VT_Sail, ms, {"Wind Speed: | 5.1 m/s", "Drift: | 0.5 m/s", "Minimum Speed Set: 0.51 m/s"}, {"Knots"}},
        {"currents", ReportKind::WeatherConditions, VT_Sail, {}, {"Drift: | 1.0 Knots", "North: | 090 Degrees"}, {"N/A"}},
        {"5-degree data", ReportKind::WeatherConditions, VT_Sail, fiveDegree, {"Average Current Drift: | N/A", "Average Current Set from TRUE North: | N/A"}, {}},
        {"sail summary: wind table only", ReportKind::PassageSummary, VT_Sail, {}, {"Apparent Wind Angle Information:", "100% at 10.0 Knots", "0% at 0 Knots"}, {"Apparent Current"}},
        {"power summary: current table", ReportKind::PassageSummary, VT_Power, {}, {"Apparent Current Angle Information:", "100% at 1.0 Knots"}, {"Apparent Wind"}},
        {"power summary without currents", ReportKind::PassageSummary, VT_Power, noCurrents, {"N/A - Current effects were turned off"}, {"100% at"}},
        {"power performance", ReportKind::VesselPerformance, VT_Power, {}, {"Apparent current 90° to 135° | 100 | 1.0 Knots"}, {"Apparent wind"}},
        {"sail performance", ReportKind::VesselPerformance, VT_Sail, {}, {"Beating (Apparent wind 0° to 45°)", "0 Knots"}, {"Apparent current"}},
        {"power profile in metres", ReportKind::VesselSpeedProfile, VT_Power, metres, {" Meters", "Vessel Type:  | Power"}, {"Feet"}},
        {"sail profile", ReportKind::VesselSpeedProfile, VT_Sail, {}, {"Displacement Type: ", "12 | "}, {"Power"}},
    };
    for (const auto& c : cases) {
        // A fresh passage per case, with the vessel type the case names.
        HandPassage h(c.vesselType);
        ReportDocument doc;
        BuildReport(c.kind, h.Inputs(c.settings), doc);
        const std::string text = Flatten(doc);
        for (const char* s : c.present) EXPECT_NE(text.find(s), std::string::npos) << c.what << ": no '" << s << "' in\n" << text;
        for (const char* s : c.absent) EXPECT_EQ(text.find(s), std::string::npos) << c.what << ": '" << s << "' in\n" << text;
    }
}

TEST(ReportTexts, UserTextsCannotBreakTables)
{
    HandPassage h;
    h.passage.Profile.VesselName = "Wind|Song; II";
    ReportDocument doc;
    BuildReport(ReportKind::VesselSpeedProfile, h.Inputs({}), doc);
    // Block 2 is the profile table, its first row the vessel name.
    const auto& t = std::get<ReportTable>(doc.Blocks()[2]);
    // The "|" and ";" in the name stay inside one cell. The row count stays 5, so the name neither
    // splits a cell nor starts a row.
    EXPECT_EQ(t.Rows[0][1], "Wind|Song; II");
    EXPECT_EQ(t.Rows.size(), 5u);
}

TEST(ReportTexts, NotesFromTheFileAreShownInUtf8)
{
    HandPassage h;
    h.passage.Waypoints[0].Notes = "Caf\xE9 du Port";  // Windows-1252, as stored in the file
    // The same notes are set on the simulated point as on the waypoint, so the check holds
    // whichever one a builder reads.
    h.points[0].Notes = h.passage.Waypoints[0].Notes;
    for (ReportKind k : {ReportKind::WeatherConditions, ReportKind::GreatCircleRoute}) {
        ReportDocument doc;
        BuildReport(k, h.Inputs({}), doc);
        // Byte E9 must come out as U+00E9 in the report text.
        EXPECT_NE(Flatten(doc).find("Waypoint 1 :Caf\u00E9 du Port"), std::string::npos) << ReportMenuName(k);
    }
}

TEST(ReportTexts, EmptyPointListGivesHeaderAndFooterOnly)
{
    HandPassage h;
    h.points.clear();
    ReportDocument doc;
    for (ReportKind k : {ReportKind::WeatherConditions, ReportKind::VesselPerformance, ReportKind::GreatCircleRoute}) {
        BuildReport(k, h.Inputs({}), doc);
        // With no points the builders add no blocks, but the running header is still set.
        EXPECT_TRUE(doc.Blocks().empty()) << ReportMenuName(k);
        EXPECT_FALSE(doc.Header().Empty());
    }
}

// --- writers ---

TEST(ReportWriters, RtfEscapesAndBalances)
{
    ReportDocument doc;
    doc.Begin("T");
    doc.SetHeader("|Head {x}");
    doc.SetFooter("2026||Page %d");
    // A backslash, braces, two characters outside ASCII and one outside the 16-bit range.
    doc.Paragraph("back\\slash {brace} 45\u00B0 caf\u00E9 \U0001F6A2");
    doc.AddTable("<1500|^2500;", "a|b", "c|d;");
    doc.NewPage();
    doc.Paragraph("two");
    const std::string rtf = ReportRtf(doc);
    EXPECT_NE(rtf.find("back\\\\slash \\{brace\\} 45\\u176?"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("caf\\u233?"), std::string::npos);
    // U+1F6A2 is the surrogates D83D and DEA2, which as signed 16-bit numbers are -10179 and
    // -8542.
    EXPECT_NE(rtf.find("\\u-10179?\\u-8542?"), std::string::npos) << rtf;  // a surrogate pair
    // The "%d" of the footer becomes a PAGE field, so the word processor numbers the pages.
    EXPECT_NE(rtf.find("{\\field{\\*\\fldinst PAGE}"), std::string::npos);
    // Cell edges are cumulative from the left: 1500, then 1500 + 2500 = 4000.
    EXPECT_NE(rtf.find("\\cellx1500"), std::string::npos);
    EXPECT_NE(rtf.find("\\cellx4000"), std::string::npos);
    EXPECT_NE(rtf.find("\\pagebb"), std::string::npos);
    int depth = 0;
    for (std::size_t i = 0; i < rtf.size(); ++i) {
        // The character after a backslash is skipped, so escaped braces do not count toward the
        // depth.
        if (rtf[i] == '\\') { ++i; continue; }
        depth += rtf[i] == '{' ? 1 : rtf[i] == '}' ? -1 : 0;
        // The depth must never drop below zero at any point, not just balance at the end.
        ASSERT_GE(depth, 0);
    }
    EXPECT_EQ(depth, 0);
}

TEST(ReportWriters, PagesFollowTheBreaksAndTheLayout)
{
    test::EnsureGuiApplication();
    ReportDocument doc;
    doc.Begin("Pages");
    doc.SetFooter("||Page %d");
    doc.Paragraph("first & <one>");
    doc.NewPage();
    doc.Paragraph("second");
    // The 80 lines overflow the second page, so the layout needs a third.
    for (int i = 0; i < 80; ++i) doc.Paragraph("line " + std::to_string(i));  // runs over a page
    const ReportLayout layout(doc);
    EXPECT_EQ(layout.PageCount(), 3);
    // BlockPages gives each block's zero-based page. The page break counts as a block, so "second"
    // is block 2 and on page 1.
    EXPECT_EQ(layout.BlockPages()[0], 0);
    EXPECT_EQ(layout.BlockPages()[2], 1);
    EXPECT_EQ(layout.BlockPages().back(), 2);
    const std::string html = ReportHtml(doc, true);
    // HTML escapes &, < and >.
    EXPECT_NE(html.find("first &amp; &lt;one&gt;"), std::string::npos);
    EXPECT_NE(html.find("Page 3"), std::string::npos);
    EXPECT_NE(html.find("id=\"page2\""), std::string::npos);

    const fs::path dir = fs::temp_directory_path() / ("tsr2-report-pages-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string error;
    const std::string index = (dir / "report.htm").string();
    // The paged form writes the index at the given path plus one file per page beside it.
    ASSERT_TRUE(SaveReport(doc, ReportFormat::PagedDhtml, index, error)) << error;
    const std::string indexText = ReadText(index);
    for (int p = 1; p <= 3; ++p) {
        const std::string page = PagedFileName(index, p);
        EXPECT_TRUE(fs::exists(page)) << page;
        EXPECT_NE(indexText.find("href=\"report_page" + std::to_string(p) + ".htm\""), std::string::npos);
    }
    // Page 2 links forward to page 3.
    EXPECT_NE(ReadText(PagedFileName(index, 2)).find("href=\"report_page3.htm\">Next"), std::string::npos);
    // No file past the last page.
    EXPECT_EQ(fs::exists(PagedFileName(index, 4)), false);
    fs::remove_all(dir);
}

// A report written while it is built, part by part as the command writes it, comes
// out the same as the whole report saved at once.
TEST(ReportWriters, StreamedPartsWriteTheSameFiles)
{
    test::EnsureGuiApplication();
    test::SimulatedPassage sp("Newport to Bermuda.TR2");
    ASSERT_EQ(sp.error, "");
    const fs::path dir = fs::temp_directory_path() / ("tsr2-report-stream-" + std::to_string(::getpid()));
    fs::create_directories(dir / "whole");
    fs::create_directories(dir / "streamed");
    for (ReportFormat f : {ReportFormat::Text, ReportFormat::Rtf, ReportFormat::Html, ReportFormat::Dhtml, ReportFormat::PagedDhtml}) {
        SCOPED_TRACE(ReportFormatName(f));
        ReportDocument whole;
        BuildReport(ReportKind::WeatherConditions, sp.Inputs(), whole);
        std::string error;
        // The same name serves every format and is overwritten on each loop; the paged pages'
        // names come from it.
        const std::string a = (dir / "whole" / "r.htm").string(), b = (dir / "streamed" / "r.htm").string();
        ASSERT_TRUE(SaveReport(whole, f, a, error)) << error;

        ReportSaver saver(f, b);
        ReportDocument doc;
        int parts = 0;
        // Each part is handed to the saver as soon as the builder finishes it.
        doc.StreamParts([&](const ReportDocument& part) {
            ++parts;
            EXPECT_TRUE(saver.Part(part)) << saver.Error();
        });
        BuildReport(ReportKind::WeatherConditions, sp.Inputs(), doc);
        // Finish takes the document so the saver can write whatever follows the last part.
        ASSERT_TRUE(saver.Finish(doc)) << saver.Error();
        EXPECT_EQ(parts, 6);  // one part a leg
        EXPECT_TRUE(doc.Blocks().empty()) << "a streamed document keeps no part";
        EXPECT_EQ(ReadText(b), ReadText(a));
        // Only the paged form has page files; all six are compared.
        for (int p = 1; f == ReportFormat::PagedDhtml && p <= 6; ++p) {
            EXPECT_EQ(ReadText(PagedFileName(b, p)), ReadText(PagedFileName(a, p))) << p;
        }
    }
    fs::remove_all(dir);
}

TEST(ReportWriters, FailedSaveNamesTheFileAndKeepsTheOldOne)
{
    ReportDocument doc;
    doc.Begin("x");
    doc.Paragraph("new");
    std::string error;
    const std::string missing = "/nonexistent-folder-tsr2/report.rtf";
    // The folder does not exist, so the save fails and its error must contain the path.
    EXPECT_FALSE(SaveReport(doc, ReportFormat::Rtf, missing, error));
    EXPECT_NE(error.find(missing), std::string::npos);

    // A directory in the way of the temporary file's rename: the old file stays.
    const fs::path dir = fs::temp_directory_path() / ("tsr2-report-keep-" + std::to_string(::getpid()));
    // The report path is a directory with a child, so the save cannot replace it.
    fs::create_directories(dir / "report.txt" / "child");
    error.clear();
    EXPECT_FALSE(SaveReport(doc, ReportFormat::Text, (dir / "report.txt").string(), error));
    EXPECT_TRUE(fs::exists(dir / "report.txt" / "child"));
    // Every entry must be report.txt itself; a leftover temporary file would show up under another
    // name.
    for (const auto& e : fs::directory_iterator(dir)) EXPECT_EQ(e.path().filename(), "report.txt");  // no leftovers
    fs::remove_all(dir);
}

TEST(ReportKinds, NamesBothWays)
{
    for (ReportKind k : {ReportKind::PassageSummary, ReportKind::GreatCircleRoute, ReportKind::WeatherConditions,
                         ReportKind::VesselPerformance, ReportKind::VesselSpeedProfile, ReportKind::MapView}) {
        // Each kind's menu and command names map back to the same kind.
        EXPECT_EQ(ReportKindFromMenuName(ReportMenuName(k)), k);
        EXPECT_EQ(ReportKindFromCommandName(ReportCommandName(k)), k);
    }
    // An unknown name gives no kind.
    EXPECT_FALSE(ReportKindFromMenuName("Excel Based Data"));
    // The extension decides the format, matched regardless of case; an unknown extension gives
    // none.
    EXPECT_EQ(ReportFormatFromPath("/a/b.HTML"), ReportFormat::Html);
    EXPECT_EQ(ReportFormatFromPath("x.pdf"), ReportFormat::Pdf);
    EXPECT_FALSE(ReportFormatFromPath("x.doc"));
    EXPECT_EQ(ReportFormatFromName("paged-dhtml"), ReportFormat::PagedDhtml);
}

}  // namespace
}  // namespace tsr2
