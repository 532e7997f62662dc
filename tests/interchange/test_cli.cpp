// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// tsr2 import maxsea and tsr2 export gpx|kml, run as a script would.
#include "interchange/GpxKmlExport.h"
#include "passage/PassageFile.h"
#include "tests/interchange/Fixtures.h"
#include "tests/support/RunTsr2.h"

#include <gtest/gtest.h>

using namespace tsr2;
using namespace tsr2::test;

namespace {

// Wraps a path in single quotes so a temporary path that contains spaces reaches the command line
// as one argument.
std::string Q(const std::string& path) { return "'" + path + "'"; }

}  // namespace

// Three stages run in a chain, each on the file the previous one wrote: import a two-point route,
// read the passage back with the program's own reader, then export it to GPX and KML.
TEST(InterchangeCommands, ImportThenExportKeepsTheRoute)
{
    QTemporaryDir dir;
    // WptFile takes positions in radians: 0.21817 rad × 180/π ≈ 12.500°, the latitude checked
    // further down.
    const std::string wpt = WriteBytes(dir, "route.wpt",
                                       WptFile("Bequia \xE0 Grenada", 0, {{"BEQUIA", 0.21817f, -1.06465f, 0},
                                                                          {"GRENADA", 0.21031f, -1.07777f, 0}}));
    const std::string tr2 = QDir(dir.path()).filePath("route.tr2").toStdString();
    const auto imported = RunTsr2("import maxsea " + Q(wpt) + " " + Q(tr2));
    ASSERT_EQ(imported.status, 0) << imported.out;
    // The import summary gives the point count and the route name, with the name's single
    // non-ASCII byte written as a two-byte UTF-8 sequence.
    EXPECT_NE(imported.out.find("2 points"), std::string::npos) << imported.out;
    EXPECT_NE(imported.out.find("Bequia \xC3\xA0 Grenada"), std::string::npos) << imported.out;

    // The passage file is the program's own: its reader gives back the route.
    std::string error;
    const auto passage = ReadPassageFile(tr2, error, nullptr, TSR2_SHARE_DIR "/", 45000);
    ASSERT_NE(passage, nullptr) << error;
    // The passage itself keeps the file's single-byte text unchanged; only the printed summary is
    // converted.
    EXPECT_EQ(passage->Description, "Bequia \xE0 Grenada");
    ASSERT_EQ(passage->Waypoints.size(), 2u);
    EXPECT_NEAR(passage->Waypoints[0].Lat, 12.5003, 1e-3);
    // Notes hold all ten bytes of the record's name field, trailing NUL padding included; the
    // explicit length stops the string constructor at 10 bytes rather than at the first NUL.
    EXPECT_EQ(passage->Waypoints[1].Notes, std::string("GRENADA\0\0\0", 10));

    const std::string gpx = QDir(dir.path()).filePath("route.gpx").toStdString();
    // With --json the summary is JSON, so the count appears as "points": 2.
    const auto exported = RunTsr2("export gpx " + Q(tr2) + " " + Q(gpx) + " --json");
    ASSERT_EQ(exported.status, 0) << exported.out;
    EXPECT_NE(exported.out.find("\"points\": 2"), std::string::npos) << exported.out;
    const std::string doc = ReadBytes(gpx);
    EXPECT_NE(doc.find("<desc>Bequia \xC3\xA0 Grenada</desc>"), std::string::npos) << doc;
    EXPECT_NE(doc.find("<desc>GRENADA</desc>"), std::string::npos) << doc;  // padding trimmed

    // The upper-case extension and format name check that both are matched without regard to case.
    const std::string kml = QDir(dir.path()).filePath("route.KML").toStdString();
    ASSERT_EQ(RunTsr2("export KML " + Q(tr2) + " " + Q(kml)).status, 0);
    // KmlDocument takes no clock, so the command's output can be compared byte for byte with the
    // library's own rendering of the same passage.
    EXPECT_EQ(ReadBytes(kml), KmlDocument(*passage).toStdString());
}

// Each case runs one command and checks its exit status and a fragment of its output; in this
// table, status 1 goes with unreadable input and status 2 with an unknown format or a wrong
// extension.
TEST(InterchangeCommands, BadInputAndFailures)
{
    QTemporaryDir dir;
    // 600 bytes clear any length check but do not start with the L008 signature.
    const std::string wpt = WriteBytes(dir, "bad.wpt", std::string(600, 'x'));
    const std::string tr2 = QDir(dir.path()).filePath("out.tr2").toStdString();

    struct Case {
        std::string args;
        int status;
        const char* text;
    };
    const std::vector<Case> cases = {
        {"import maxsea " + Q(wpt) + " " + Q(tr2), 1, "L008 string missing from start of file"},
        {"import nmea " + Q(wpt) + " " + Q(tr2), 2, "maxsea"},
        {"import maxsea " + Q(wpt) + " " + Q(tr2 + ".txt"), 2, ".TR2 file extension"},
        {"export gpx " + Q(tr2) + " " + Q(tr2 + ".kml"), 2, "exported with the .GPX file extension"},
        {"export csv " + Q(tr2) + " x.csv", 2, "gpx or kml"},
        {"export kml " + Q(QDir(dir.path()).filePath("none.tr2").toStdString()) + " " +
             Q(QDir(dir.path()).filePath("x.kml").toStdString()), 1, "none.tr2"},
    };
    for (const Case& c : cases) {
        const auto r = RunTsr2(c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.text), std::string::npos) << c.args << "\n" << r.out;
    }
    // Every command above failed, so no output file may exist afterwards, not even the .tr2 that
    // the first case named.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(tr2)));
    EXPECT_FALSE(QFile::exists(QDir(dir.path()).filePath("x.kml")));
}
