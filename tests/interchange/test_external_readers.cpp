// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The exports read back by GPSBabel and GDAL, which nobody here wrote, and checked
// against the published GPX 1.1 and KML 2.2 schemas with xmllint.
#include "interchange/GpxKmlExport.h"
#include "passage/PassageFile.h"
#include "tests/interchange/Fixtures.h"

#include <QFile>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <regex>
#include <sstream>

using namespace tsr2;
using namespace tsr2::test;

namespace {

// `command -v` exits 0 only when the shell finds the tool; all output is discarded.
bool HaveTool(const std::string& name)
{
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs the command through the shell and returns what it wrote to standard output, with standard
// error discarded; the exit status is ignored and a failed popen gives an empty string.
std::string RunTool(const std::string& cmd)
{
    std::string out;
    FILE* p = popen((cmd + " 2>/dev/null").c_str(), "r");
    if (!p) return out;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    pclose(p);
    return out;
}

struct LatLon {
    double lat, lon;
};

// The passage under test: the noon position, a point across the date line,
// notes that need escaping, and numbers that get rounded.
PassageData Passage()
{
    // The second point's longitude -179.99951 rounds to -180 on export; the other values round to
    // three decimals, giving the positions in Expected().
    return MakePassage("/tmp/PACIFIC.TR2", "Fiji \x96 Samoa <leg 3>",
                       {Point(-18.14161, 178.4411, 1, "Suva & \"Royal\" caf\xE9"),
                        Point(-16.5, -179.99951, NoonWPNum, "", DT_ActualNoon),
                        Point(-13.8333, -171.7667, 2, "Apia")});
}

// The exported values are the three-decimal roundings of Passage(), e.g. -18.14161 → -18.142; the
// 1e-9 tolerance in ExpectSame means a reader must return exactly the decimal that was written.
std::vector<LatLon> Expected()
{
    return {{-18.142, 178.441}, {-16.5, -180}, {-13.833, -171.767}};
}

// A failed ASSERT in this helper returns from the helper only; the calling test goes on.
void ExpectSame(const std::vector<LatLon>& got, const char* what)
{
    const auto want = Expected();
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i].lat, want[i].lat, 1e-9) << what << " point " << i;
        EXPECT_NEAR(got[i].lon, want[i].lon, 1e-9) << what << " point " << i;
    }
}

// unicsv: a header line naming the columns, then one line per point.
std::vector<LatLon> ParseUnicsv(const std::string& csv)
{
    std::istringstream in(csv);
    std::string line;
    std::getline(in, line);
    std::vector<LatLon> out;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::string no, lat, lon;
        std::getline(f, no, ',');
        std::getline(f, lat, ',');
        std::getline(f, lon, ',');
        if (!lat.empty()) out.push_back({std::stod(lat), std::stod(lon)});
    }
    return out;
}

// "POINT (lon lat)" / "POINT Z (lon lat 0)" lines of ogrinfo, in feature order.
std::vector<LatLon> ParseOgrPoints(const std::string& text)
{
    // The first capture is the longitude and the second the latitude, hence the swap; an optional
    // third number (the Z of "POINT Z") is matched and discarded.
    static const std::regex point(R"(POINT(?: Z)? \((\S+) (\S+)(?: \S+)?\))");
    std::vector<LatLon> out;
    for (std::sregex_iterator it(text.begin(), text.end(), point), end; it != end; ++it)
        out.push_back({std::stod((*it)[2]), std::stod((*it)[1])});
    return out;
}

std::vector<LatLon> ParseOgrLine(const std::string& text)
{
    // Only the first LINESTRING is read; its vertices are separated by commas, each written "lon
    // lat" with an optional altitude that the stream reads leave unread.
    static const std::regex line(R"(LINESTRING(?: Z)? \(([^)]*)\))");
    std::smatch m;
    std::vector<LatLon> out;
    if (!std::regex_search(text, m, line)) return out;
    std::istringstream in(m[1].str());
    std::string vertex;
    while (std::getline(in, vertex, ',')) {
        std::istringstream v(vertex);
        LatLon p{};
        v >> p.lon >> p.lat;
        out.push_back(p);
    }
    return out;
}

class ExternalReaders : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SetUp writes both files fresh before every test; a failed ASSERT here stops the test
        // before its body runs.
        ASSERT_TRUE(dir.isValid());
        gpx = QDir(dir.path()).filePath("pacific.gpx").toStdString();
        kml = QDir(dir.path()).filePath("pacific.kml").toStdString();
        // WriteGpxFile and WriteKmlFile return an empty string on success and a message otherwise.
        ASSERT_EQ(WriteGpxFile(Passage(), gpx), "");
        ASSERT_EQ(WriteKmlFile(Passage(), kml), "");
    }
    QTemporaryDir dir;
    std::string gpx, kml;
};

}  // namespace

TEST_F(ExternalReaders, GpsBabelReadsBothFiles)
{
    if (!HaveTool("gpsbabel")) GTEST_SKIP() << "gpsbabel is not installed (scripts/setup.sh installs it)";
    // -r: the GPX file holds a route, not waypoints.
    const std::string fromGpx = RunTool("gpsbabel -r -i gpx -f '" + gpx + "' -o unicsv -F -");
    ExpectSame(ParseUnicsv(fromGpx), "gpsbabel gpx");
    // unicsv doubles a double quote inside a field, and the Windows-1252 byte of the notes is read
    // back as a two-byte UTF-8 sequence.
    EXPECT_NE(fromGpx.find("Suva & \"\"Royal\"\" caf\xC3\xA9"), std::string::npos) << fromGpx;

    const std::string fromKml = RunTool("gpsbabel -i kml -f '" + kml + "' -o unicsv -F -");
    ExpectSame(ParseUnicsv(fromKml), "gpsbabel kml");
}

