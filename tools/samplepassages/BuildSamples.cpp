// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Builds the shipped passages: NoName.VP and "Sample Passages/" from the readable
// *.passage sources, written with the program's own file writers.
//   tsr2_samplepassages SOURCE_DIR SHARE_DIR
#include "fileio/Encoding.h"
#include "passage/PassageRecords.h"
#include "passage/PassageFile.h"
#include "passage/VesselProfile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace fs = std::filesystem;
using namespace tsr2;

namespace {

// Strips spaces, tabs and carriage returns from both ends; a line of blanks becomes empty.
std::string Trim(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// Prints where and what went wrong, then ends the process with status 1. Callers rely on it never
// returning.
[[noreturn]] void Fail(const std::string& where, const std::string& what)
{
    std::cerr << "tsr2_samplepassages: " << where << ": " << what << "\n";
    std::exit(1);
}

SerialDateTime ParseDateTime(const std::string& text, const std::string& where)
{
    int y, mo, d, h = 0, mi = 0;
    // At least year, month and day must parse. Hours and minutes stay 0 when the time is left out.
    // Only the range of each field is checked.
    if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d", &y, &mo, &d, &h, &mi) < 3 || mo < 1 || mo > 12 || d < 1 ||
        d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59)
        Fail(where, "bad date '" + text + "'");
    // The time of day is a fraction of a day: 06:30 gives 390 / 1440 = 0.2708.
    return EncodeDate(y, mo, d) + (h * 60 + mi) / 1440.0;
}

double Number(const std::string& text, const std::string& where)
{
    try {
        std::size_t used = 0;
        // The whole text must be used and the value finite, so '12kn' and 'inf' fail. stod throws
        // when there are no digits or on overflow, and both cases fall through to Fail.
        const double v = std::stod(text, &used);
        if (used == text.size() && std::isfinite(v)) return v;
    } catch (...) {
    }
    Fail(where, "bad number '" + text + "'");
}

struct Sample {
    std::string title, profileName;
    PassageData passage;
    SerialDateTime departure = 0;
};

// Reads one .passage file. Blank and '#' lines are skipped, 'wp' lines add waypoints in order, and
// every other line is 'key: value', setting the title, description, profile fields or timing.
Sample Parse(const fs::path& file)
{
    std::ifstream in(file);
    if (!in) Fail(file.string(), "can not be read");
    Sample s;
    VesselProfile& v = s.passage.Profile;
    SetDefaultVesselProfile(v);
    // A fixed default of midday, used when no 'created' key appears, so builds stay reproducible.
    SerialDateTime created = EncodeDate(2025, 1, 1) + 0.5;
    std::string line;
    int lineNo = 0;
    std::vector<std::pair<std::string, std::string>> settings;
    while (std::getline(in, line)) {
        ++lineNo;
        const std::string where = file.filename().string() + ":" + std::to_string(lineNo);
        line = Trim(line);
        if (line.empty() || line[0] == '#') continue;
        if (line.rfind("wp ", 0) == 0) {
            const auto bar = line.find('|');
            // The numbers are the text between 'wp ' and the first '|', or the rest of the line
            // when there is no '|'.
            std::istringstream nums(line.substr(3, bar == std::string::npos ? std::string::npos : bar - 3));
            std::string lat, lon;
            // A missing value leaves its string empty, which Number then rejects.
            nums >> lat >> lon;
            PassagePoint r;
            r.Lat = Number(lat, where);
            r.Lon = Number(lon, where);
            if (std::fabs(r.Lat) > 90 || std::fabs(r.Lon) > 180) Fail(where, "position out of range");
            // Notes and the other text the program shows are converted from UTF-8 to CP1252 before
            // they are stored.
            if (bar != std::string::npos) r.Notes = Utf8ToCp1252(Trim(line.substr(bar + 1)));
            s.passage.Waypoints.push_back(r);
            continue;
        }
        const auto colon = line.find(':');
        if (colon == std::string::npos) Fail(where, "expected 'key: value' or 'wp LAT LON | notes'");
        const std::string key = Trim(line.substr(0, colon));
        const std::string value = Trim(line.substr(colon + 1));
        if (key == "title") s.title = value;
        else if (key == "description") s.passage.Description = Utf8ToCp1252(value);
        else if (key == "created") created = ParseDateTime(value, where);
        else if (key == "profile") s.profileName = value;
        else if (key == "type") v.VesselType = value == "power" ? VT_Power : value == "sail" ? VT_Sail : (Fail(where, "type is sail or power"), 0);
        else if (key == "length") v.WaterlineLength = static_cast<float>(Number(value, where));
        else if (key == "displacement") {
            if (value == "light") v.DisplacementType = DISP_Light;
            else if (value == "heavy") v.DisplacementType = DISP_Heavy;
            else if (value == "multihull") v.DisplacementType = DISP_Multihull;
            else if (value == "racer") v.DisplacementType = DISP_Racer;
            else Fail(where, "unknown displacement type");
        } else if (key == "power-level") {
            if (value == "low") v.PowerLevel = PL_Low;
            else if (value == "medium") v.PowerLevel = PL_Medium;
            else if (value == "high") v.PowerLevel = PL_High;
            else Fail(where, "unknown power level");
        } else if (key == "cruising") v.CruisingSpeed = static_cast<float>(Number(value, where));
        else if (key == "percent") v.SpeedPercent = static_cast<std::int16_t>(Number(value, where));
        else if (key == "minimum") v.MinimumSpeed = static_cast<float>(Number(value, where));
        else if (key == "fuel") v.FuelRate = static_cast<float>(Number(value, where));
        else if (key == "displacement-figure") v.Displacement = static_cast<float>(Number(value, where));
        else if (key == "departure") s.departure = ParseDateTime(value, where);
        else if (key == "delay") {
            // A delay applies to the most recent waypoint, so it must come after that waypoint's
            // 'wp' line.
            if (s.passage.Waypoints.empty()) Fail(where, "delay before the first waypoint");
            s.passage.Waypoints.back().DateType = DT_DelayTime;
            s.passage.Waypoints.back().Time = Number(value, where);
        } else Fail(where, "unknown key '" + key + "'");
    }
    // The title and profile name become the output file names, so both are required.
    if (s.title.empty() || s.profileName.empty()) Fail(file.string(), "needs a title and a profile");
    if (s.passage.Waypoints.size() < 2) Fail(file.string(), "needs at least two waypoints");
    s.passage.Created = created;
    v.Created = created;
    v.VesselName = Utf8ToCp1252(s.profileName);
    // Runs only after every profile key has been read, since the table is built from those values.
    GenerateSpeedTable(v);
    // Every waypoint gets the creation date. The first is then overridden when a departure was
    // given; a departure of 0 means none was given.
    for (auto& r : s.passage.Waypoints) r.Date = created;
    if (s.departure != 0) {
        auto& first = s.passage.Waypoints.front();
        first.DateType = DT_Departure;
        // One date-time value holds the departure's date and time of day, as the
        // waypoint editor stores it; the simulation's clock starts from it.
        first.Date = s.departure;
    }
    // Called once the waypoint list is final.
    RenumberWaypoints(s.passage);
    s.passage.SyncCount();
    return s;
}

}  // namespace

