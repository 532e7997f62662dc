// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Record addressing, 5-degree widening, the open-file cache and damaged files,
// on small fixture files written here.
#include "climate/PilotChart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using tsr2::PilotChartCell;
using tsr2::PilotChartError;
using tsr2::PilotChartReader;

namespace {

void PutWord(std::vector<unsigned char>& b, std::size_t at, int v)
{
    b[at] = static_cast<unsigned char>(v & 0xFF);
    b[at + 1] = static_cast<unsigned char>((v >> 8) & 0xFF);
}

// Fixture files: every record carries its own row and column, and the month, in
// values that lie in their fields' ranges (pressure 900.0 mb + row / 10, sea
// temperature 50.00 F + column / 100).
constexpr int kRowBase = 9000, kColumnBase = 5000;

class PilotChartFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("tsr2_pch_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        for (int month : {1, 2}) {
            Write1(month);
            Write5(month);
        }
    }
    void TearDown() override { fs::remove_all(dir_); }

    void Write1(int month)
    {
        std::vector<unsigned char> b(tsr2::kPilotChart1Size, 0);
        for (int i = 0; i < 180 * 360; ++i) {
            const std::size_t r = static_cast<std::size_t>(i) * 84;
            PutWord(b, r + 74, kRowBase + i / 360);        // Pressure: row
            PutWord(b, r + 78, kColumnBase + i % 360);     // SeaTemperature: column
            PutWord(b, r + 82, month);      // DewPoint = month
            PutWord(b, r + 72, 1000 + i % 7);
        }
        Save("01", month, b);
    }
    void Write5(int month)
    {
        std::vector<unsigned char> b(tsr2::kPilotChart5Size, 0);
        for (int i = 0; i < 36 * 72; ++i) {
            const std::size_t r = static_cast<std::size_t>(i) * 50;
            PutWord(b, r + 40, kRowBase + i / 72);     // pressure: row
            PutWord(b, r + 44, kColumnBase + i % 72);  // sea temperature: column
            PutWord(b, r + 48, month);   // dew point = month
        }
        Save("05", month, b);
    }
    void Save(const char* res, int month, const std::vector<unsigned char>& b)
    {
        char name[16];
        std::snprintf(name, sizeof name, "%s%.2d.pch", res, month);
        std::ofstream(dir_ / name, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
    }
    std::string Folder() const { return dir_.string(); }

    fs::path dir_;
};

}  // namespace

TEST(PilotChartIndex, PositionsToRecords)
{
    struct Case {
        int resolution;
        double lat, lon;
        std::size_t index;
    } cases[] = {
        {1, 0.5, 0.5, 90 * 360 + 180},       // 32580
        {1, -0.5, -0.5, 89 * 360 + 179},     // 32219
        {1, 0.5, 190.0, 90 * 360 + 10},      // 190 is -170
        {1, 0.5, -170.0, 90 * 360 + 10},
        {1, 0.5, -190.0, 90 * 360 + 350},    // -190 is 170
        {1, 0.5, 550.0, 90 * 360 + 10},      // more than one turn
        {1, 0.5, 360.0, 90 * 360 + 180},
        {1, -90.0, -180.0, 0},
        {1, 89.9, 179.9, 180 * 360 - 1},
        {1, 90.0, 0.5, 179 * 360 + 180},     // clamped into the last row
        {1, 0.5, 180.0, 90 * 360 + 359},     // clamped into the last column, not the next row
        {1, 90.0, 180.0, 180 * 360 - 1},
        {5, 12.3, -62.7, 20 * 72 + 23},      // 1463
        {5, 90.0, 180.0, 36 * 72 - 1},
        {5, -90.0, -180.0, 0},
        {5, -0.1, 0.1, 17 * 72 + 36},
    };
    for (const Case& c : cases) {
        const std::size_t got = c.resolution == 1 ? tsr2::PilotChartIndex1(c.lon, c.lat) : tsr2::PilotChartIndex5(c.lon, c.lat);
        EXPECT_EQ(got, c.index) << c.resolution << " deg, " << c.lat << ", " << c.lon;
    }
}