TEST_F(ExternalReaders, GdalReadsBothFiles)
{
    if (!HaveTool("ogrinfo")) GTEST_SKIP() << "ogrinfo (GDAL) is not installed (scripts/setup.sh installs it)";
    // route_points is the layer GDAL's GPX driver makes from rtept elements; -ro opens read-only
    // and -q shortens the summary.
    const std::string fromGpx = RunTool("ogrinfo -ro -q '" + gpx + "' route_points");
    ExpectSame(ParseOgrPoints(fromGpx), "ogrinfo gpx route_points");
    // The noon point keeps its number -99 as its name when GDAL reads it.
    EXPECT_NE(fromGpx.find("name (String) = -99"), std::string::npos) << fromGpx;

    // -al lists every layer; GDAL's KML driver makes one layer per Folder, named after it.
    const std::string fromKml = RunTool("ogrinfo -ro -q -al '" + kml + "'");
    EXPECT_NE(fromKml.find("Layer name: Waypoints"), std::string::npos) << fromKml;
    EXPECT_NE(fromKml.find("Layer name: Tracks"), std::string::npos) << fromKml;
    ExpectSame(ParseOgrPoints(fromKml), "ogrinfo kml placemarks");
    ExpectSame(ParseOgrLine(fromKml), "ogrinfo kml track");
}

namespace {

const std::string kSchemas = std::string(TSR2_SOURCE_DIR) + "/tests/interchange/schemas/";

// xmllint's verdict and messages on `file` against `schema`.
std::pair<bool, std::string> Validate(const std::string& file, const std::string& schema)
{
    // --nonet keeps xmllint from fetching anything, so every schema must be in the local folder;
    // 2>&1 captures its messages, which go to standard error.
    const std::string cmd = "xmllint --noout --nonet --schema '" + kSchemas + schema + "' '" + file + "' 2>&1";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return {false, "could not run xmllint"};
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    // pclose gives the wait status, which is 0 only when xmllint exited normally with code 0.
    const int status = pclose(p);
    return {status == 0, out};
}

// Every passage the program ships, plus points on and next to the antimeridian.
std::vector<PassageData> PassagesToExport()
{
    // The DATELINE passage covers 180, a value that rounds up to it, -180, and both poles.
    std::vector<PassageData> all = {
        Passage(), PassageWithNoon(),
        MakePassage("/tmp/DATELINE.TR2", "on the line",
                    {Point(-17, 179.5, 1), Point(-17, 180, 2), Point(-17.5, 179.9996, 3), Point(-18, -180, 4),
                     Point(90, -179.99, 5), Point(-90, 0, 6)})};
    QDir samples(QString(TSR2_SHARE_DIR) + "/Sample Passages");
    for (const QString& name : samples.entryList({"*.TR2"}, QDir::Files)) {
        std::string error;
        auto p = ReadPassageFile(samples.filePath(name).toStdString(), error, nullptr, TSR2_SHARE_DIR "/", 1);
        EXPECT_TRUE(p) << error;
        if (p) all.push_back(*p);
    }
    return all;
}

}  // namespace

TEST(PublishedSchemas, EveryExportIsValid)
{
    if (!HaveTool("xmllint")) GTEST_SKIP() << "xmllint is not installed (scripts/setup.sh installs libxml2-utils)";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string gpx = QDir(dir.path()).filePath("route.gpx").toStdString();
    const std::string kml = QDir(dir.path()).filePath("route.kml").toStdString();
    const auto passages = PassagesToExport();
    // Three passages are built above, so reaching 9 needs at least six sample files read
    // successfully.
    EXPECT_GE(passages.size(), 9u) << "the shipped sample passages are missing";
    for (const PassageData& p : passages) {
        // Each failure is labelled with the passage's file name.
        SCOPED_TRACE(p.FileName);
        // The same two paths are overwritten for each passage and validated before the next one is
        // written.
        ASSERT_EQ(WriteGpxFile(p, gpx), "");
        ASSERT_EQ(WriteKmlFile(p, kml), "");
        const auto [gpxValid, gpxSaid] = Validate(gpx, "gpx11.xsd");
        EXPECT_TRUE(gpxValid) << gpxSaid;
        const auto [kmlValid, kmlSaid] = Validate(kml, "kml22-subset.xsd");
        EXPECT_TRUE(kmlValid) << kmlSaid;
    }
}

TEST(PublishedSchemas, TheAntimeridianIsWrittenAsMinus180)
{
    QTemporaryDir dir;
    const std::string gpx = QDir(dir.path()).filePath("line.gpx").toStdString();
    // 180 and 179.9996, which rounds to 180.000, must both be written as -180, while 179.999 needs
    // no rounding and is kept.
    ASSERT_EQ(WriteGpxFile(MakePassage("/tmp/L.TR2", "", {Point(-17, 180, 1), Point(-17.5, 179.9996, 2),
                                                          Point(-18, 179.999, 3)}),
                           gpx),
              "");
    QFile f(QString::fromStdString(gpx));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_EQ(text.count("lon=\"-180\""), 2) << text.toStdString();
    EXPECT_EQ(text.count("lon=\"179.999\""), 1) << text.toStdString();
    EXPECT_FALSE(text.contains("lon=\"180\"")) << text.toStdString();
}
