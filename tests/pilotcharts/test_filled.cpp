// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The holes in the measured scalars are filled: former holes now have plausible
// values, measured values are untouched, the atlas meets the measurements without
// a step, and the counts in DATA.txt agree with the origin files.
#include "climate/PilotChart.h"
#include "tests/support/RunTsr2.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using tsr2::PilotChartCell;
using tsr2::ValueOrigin;

namespace {

// The trailing slash lets chart names be appended by plain string concatenation.
const std::string kFolder = std::string(TSR2_SHARE_DIR) + "/Pilot Chart Data/";

std::string ReadAll(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

// The name is two-digit resolution, then two-digit month, then the extension: resolution 5, month
// 7 and "origin" give "0507.origin".
std::string ChartName(int res, int month, const char* ext)
{
    char name[24];
    std::snprintf(name, sizeof name, "%02d%02d.%s", res, month, ext);
    return name;
}

std::int16_t Word(const std::string& bytes, std::size_t at)
{
    std::int16_t v;
    std::memcpy(&v, bytes.data() + at, 2);
    return v;
}

// The input is in hundredths of a degree Fahrenheit: 5000 → 50 F → (50 − 32) × 5 / 9 = 10 C.
double Celsius(std::int16_t hundredthsF) { return (hundredthsF / 100.0 - 32.0) * 5.0 / 9.0; }

// Builds the charts once with the holes left empty, for comparison.
fs::path MeasuredOnlyFolder() { return fs::temp_directory_path() / ("tsr2-measured-" + std::to_string(getpid())); }

// The static initializer runs the builder once, on the first call, and every later call returns
// the same folder. A failed build is reported with EXPECT rather than ending the run.
const fs::path& MeasuredOnlyBuild()
{
    static const fs::path dir = [] {
        fs::path d = MeasuredOnlyFolder();
        fs::create_directories(d);
        const auto r = tsr2::test::RunCommand(std::string(TSR2_PILOTCHART_BUILDER) + " '" + TSR2_SOURCE_DIR +
                                              "/data/climatology' '" + d.string() + "' --measured-only");
        EXPECT_EQ(r.status, 0) << r.out;
        // atexit takes a plain function pointer, so the lambda captures nothing and works out the
        // folder again from the process id. The error_code form keeps a failed removal from
        // throwing during exit.
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(MeasuredOnlyFolder(), ec);
        });
        return d;
    }();
    return dir;
}

}  // namespace

TEST(FilledPilotCharts, FormerHolesHavePlausibleValues)
{
    struct Case {
        const char* where;
        double lat, lon;
        int month;
    };
    // Each case is given as latitude first, then longitude.
    const Case cases[] = {
        {"Southern Ocean south of Africa, summer", -55.5, 0.5, 1},
        {"Southern Ocean south of Africa, winter", -55.5, 0.5, 7},
        {"Southern Ocean south of Australia, winter", -50.5, 140.5, 7},
        {"Barents Sea, February", 72.5, 40.5, 2},
        {"Drake Passage, July", -58.5, -65.5, 7},
        {"Hudson Bay, June", 62.5, -90.5, 6},
    };
    tsr2::PilotChartReader reader(kFolder);
    for (const Case& c : cases) {
        // Read takes resolution, month, longitude and latitude, in that order.
        const PilotChartCell cell = reader.Read(1, c.month, c.lon, c.lat);
        ASSERT_FALSE(tsr2::CellHasNoData(cell)) << c.where;
        for (std::int16_t v : {cell.SeaTemperature, cell.AirTemperature, cell.DewPoint, cell.Pressure})
            ASSERT_NE(v, tsr2::kPilotChartNoData) << c.where;
        // The temperatures are checked in Celsius. The dew point is compared with the air
        // temperature in raw hundredths of a degree Fahrenheit, since both words share that unit.
        EXPECT_GE(Celsius(cell.SeaTemperature), -2.0) << c.where;
        EXPECT_LE(Celsius(cell.SeaTemperature), 16.0) << c.where;
        EXPECT_GE(Celsius(cell.AirTemperature), -30.0) << c.where;
        EXPECT_LE(Celsius(cell.AirTemperature), 16.0) << c.where;
        EXPECT_LE(cell.DewPoint, cell.AirTemperature) << c.where;
        EXPECT_GT(Celsius(cell.DewPoint), -40.0) << c.where;
        // Pressure is in tenths of a millibar, so 9600 is 960.0 mb.
        EXPECT_GE(cell.Pressure, 9600) << c.where;
        EXPECT_LE(cell.Pressure, 10450) << c.where;
        EXPECT_NE(cell.HeavyIcingPercent, tsr2::kPilotChartNoPercent) << c.where;
        EXPECT_NE(cell.LightIcingPercent, tsr2::kPilotChartNoPercent) << c.where;

        tsr2::CellValueOrigins o;
        // The origins are read for the 1-degree record at this cell's index, and a false return
        // means they could not be read.
        ASSERT_TRUE(tsr2::ReadCellValueOrigins(reader.FilePath(1, c.month), 1, tsr2::PilotChartIndex1(c.lon, c.lat), o));
        // Every one of these cells lacked at least its sea temperature or its air temperature.
        EXPECT_TRUE(o.SeaTemperature != ValueOrigin::Measured || o.AirTemperature != ValueOrigin::Measured) << c.where;
    }
}