TEST(PilotChartIndex, RejectsPositionsOffTheGlobe)
{
    for (double lat : {90.01, -91.0, std::nan(""), double(INFINITY)})
        EXPECT_THROW(tsr2::PilotChartIndex1(0.0, lat), std::invalid_argument) << lat;
    EXPECT_THROW(tsr2::PilotChartIndex5(std::nan(""), 0.0), std::invalid_argument);
}

TEST(PilotChartWidening, FiveDegreeRecordBecomesCell)
{
    struct Case {
        int calms;       // 1/100 %
        int wave;        // 1/1000 ft
        int windCalms;   // expected whole %
        int waveHeight;  // expected 1/100 ft
    } cases[] = {
        {1250, 6404, 12, 640},   // 12.5 % rounds to even
        {1350, 6409, 14, 640},   // 13.5 % rounds to even; wave truncated
        {1251, 9, 13, 0},
        {0, 32767, 0, 32767},    // no wave data stays no data
        {-100, 32767, -1, 32767},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> r(50, 0);
        for (int k = 0; k < 8; ++k) {
            PutWord(r, 2 * k, 1000 + k);
            PutWord(r, 16 + 2 * k, 100 * k);
        }
        PutWord(r, 32, c.calms);
        r[34] = 18;
        r[35] = 2;
        r[36] = 255;
        r[37] = 77;
        PutWord(r, 38, 2563);
        PutWord(r, 40, 10064);
        PutWord(r, 42, c.wave);
        PutWord(r, 44, 5144);
        PutWord(r, 46, -1234);
        PutWord(r, 48, 4237);
        PilotChartCell cell;
        std::memset(&cell, 0x55, sizeof cell);  // leftovers of an earlier cell
        tsr2::WidenFiveDegreeRecord(r.data(), cell);
        for (int k = 0; k < 8; ++k) {
            EXPECT_EQ(cell.WindSpeed[k], 1000 + k);
            EXPECT_EQ(cell.WindFrequency[k], 100 * k);
            EXPECT_EQ(cell.CurrentSpeed[k], tsr2::kPilotChartNoRose);  // no currents at 5 degrees
        }
        EXPECT_TRUE(tsr2::CurrentRoseAbsent(cell));
        EXPECT_EQ(tsr2::CurrentDirection(cell, 1), 0);
        EXPECT_EQ(cell.WindCalms, c.windCalms) << c.calms;
        EXPECT_EQ(cell.WaveHeight, c.waveHeight) << c.wave;
        EXPECT_EQ(cell.GalePercent, 18);
        EXPECT_EQ(cell.HeavyIcingPercent, 2);
        EXPECT_EQ(cell.LightIcingPercent, 255);
        EXPECT_EQ(cell.MeanWindSpeed, 2563);
        EXPECT_EQ(cell.Pressure, 10064);
        EXPECT_EQ(cell.SeaTemperature, 5144);
        EXPECT_EQ(cell.AirTemperature, -1234);
        EXPECT_EQ(cell.DewPoint, 4237);
    }
}

TEST_F(PilotChartFiles, ReadsTheAddressedRecord)
{
    PilotChartReader reader(Folder());
    struct Case {
        int resolution;
        double lat, lon;
        int row, col;
    } cases[] = {
        {1, 0.5, 0.5, 90, 180}, {1, -0.5, -0.5, 89, 179}, {1, 15.5, -39.5, 105, 140}, {1, 90.0, 180.0, 179, 359},
        {1, -89.5, 190.0, 0, 10}, {5, 12.3, -62.7, 20, 23}, {5, 90.0, 180.0, 35, 71}, {5, -90.0, -180.0, 0, 0},
    };
    for (const Case& c : cases) {
        const PilotChartCell& cell = reader.Read(c.resolution, 1, c.lon, c.lat);
        EXPECT_EQ(cell.Pressure - kRowBase, c.row) << c.lat << ", " << c.lon;
        EXPECT_EQ(cell.SeaTemperature - kColumnBase, c.col) << c.lat << ", " << c.lon;
        EXPECT_EQ(&cell, &reader.Cell());
    }
}