int main(int argc, char** argv)
{
    // Exit status 2 for wrong usage; every other error leaves through Fail with status 1.
    if (argc != 3) {
        std::cerr << "usage: tsr2_samplepassages SOURCE_DIR SHARE_DIR\n";
        return 2;
    }
    const fs::path source = argv[1];
    const fs::path share = argv[2];
    const fs::path samples = share / "Sample Passages";
    std::error_code ec;
    // Also creates SHARE_DIR when it does not exist.
    fs::create_directories(samples, ec);
    if (ec) Fail(samples.string(), ec.message());

    std::string error;
    VesselProfile noName;
    SetDefaultVesselProfile(noName);
    noName.Created = EncodeDate(2025, 1, 1) + 0.5;  // fixed, so builds are reproducible
    if (!WriteVesselProfileFile((share / "NoName.VP").string(), noName, error)) Fail("NoName.VP", error);

    std::vector<fs::path> files;
    // Only files ending in .passage are read; anything else in SOURCE_DIR is ignored.
    for (const auto& e : fs::directory_iterator(source))
        if (e.path().extension() == ".passage") files.push_back(e.path());
    // Sorted so that the order of output does not depend on the order of directory entries.
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        Sample s = Parse(f);
        // Samples that name the same profile write the same .VP file, and the later one replaces
        // the earlier.
        const std::string vp = (samples / (s.profileName + ".VP")).string();
        if (!WriteVesselProfileFile(vp, s.passage.Profile, error)) Fail(vp, error);
        const std::string tr2 = (samples / (s.title + ".TR2")).string();
        if (!WriteTR2File(tr2, s.passage, error)) Fail(tr2, error);
    }
    std::cout << "Wrote NoName.VP and " << files.size() << " sample passages to " << samples.string() << "\n";
    return 0;
}