// Filling only ever adds: every byte the measured-only build wrote with a value is
// the same in the shipped build, and every cell with wind gains every scalar.
TEST(FilledPilotCharts, MeasuredValuesUntouchedAndEveryWindCellComplete)
{
    const fs::path& measured = MeasuredOnlyBuild();
    for (int res : {1, 5}) {
        // At 1 degree there are 84-byte records, 64800 of them. At 5 degrees there are 50-byte
        // records, 2592 of them.
        const std::size_t recSize = res == 1 ? 84 : 50, records = res == 1 ? 180u * 360u : 36u * 72u;
        // The offsets are in the order pressure, sea temperature, air temperature and dew point,
        // matching the four origin bytes of each record.
        const std::vector<std::size_t> scalarAt =
            res == 1 ? std::vector<std::size_t>{74, 78, 80, 82} : std::vector<std::size_t>{40, 44, 46, 48};
        // The mean wind speed word marks a cell as having wind.
        const std::size_t windAt = res == 1 ? 72 : 38;
        for (int month = 1; month <= 12; ++month) {
            const std::string filled = ReadAll(kFolder + ChartName(res, month, "pch"));
            const std::string before = ReadAll(measured / ChartName(res, month, "pch"));
            const std::string originsFilled = ReadAll(kFolder + ChartName(res, month, "origin"));
            const std::string originsBefore = ReadAll(measured / ChartName(res, month, "origin"));
            ASSERT_EQ(filled.size(), recSize * records);
            ASSERT_EQ(before.size(), filled.size());
            // The origin file holds four bytes per record, one per scalar.
            ASSERT_EQ(originsFilled.size(), 4 * records);
            int gained = 0;
            for (std::size_t k = 0; k < records; ++k) {
                const std::string where = std::to_string(res) + " deg month " + std::to_string(month) + " record " +
                                          std::to_string(k);
                // Roses, calms, gales, mean wind and waves do not take part in the fill.
                const std::size_t roseEnd = res == 1 ? 69 : 35;
                // The compared span ends at the gale byte. The icing bytes that follow are not
                // compared, since the fill checked above gives former holes icing percentages.
                ASSERT_EQ(filled.compare(recSize * k, roseEnd, before, recSize * k, roseEnd), 0) << where;
                ASSERT_EQ(Word(filled, recSize * k + windAt), Word(before, recSize * k + windAt)) << where;
                const bool wind = Word(filled, recSize * k + windAt) != tsr2::kPilotChartNoData;
                for (int q = 0; q < 4; ++q) {
                    const std::int16_t was = Word(before, recSize * k + scalarAt[q]);
                    const std::int16_t now = Word(filled, recSize * k + scalarAt[q]);
                    // A measured value must keep its value and be marked Measured. A hole in a
                    // wind cell must gain a value with any other origin. A hole with no wind is
                    // not checked.
                    if (was != tsr2::kPilotChartNoData) {
                        ASSERT_EQ(now, was) << where << " quantity " << q;
                        ASSERT_EQ(originsFilled[4 * k + q], static_cast<char>(ValueOrigin::Measured)) << where;
                    } else if (wind) {
                        ASSERT_NE(now, tsr2::kPilotChartNoData) << where << " quantity " << q;
                        ASSERT_NE(originsFilled[4 * k + q], static_cast<char>(ValueOrigin::Measured)) << where;
                        ++gained;
                    }
                    // The measured-only build marks exactly the measured values.
                    ASSERT_EQ(originsBefore[4 * k + q] == static_cast<char>(ValueOrigin::Measured),
                              was != tsr2::kPilotChartNoData && originsBefore[4 * k + q] != 0)
                        << where;
                }
            }
            if (res == 1) {
                // The count of gained values is required only for the 1-degree charts.
                EXPECT_GT(gained, 1000) << "month " << month;
            }
        }
    }
}