TEST_F(PilotChartFiles, CacheKeepsEachMonthOpenAndReadsTheRightFile)
{
    PilotChartReader reader(Folder());
    for (int i = 0; i < 100; ++i) reader.Read(1, 1, i * 0.7, 10.0);
    EXPECT_EQ(reader.OpenCount(), 1);
    for (int i = 0; i < 4; ++i) {
        const int month = 1 + i % 2;
        EXPECT_EQ(reader.Read(1, month, 0.5, 0.5).DewPoint, month);
        EXPECT_EQ(reader.Month(), month);
    }
    EXPECT_EQ(reader.Read(5, 2, 0.5, 0.5).DewPoint, 2);
    EXPECT_EQ(reader.Resolution(), 5);
    EXPECT_EQ(reader.Read(1, 2, 0.5, 0.5).DewPoint, 2);
    EXPECT_EQ(reader.OpenCount(), 3);  // 0101, 0102, 0502: each opened once
}

TEST_F(PilotChartFiles, MonthBelowOneKeepsTheCell)
{
    PilotChartReader reader(Folder());
    reader.Read(1, 2, -39.5, 15.5);
    const PilotChartCell before = reader.Cell();
    reader.Read(1, 0, 100.0, -50.0);
    EXPECT_EQ(std::memcmp(&before, &reader.Cell(), sizeof before), 0);
    EXPECT_EQ(reader.Month(), 2);
}

TEST_F(PilotChartFiles, BadArgumentsAreRejected)
{
    PilotChartReader reader(Folder());
    EXPECT_THROW(reader.Read(2, 1, 0, 0), std::invalid_argument);
    EXPECT_THROW(reader.Read(1, 13, 0, 0), std::invalid_argument);
    EXPECT_THROW(reader.Read(1, 1, 0, 95), std::invalid_argument);
}

TEST_F(PilotChartFiles, MissingFileNamesItAndKeepsTheCell)
{
    PilotChartReader reader(Folder());
    reader.Read(1, 1, 0.5, 0.5);
    const PilotChartCell before = reader.Cell();
    try {
        reader.Read(1, 3, 0.5, 0.5);
        FAIL() << "no error for a missing file";
    } catch (const PilotChartError& e) {
        EXPECT_EQ(e.GetKind(), PilotChartError::Kind::MissingFile);
        EXPECT_NE(std::string(e.what()).find("0103.pch"), std::string::npos) << e.what();
        EXPECT_EQ(e.Path(), reader.FilePath(1, 3));
    }
    EXPECT_EQ(std::memcmp(&before, &reader.Cell(), sizeof before), 0);
    EXPECT_EQ(reader.Month(), 1);
    // The open file is still usable afterwards.
    EXPECT_EQ(reader.Read(1, 1, -0.5, -0.5).Pressure, kRowBase + 89);
}

TEST_F(PilotChartFiles, DamagedFilesAreRefusedWhole)
{
    struct Case {
        const char* name;
        int resolution, month;
        std::size_t size;
    } cases[] = {
        {"0103.pch", 1, 3, tsr2::kPilotChart1Size - 84},  // cut short by one record
        {"0104.pch", 1, 4, 0},
        {"0105.pch", 1, 5, tsr2::kPilotChart1Size + 1},
        {"0503.pch", 5, 3, tsr2::kPilotChart5Size - 50},
        {"0504.pch", 5, 4, tsr2::kPilotChart1Size},       // a 1-degree file under a 5-degree name
    };
    for (const Case& c : cases) {
        std::ofstream(dir_ / c.name, std::ios::binary) << std::string(c.size, '\0');
        PilotChartReader reader(Folder());
        try {
            // The last record would lie past the end of the short files.
            reader.Read(c.resolution, c.month, 179.5, 89.5);
            ADD_FAILURE() << c.name << " accepted";
        } catch (const PilotChartError& e) {
            EXPECT_EQ(e.GetKind(), PilotChartError::Kind::DamagedFile) << c.name;
            const std::string what = e.what();
            EXPECT_NE(what.find(c.name), std::string::npos) << what;
            EXPECT_NE(what.find("damaged"), std::string::npos) << what;
        }
    }
    fs::create_directory(dir_ / "0106.pch");
    PilotChartReader reader(Folder());
    EXPECT_THROW(reader.Read(1, 6, 0, 0), PilotChartError);
}

