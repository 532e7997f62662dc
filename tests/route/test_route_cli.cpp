// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// tsr2 route as a script runs it: the JSON it promises, the passage it writes (checked
// by tsr2 check-land and sailed again by tsr2 simulate), the isochrones opened by GDAL,
// a passage routed with its own waypoints kept, the failures and their exit codes, and
// tsr2 departures --route.
#include "tests/support/RunTsr2.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>

namespace tsr2 {
namespace {

using test::RunCommand;
using test::RunTsr2;

// Share directory fixed at build time by the TSR2_SHARE_DIR macro; the trailing slash lets the
// helpers below append a subdirectory and file name directly.
const std::string kShare = std::string(TSR2_SHARE_DIR) + "/";

// Wraps an argument in double quotes so a path with spaces, such as the sample passage names,
// reaches tsr2 as one argument; quotes inside the string are not escaped.
std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

QJsonObject Json(const std::string& text)
{
    // A parse failure records a non-fatal expectation that prints the whole text, then returns an
    // empty object, so later lookups give defaults (0, false, empty arrays) instead of crashing.
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    return doc.object();
}

// Gives each test its own scratch directory, plus a vessel profile taken from a sample passage
// that the route commands load with --profile.
class RouteCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::random_device rd;
        // Two random_device draws are joined into the directory name so that test runs going on at
        // the same time are unlikely to share a directory.
        dir_ = std::filesystem::temp_directory_path() / ("tsr2-route-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(dir_);
        // The vessel profile of a sample passage, in a file of its own.
        const auto save = RunTsr2("passage convert " + Quoted(Sample("Canaries to St Lucia")) + " " +
                                  Quoted(Path("copy.TR2")) + " --save-profile " + Quoted(Path("Sloop.VP")));
        // A fatal failure here stops the test body from running, so no test sails without
        // Sloop.VP.
        ASSERT_EQ(save.status, 0) << save.out;
    }
    void TearDown() override
    {
        // The error_code overload keeps a failed cleanup from throwing during teardown.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    static std::string Sample(const std::string& name) { return kShare + "Sample Passages/" + name + ".TR2"; }

    std::filesystem::path dir_;
};

TEST_F(RouteCommand, WritesARouteThatTheOtherCommandsAgreeWith)
{
    // The start is given as decimal degrees and the destination as degrees, minutes and
    // hemisphere, so both coordinate forms are parsed in one run.
    const auto run = RunTsr2("route --from 28.12,-15.36 --to \"14 04.8 N, 60 59.1 W\" --profile " + Quoted(Path("Sloop.VP")) +
                             " --depart 2027-11-23T13:00 --json --out " + Quoted(Path("routed.TR2")) + " --isochrones " +
                             Quoted(Path("days.geojson")));
    ASSERT_EQ(run.status, 0) << run.out;
    const QJsonObject j = Json(run.out);
    for (const char* key : {"elapsedDays", "distanceNM", "greatCircleElapsedDays", "waypoints", "resolutionNM", "search", "report"})
        EXPECT_TRUE(j.contains(key)) << key;
    const double days = j["elapsedDays"].toDouble();
    // A lower bound that only an ocean crossing of this length can meet.
    EXPECT_GT(days, 10);
    // The great circle from Las Palmas crosses Gran Canaria: the route goes round it.
    EXPECT_TRUE(j["greatCircleCrossesLand"].toBool());
    EXPECT_FALSE(j["isGreatCircle"].toBool());
    EXPECT_GT(j["resolutionNM"].toDouble(), 0);
    const QJsonArray wps = j["waypoints"].toArray();
    ASSERT_GE(wps.size(), 2);
    EXPECT_DOUBLE_EQ(wps.first().toObject()["lat"].toDouble(), 28.12);
    // "60 59.1 W" must become -(60 + 59.1/60) = -60.985 degrees; the tiny tolerance allows only
    // rounding, so the minutes must be read as minutes and W as negative.
    EXPECT_NEAR(wps.last().toObject()["lon"].toDouble(), -(60 + 59.1 / 60), 1e-9);
    // "date" is expected because --depart was given rather than --month.
    EXPECT_EQ(j["mode"].toString(), "date");

    // The passage written: clear of land, and sailed again in the predicted time.
    const auto land = RunTsr2("check-land " + Quoted(Path("routed.TR2")));
    EXPECT_EQ(land.status, 0) << land.out;
    const auto sim = RunTsr2("simulate " + Quoted(Path("routed.TR2")) + " --json");
    ASSERT_EQ(sim.status, 0) << sim.out;
    // The -1 sentinel makes the later comparison fail if the report has no "Elapsed Time" item.
    double simulated = -1;
    for (const auto& item : Json(sim.out)["report"].toArray())
        if (item.toObject()["name"].toString() == "Elapsed Time") simulated = item.toObject()["value"].toDouble();
    // The 1 % tolerance scales with the passage: a 20-day route may differ by at most 0.2 days.
    EXPECT_NEAR(simulated, days, days * 0.01);

    // The isochrones open in GDAL as lines.
    const auto ogr = RunCommand("ogrinfo -ro -al -so " + Quoted(Path("days.geojson")));
    ASSERT_EQ(ogr.status, 0) << ogr.out;
    EXPECT_NE(ogr.out.find("Multi Line String"), std::string::npos) << ogr.out;
    const auto count = ogr.out.find("Feature Count: ");
    ASSERT_NE(count, std::string::npos) << ogr.out;
    // 15 is the length of "Feature Count: "; stoi reads the digits after it. For 20.6 days at
    // least 19 features are required, about one per day of sailing.
    EXPECT_GE(std::stoi(ogr.out.substr(count + 15)), static_cast<int>(std::floor(days)) - 1) << ogr.out;
    // Each feature must carry its time as an integer "hours" field.
    EXPECT_NE(ogr.out.find("hours: Integer"), std::string::npos) << ogr.out;
}

TEST_F(RouteCommand, RoutesAPassageKeepingItsWaypoints)
{
    const std::string sample = Sample("Cape Town to St Helena to Salvador");
    // The input here is a passage file rather than --from and --to, and --keep-waypoints asks that
    // its own waypoints be visited.
    const auto run = RunTsr2("route " + Quoted(sample) + " --keep-waypoints --json --out " + Quoted(Path("kept.TR2")));
    ASSERT_EQ(run.status, 0) << run.out;
    const QJsonObject j = Json(run.out);
    const QJsonArray via = j["via"].toArray();
    ASSERT_GE(via.size(), 1);
    // Every via point is a waypoint of the route.
    const QJsonArray wps = j["waypoints"].toArray();
    // Exact double comparison: each via point must appear unchanged among the waypoints, not
    // merely close to one.
    for (const auto& v : via) {
        bool found = false;
        for (const auto& w : wps)
            found = found || (w.toObject()["lat"].toDouble() == v.toObject()["lat"].toDouble() &&
                              w.toObject()["lon"].toDouble() == v.toObject()["lon"].toDouble());
        EXPECT_TRUE(found);
    }
    const auto land = RunTsr2("check-land " + Quoted(Path("kept.TR2")));
    EXPECT_EQ(land.status, 0) << land.out;
    // The file keeps the passage's own first waypoint: its notes and its departure.
    const auto shown = RunTsr2("passage show " + Quoted(Path("kept.TR2")) + " --json");
    const auto given = RunTsr2("passage show " + Quoted(sample) + " --json");
    ASSERT_EQ(shown.status, 0) << shown.out;
    // Only the shown result is asserted; if the original passage failed to show, b is empty and
    // the next checks stop the test.
    const QJsonArray a = Json(shown.out)["records"].toArray(), b = Json(given.out)["records"].toArray();
    ASSERT_FALSE(a.isEmpty());
    ASSERT_FALSE(b.isEmpty());
    EXPECT_EQ(a.first().toObject()["notes"], b.first().toObject()["notes"]);
    EXPECT_EQ(a.first().toObject()["dateType"], b.first().toObject()["dateType"]);
}

// One refused command: a label for messages, the arguments after "route", the exit status expected
// and a substring the output must contain.
struct Failure {
    const char* name;
    std::string args;
    int status;
    const char* text;
};

TEST_F(RouteCommand, FailsWithTheReason)
{
    const std::string vp = " --profile " + Quoted(Path("Sloop.VP"));
    // Status 1 marks places where no route can be found (a closed way, a start on land); status 2
    // marks options that are malformed, missing or in conflict.
    const Failure cases[] = {
        {"NoCanal", "--from 8.87,-79.52 --to 9.40,-79.92 --month 3" + vp, 1, "No sea route found: land closes every way"},
        {"StartOnLand", "--from 40.42,-3.70 --to 36,-10 --month 3" + vp, 1, "The start (40\xC2\xB0 25.2' N"},
        {"LatitudeBeyondThePole", "--from 95,0 --to 10,10 --month 3" + vp, 2, "--from \"95,0\": latitude"},
        {"BothDateAndMonth", "--from 10,-30 --to 10,-20 --month 3 --depart 2027-01-01" + vp, 2, "exclude each other"},
        {"NoProfile", "--from 10,-30 --to 10,-20 --month 3", 2, "missing --profile"},
        {"NoDate", "--from 10,-30 --to 10,-20" + vp, 2, "give --depart DATE or --month M"},
        {"BadDate", "--from 10,-30 --to 10,-20 --depart 2027-02-30" + vp, 2, "no such date"},
        {"GalesAboveAHundred", "--from 10,-30 --to 10,-20 --month 3 --max-gales 120" + vp, 2, "--max-gales"},
        {"NotATR2", "--from 10,-30 --to 10,-20 --month 3 --out " + Quoted(Path("x.gpx")) + vp, 2, ".TR2"},
        {"SamePlace", "--from 10,-30 --to 10,-30 --month 3" + vp, 2, "The start and the destination are the same place."},
    };
    for (const Failure& f : cases) {
        const auto run = RunTsr2("route " + f.args);
        EXPECT_EQ(run.status, f.status) << f.name << ": " << run.out;
        // A substring match, so a case needs only the distinctive start of a long message.
        EXPECT_NE(run.out.find(f.text), std::string::npos) << f.name << ": " << run.out;
    }
    // The .gpx output was refused, so no file may have been written under that name.
    EXPECT_FALSE(std::filesystem::exists(Path("x.gpx")));
}

// In July a 5 % limit on the chance of a cyclone centre within 150 NM sends the route
// from the Canaries to Barbados south of the belt where the season's storms run; a
// limit that the destination's own waters break finds no route and says which limit.
TEST_F(RouteCommand, KeepsOutOfCycloneWatersWhenAsked)
{
    // The cyclone limit needs the climatology file; without it the test is skipped rather than
    // failed.
    if (!std::filesystem::exists(kShare + "Tropical Cyclones/climatology.bin")) GTEST_SKIP() << "no cyclone climatology";
    const std::string base = "route --from 28.12,-15.36 --to 13.0,-59.5 --month 7 --json --profile " + Quoted(Path("Sloop.VP"));
    const auto free = RunTsr2(base);
    const auto kept = RunTsr2(base + " --max-cyclone-risk 5");
    ASSERT_EQ(free.status, 0) << free.out;
    ASSERT_EQ(kept.status, 0) << kept.out;
    // Lowest latitude among the waypoints; it starts at 90 so that any real waypoint replaces it.
    auto south = [](const QJsonObject& o) {
        double lat = 90;
        for (const auto& w : o["waypoints"].toArray()) lat = std::min(lat, w.toObject()["lat"].toDouble());
        return lat;
    };
    const QJsonObject f = Json(free.out), k = Json(kept.out);
    // The limited route must reach at least two degrees further south than the unlimited one.
    EXPECT_LT(south(k), south(f) - 2) << kept.out;
    EXPECT_GT(k["elapsedDays"].toDouble(), f["elapsedDays"].toDouble());

    // A September passage to waters that break the 5 % limit themselves, so no route exists and
    // the message must name the limit.
    const auto closed =
        RunTsr2("route --from 28.12,-15.36 --to 14.08,-60.95 --month 9 --max-cyclone-risk 5 --profile " + Quoted(Path("Sloop.VP")));
    EXPECT_EQ(closed.status, 1) << closed.out;
    EXPECT_NE(closed.out.find("Limits: cyclone chance above 5 %."), std::string::npos) << closed.out;
    // 101 is beyond a percentage, so it is refused as bad input with status 2.
    const auto bad = RunTsr2(base + " --max-cyclone-risk 101");
    EXPECT_EQ(bad.status, 2) << bad.out;
    EXPECT_NE(bad.out.find("--max-cyclone-risk"), std::string::npos) << bad.out;
}

TEST_F(RouteCommand, DeparturesSailTheRouteOfEachDate)
{
    // From 1 to 15 June every 7 days gives 1, 8 and 15 June: three departures, each routed
    // separately.
    const auto run = RunTsr2("departures " + Quoted(Sample("Newport to Bermuda")) +
                             " --route --from 2027-06-01 --to 2027-06-15 --every 7 --json");
    ASSERT_EQ(run.status, 0) << run.out;
    const QJsonObject j = Json(run.out);
    EXPECT_TRUE(j["routed"].toBool());
    const QJsonArray rows = j["departures"].toArray();
    ASSERT_EQ(rows.size(), 3);
    for (const auto& row : rows) {
        const QJsonObject r = row.toObject();
        ASSERT_TRUE(r.contains("elapsedDays")) << run.out;
        const QJsonObject routed = r["routed"].toObject();
        ASSERT_TRUE(routed.contains("elapsedDays")) << run.out;
        EXPECT_GE(routed["waypoints"].toArray().size(), 2);
        EXPECT_GT(routed["elapsedDays"].toDouble(), 1.0);
    }
    // One best entry is expected per departure, three in all.
    EXPECT_EQ(j["best"].toArray().size(), 3);
    // 1 and 8 June only; the plain-text output must say that the departures were routed, each on
    // its own route.
    const auto text = RunTsr2("departures " + Quoted(Sample("Newport to Bermuda")) +
                              " --route --from 2027-06-01 --to 2027-06-08 --every 7");
    ASSERT_EQ(text.status, 0) << text.out;
    EXPECT_NE(text.out.find("Routed"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("each on its own route"), std::string::npos) << text.out;
}

}  // namespace
}  // namespace tsr2