// Where atlas-filled sea temperature meets a measured one, neighbouring cells differ
// about as much as measured neighbours do elsewhere: no step along the hole's edge.
TEST(FilledPilotCharts, NoSeamWhereTheAtlasMeetsTheMeasurements)
{
    // The four months lie a season apart.
    for (int month : {1, 4, 7, 10}) {
        const std::string pch = ReadAll(kFolder + ChartName(1, month, "pch"));
        const std::string org = ReadAll(kFolder + ChartName(1, month, "origin"));
        ASSERT_EQ(org.size(), 4u * 180 * 360);
        // The sea temperature is the word at byte 78, and its origin is byte 1 of the cell's four.
        auto sea = [&](int k) { return Word(pch, 84u * k + 78); };
        auto origin = [&](int k) { return static_cast<ValueOrigin>(org[4u * k + 1]); };
        double sumMeasured = 0, sumEdge = 0;
        int nMeasured = 0, nEdge = 0;
        for (int R = 0; R < 180; ++R)
            for (int C = 0; C < 360; ++C) {
                const int k = R * 360 + C;
                // Each cell is paired with its east neighbour, with column 359 wrapping to 0, and
                // with its north neighbour except in the last row, where -1 skips it. This way
                // each adjacent pair is seen once.
                for (int k2 : {R * 360 + (C + 1) % 360, R < 179 ? k + 360 : -1}) {
                    if (k2 < 0 || sea(k) == tsr2::kPilotChartNoData || sea(k2) == tsr2::kPilotChartNoData) continue;
                    const double d = std::fabs(Celsius(sea(k)) - Celsius(sea(k2)));
                    const ValueOrigin a = origin(k), b = origin(k2);
                    // Pairs where both cells are measured give the baseline, and measured next to
                    // atlas gives the edge. Pairs that involve interpolated or other values are
                    // ignored.
                    if (a == ValueOrigin::Measured && b == ValueOrigin::Measured) {
                        sumMeasured += d;
                        ++nMeasured;
                    } else if ((a == ValueOrigin::Measured && b == ValueOrigin::Atlas) ||
                               (a == ValueOrigin::Atlas && b == ValueOrigin::Measured)) {
                        sumEdge += d;
                        ++nEdge;
                    }
                }
            }
        // At least 500 edge pairs are needed before the mean means anything.
        ASSERT_GT(nEdge, 500) << "month " << month;
        const double meanMeasured = sumMeasured / nMeasured, meanEdge = sumEdge / nEdge;
        // With a baseline of 0.3 C between measured neighbours, edge pairs may average up to 0.7
        // C.
        EXPECT_LT(meanEdge - meanMeasured, 0.4) << "month " << month << ": step " << meanEdge << " C along hole edges, "
                                                << meanMeasured << " C between measured neighbours";
    }
}