TEST_F(PilotChartFiles, GlobalEntryPointsShareOneCurrentCell)
{
    tsr2::SetPilotChartFolder(Folder());
    tsr2::ReadPilotChartCell(1, 2, 0.5, 0.5);
    EXPECT_EQ(tsr2::CurrentPilotChartCell().Pressure, kRowBase + 90);
    EXPECT_EQ(tsr2::CurrentPilotChartCell().DewPoint, 2);
    EXPECT_EQ(tsr2::GlobalPilotChartReader().Month(), 2);
    tsr2::ReadPilotChartCell(5, 1, 0.5, 0.5);
    EXPECT_EQ(tsr2::CurrentPilotChartCell().Pressure, kRowBase + 18);
    EXPECT_EQ(tsr2::CurrentDirection(1), 0);  // 5-degree cells carry no currents
}

// A chart file replaced, rewritten or cut short while a reader holds it: the reader
// goes on with what it read (a mapping of the file would fault on the missing pages),
// and a reader that comes later reads the file as it is now.
TEST_F(PilotChartFiles, AFileChangedUnderAReaderKeepsWhatWasRead)
{
    PilotChartReader reader(Folder());
    EXPECT_EQ(reader.Read(1, 1, 0.5, 0.5).DewPoint, 1);
    EXPECT_EQ(reader.Read(1, 2, 0.5, 0.5).DewPoint, 2);
    EXPECT_EQ(reader.Read(5, 1, 0.5, 0.5).DewPoint, 1);

    // Cut short in place (the same file, now 84 bytes).
    fs::resize_file(dir_ / "0101.pch", 84);
    fs::resize_file(dir_ / "0501.pch", 0);
    // Rewritten in place with other values, and replaced by another file.
    const auto saved = dir_ / "saved";
    fs::create_directory(saved);
    {
        std::vector<unsigned char> b(tsr2::kPilotChart1Size, 0);
        for (int i = 0; i < 180 * 360; ++i) {
            PutWord(b, static_cast<std::size_t>(i) * 84 + 74, kRowBase);
            PutWord(b, static_cast<std::size_t>(i) * 84 + 78, kColumnBase);
            PutWord(b, static_cast<std::size_t>(i) * 84 + 82, 7);
        }
        std::fstream(dir_ / "0102.pch", std::ios::binary | std::ios::in | std::ios::out)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }

    // Every cell, far from the ones read so far, still comes from the file as read.
    for (double lat : {-89.5, -0.5, 45.5, 89.5})
        for (double lon : {-179.5, 0.5, 120.5, 179.5}) {
            const PilotChartCell& c1 = reader.Read(1, 1, lon, lat);
            EXPECT_EQ(c1.Pressure - kRowBase, static_cast<int>(lat + 90)) << lat << ", " << lon;
            EXPECT_EQ(c1.SeaTemperature - kColumnBase, static_cast<int>(lon + 180)) << lat << ", " << lon;
            EXPECT_EQ(c1.DewPoint, 1);
            EXPECT_EQ(reader.Read(1, 2, lon, lat).DewPoint, 2);
            EXPECT_EQ(reader.Read(5, 1, lon, lat).Pressure - kRowBase, static_cast<int>((lat + 90) / 5));
        }

    // A new reader sees the files as they are now: the rewritten one's new values, and
    // the cut ones as damaged.
    PilotChartReader later(Folder());
    EXPECT_EQ(later.Read(1, 2, 0.5, 0.5).DewPoint, 7);
    for (int resolution : {1, 5}) {
        try {
            later.Read(resolution, 1, 0.5, 0.5);
            ADD_FAILURE() << "a cut file was read";
        } catch (const PilotChartError& e) {
            EXPECT_EQ(e.GetKind(), PilotChartError::Kind::DamagedFile);
            EXPECT_NE(std::string(e.what()).find("damaged"), std::string::npos) << e.what();
        }
    }
    // The first reader is still unaffected.
    EXPECT_EQ(reader.Read(1, 2, 100.5, 10.5).DewPoint, 2);
}

// Values no sea or sky can hold make a cell "no data", reported once per cell and
// file with the file and the cell named; the cells around it are read as before.
TEST_F(PilotChartFiles, ValuesOutOfRangeMakeTheCellNoDataWithAWarning)
{
    struct Case {
        const char* name;
        int offset;     // of the word (or byte) in the 84-byte record
        int value;
        bool byte;
        const char* problem;  // part of the warning
    } cases[] = {
        {"wind frequency 300 %", 50 + 2, 30000, false, "the wind frequency from NE is 300.00 %"},
        {"wind speed -30 kn", 34 + 4, -3000, false, "the wind speed from E is -30.00 kn"},
        {"wave height -5 ft", 76, -500, false, "the wave height is -5.00 ft"},
        {"sea at 320 F", 78, 32000, false, "the sea temperature is 320.00 F"},
        {"pressure 0 mb", 74, 0, false, "the pressure is 0.0 mb"},
        {"mean wind -1 kn", 72, -100, false, "the mean wind speed is -1.00 kn"},
        {"current of 99 kn", 0 + 14, 9900, false, "the current speed toward NW is 99.00 kn"},
        {"current frequency -1 %", 16, -100, false, "the current frequency toward N is -1.00 %"},
        {"calms 150 %", 66, 150, false, "the frequency of calms is 150 %"},
        {"gales 101 %", 68, 101, true, "the frequency of gales is 101 %"},
        {"air at 200 F", 80, 20000, false, "the air temperature is 200.00 F"},
        {"dew point -100 F", 82, -10000, false, "the dew point is -100.00 F"},
        {"wind frequencies adding to 180 %", 50 + 4, 9000, false, "the wind frequencies add up to 180.00 %"},
    };
    std::vector<tsr2::PilotChartCellWarning> warnings;
    tsr2::SetPilotChartWarningHandler([&](const tsr2::PilotChartCellWarning& w) { warnings.push_back(w); });
    const std::size_t damaged = 100 * 360 + 200;  // 10.5 N 20.5 E
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        warnings.clear();
        // A sound record with a wind rose, then the one bad value.
        std::vector<unsigned char> b(tsr2::kPilotChart1Size, 0);
        for (int i = 0; i < 180 * 360; ++i) {
            const std::size_t r = static_cast<std::size_t>(i) * 84;
            PutWord(b, r + 74, kRowBase + i / 360);
            PutWord(b, r + 78, kColumnBase + i % 360);
            PutWord(b, r + 72, 1500);
            PutWord(b, r + 34, 1500);  // N wind at 15 kn
            PutWord(b, r + 50, 9000);  // from N 90 % of the time
        }
        const std::size_t at = damaged * 84 + static_cast<std::size_t>(c.offset);
        if (c.byte) b[at] = static_cast<unsigned char>(c.value);
        else PutWord(b, at, c.value);
        Save("01", 3, b);

        PilotChartReader reader(Folder());
        for (int twice = 0; twice < 2; ++twice) {
            const PilotChartCell& cell = reader.Read(1, 3, 20.5, 10.5);
            EXPECT_TRUE(tsr2::CellHasNoData(cell));
            EXPECT_TRUE(tsr2::WindRoseAbsent(cell));
            EXPECT_TRUE(tsr2::CurrentRoseAbsent(cell));
            EXPECT_EQ(cell.SeaTemperature, tsr2::kPilotChartNoData);
            EXPECT_EQ(cell.WaveHeight, tsr2::kPilotChartNoData);
            EXPECT_EQ(cell.GalePercent, tsr2::kPilotChartNoPercent);
        }
        // Its neighbours are read as they are.
        const PilotChartCell& next = reader.Read(1, 3, 21.5, 10.5);
        EXPECT_EQ(next.MeanWindSpeed, 1500);
        EXPECT_EQ(next.SeaTemperature, kColumnBase + 201);
        ASSERT_EQ(warnings.size(), 1u);
        const auto& w = warnings.front();
        EXPECT_EQ(w.Path, reader.FilePath(1, 3));
        EXPECT_EQ(w.Index, damaged);
        EXPECT_EQ(w.Row, 100);
        EXPECT_EQ(w.Column, 200);
        EXPECT_NE(w.Problem.find(c.problem), std::string::npos) << w.Problem;
        const std::string text = w.Message();
        EXPECT_NE(text.find("0103.pch"), std::string::npos) << text;
        EXPECT_NE(text.find("10.5\u00B0 N 20.5\u00B0 E"), std::string::npos) << text;
        EXPECT_NE(text.find(c.problem), std::string::npos) << text;
        EXPECT_EQ(tsr2::PilotChartCellProblem(next), "");
    }
    tsr2::SetPilotChartWarningHandler({});
}