TEST(FilledPilotCharts, DataNotesCountsAddUp)
{
    const std::string notes = ReadAll(kFolder + "DATA.txt");
    const char* quantities[4] = {"Pressure", "Sea temperature", "Air temperature", "Dew point"};
    for (int q = 0; q < 4; ++q) {
        // The search key includes the following "  month" line, so the bare word "Pressure"
        // elsewhere in the notes is not matched.
        const std::size_t at = notes.find(std::string("\n") + quantities[q] + "\n  month");
        ASSERT_NE(at, std::string::npos) << quantities[q];
        // at points at the leading newline, so the search from at + 1 finds the end of the name
        // line. The header line after it is then dropped by getline.
        std::istringstream table(notes.substr(notes.find('\n', at + 1) + 1));
        std::string header;
        std::getline(table, header);
        for (int month = 1; month <= 12; ++month) {
            int m = 0, windCells = 0, measured = 0, atlas = 0, interpolated = 0, none = 0;
            ASSERT_TRUE(table >> m >> windCells >> measured >> atlas >> interpolated >> none) << quantities[q];
            ASSERT_EQ(m, month);
            EXPECT_EQ(measured + atlas + interpolated + none, windCells) << quantities[q] << " month " << month;
            // Every cell with wind must have a value for each quantity, whatever its origin.
            EXPECT_EQ(none, 0) << quantities[q] << " month " << month;

            // The same counts from the files themselves.
            const std::string pch = ReadAll(kFolder + ChartName(1, month, "pch"));
            const std::string org = ReadAll(kFolder + ChartName(1, month, "origin"));
            int counted[4] = {}, wind = 0;
            for (std::size_t k = 0; k < 180u * 360u; ++k) {
                // Only cells with a mean wind take part, as in the table.
                if (Word(pch, 84 * k + 72) == tsr2::kPilotChartNoData) continue;
                ++wind;
                // The origin byte indexes the counters: 1 measured, 2 atlas, 3 interpolated. Those
                // three counts are compared with the table.
                ++counted[static_cast<unsigned char>(org[4 * k + q])];
            }
            EXPECT_EQ(wind, windCells) << quantities[q] << " month " << month;
            EXPECT_EQ(counted[1], measured) << quantities[q] << " month " << month;
            EXPECT_EQ(counted[2], atlas) << quantities[q] << " month " << month;
            EXPECT_EQ(counted[3], interpolated) << quantities[q] << " month " << month;
        }
    }
}

TEST(FilledPilotCharts, CellCommandShowsWhereEachValueComesFrom)
{
    // The command takes latitude before longitude.
    const auto r = tsr2::test::RunTsr2("cell -55.5 0.5 --month 7 --json");
    ASSERT_EQ(r.status, 0) << r.out;
    for (const char* field : {"\"seaTemperatureOrigin\": \"atlas\"", "\"airTemperatureOrigin\": ",
                              "\"dewPointOrigin\": ", "\"pressureOrigin\": "})
        EXPECT_NE(r.out.find(field), std::string::npos) << field << "\n" << r.out;
    const auto land = tsr2::test::RunTsr2("cell 47.5 2.5 --month 7 --json");  // France: no values, no origins
    ASSERT_EQ(land.status, 0) << land.out;
    EXPECT_NE(land.out.find("\"seaTemperatureOrigin\": null"), std::string::npos) << land.out;
    const auto text = tsr2::test::RunTsr2("cell -55.5 0.5 --month 7");
    EXPECT_NE(text.out.find("(atlas)"), std::string::npos) << text.out;
}

TEST(FilledPilotCharts, OriginReaderRefusesDamagedFiles)
{
    const fs::path dir = fs::temp_directory_path() / ("tsr2-origin-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string chart = (dir / "0101.pch").string();
    tsr2::CellValueOrigins o;
    // The origins are looked up beside the chart under the same stem with ".origin", as the writes
    // below show. No such file exists yet.
    EXPECT_FALSE(tsr2::ReadCellValueOrigins(chart, 1, 0, o));  // missing
    {
        std::ofstream f(dir / "0101.origin", std::ios::binary);
        f << "\x01\x02";  // too short
    }
    EXPECT_FALSE(tsr2::ReadCellValueOrigins(chart, 1, 0, o));
    {
        std::ofstream f(dir / "0101.origin", std::ios::binary);
        // The file has the full size and every byte set to 1, which is Measured. Byte 5 is the
        // second quantity of record 1.
        std::string bytes(4u * 180 * 360, '\x01');
        bytes[5] = '\x09';  // unknown code in record 1
        f << bytes;
    }
    // Record 0 still reads, so a bad code refuses only the record that holds it.
    EXPECT_TRUE(tsr2::ReadCellValueOrigins(chart, 1, 0, o));
    EXPECT_EQ(o.Pressure, ValueOrigin::Measured);
    EXPECT_FALSE(tsr2::ReadCellValueOrigins(chart, 1, 1, o));
    // 64800 is one past the last record.
    EXPECT_FALSE(tsr2::ReadCellValueOrigins(chart, 1, 180u * 360u, o));  // past the end
    fs::remove(dir / "0101.origin");
    // A folder takes the place of the origin file.
    fs::create_directory(dir / "0101.origin");
    EXPECT_FALSE(tsr2::ReadCellValueOrigins(chart, 1, 0, o));  // a folder
    fs::remove_all(dir);
}