TEST_F(PilotChartFiles, FiveDegreeValuesOutOfRangeToo)
{
    std::vector<tsr2::PilotChartCellWarning> warnings;
    tsr2::SetPilotChartWarningHandler([&](const tsr2::PilotChartCellWarning& w) { warnings.push_back(w); });
    std::vector<unsigned char> b(tsr2::kPilotChart5Size, 0);
    for (int i = 0; i < 36 * 72; ++i) {
        const std::size_t r = static_cast<std::size_t>(i) * 50;
        PutWord(b, r + 38, 1200);
        PutWord(b, r + 40, kRowBase + i / 72);
        PutWord(b, r + 44, kColumnBase + i % 72);
    }
    const std::size_t damaged = 20 * 72 + 23;  // 12.3 N 62.7 W
    PutWord(b, damaged * 50 + 42, -2000);      // waves of -2 ft (1/1000 ft)
    Save("05", 3, b);
    PilotChartReader reader(Folder());
    EXPECT_TRUE(tsr2::CellHasNoData(reader.Read(5, 3, -62.7, 12.3)));
    EXPECT_EQ(reader.Read(5, 3, -57.7, 12.3).MeanWindSpeed, 1200);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].Index, damaged);
    EXPECT_NE(warnings[0].Message().find("0503.pch"), std::string::npos);
    EXPECT_NE(warnings[0].Problem.find("the wave height is -2.00 ft"), std::string::npos) << warnings[0].Problem;
    tsr2::SetPilotChartWarningHandler({});
}

// The quick check made of every record as a file is read and the texts of a damaged
// cell use the same ranges: a cell near the edges of them is either sound or named.
TEST(PilotChartRanges, TheQuickCheckAndTheTextsAgree)
{
    std::mt19937 rng(7);
    auto near = [&](std::initializer_list<int> edges) {
        const std::vector<int> e(edges);
        return static_cast<std::int16_t>(e[rng() % e.size()] + static_cast<int>(rng() % 3) - 1);
    };
    int sound = 0, damaged = 0;
    for (int n = 0; n < 200000; ++n) {
        PilotChartCell c{};
        const bool windAbsent = rng() % 8 == 0, currentAbsent = rng() % 4 == 0;
        for (int k = 0; k < 8; ++k) {
            c.WindSpeed[k] = windAbsent ? tsr2::kPilotChartNoRose : near({0, 1000, 15000});
            c.WindFrequency[k] = near({0, 1250, 10000});
            c.CurrentSpeed[k] = currentAbsent ? tsr2::kPilotChartNoRose : near({0, 50, 1000});
            c.CurrentFrequency[k] = near({0, 1250, 10000});
        }
        c.CurrentCalms = near({0, 100, 10000});
        c.WindCalms = near({-1, 5, 100});
        c.GalePercent = static_cast<std::uint8_t>(rng() % 4 == 0 ? 255 : 99 + rng() % 3);
        c.HeavyIcingPercent = static_cast<std::uint8_t>(rng() % 102);
        c.LightIcingPercent = static_cast<std::uint8_t>(rng() % 102);
        c.MeanWindSpeed = rng() % 8 == 0 ? tsr2::kPilotChartNoData : near({0, 1500, 15000});
        c.Pressure = near({8500, 10130, 11000});
        c.WaveHeight = near({0, 600, 6000});
        c.SeaTemperature = near({2500, 7000, 10500});
        c.AirTemperature = near({-8000, 7000, 13500});
        c.DewPoint = near({-9000, 6000, 10000});
        for (int resolution : {1, 5}) {
            const std::string problem = tsr2::PilotChartCellProblem(c, resolution);
            EXPECT_NE(problem, "a value is out of its range") << "the check and the texts disagree";
            (problem.empty() ? sound : damaged)++;
        }
    }
    // Both kinds were met many times.
    EXPECT_GT(sound, 1000);
    EXPECT_GT(damaged, 1000);
}
