#include "app/core/Folders.h"
#include "app/core/Settings.h"
#include "passage/Passage.h"
#include "tests/support/RunTsr2.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace tsr2;

namespace {

class SettingsStore : public ::testing::Test {
protected:
    std::filesystem::path dir;
    std::string file;

    void SetUp() override
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "tsr2-settings-XXXXXX").string();
        dir = ::mkdtemp(tmpl.data());
        file = (dir / "sub" / "TSR.ini").string();
        SetSettingsFile(file);
    }
    void TearDown() override
    {
        SetSettingsFile("");
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    SettingsRecord Load()
    {
        SettingsRecord r;
        LoadSettings(r);
        return r;
    }
    // Every group value of the defaults, written out, then changed by `edit`.
    void WriteAllGroups()
    {
        SettingsRecord r = Load();
        ASSERT_TRUE(SaveSettings(r));
    }
};

}  // namespace

TEST_F(SettingsStore, EmptyStoreGivesEveryDefault)
{
    const SettingsRecord r = Load();
    EXPECT_TRUE(r.UseCurrents);
    EXPECT_TRUE(r.AvgWindFlag);
    EXPECT_TRUE(r.AvgCurrFlag);
    EXPECT_TRUE(r.DisplayCurrentRose);
    EXPECT_TRUE(r.DisplayWindRose);
    EXPECT_FALSE(r.DoNotUse5DegreeData);
    EXPECT_EQ(r.DataResolution, 1);
    EXPECT_EQ(r.GCResolution, 1);
    EXPECT_EQ(r.Units.SpeedUnits, 0);
    for (bool shown : r.DisplayLocationClass) EXPECT_FALSE(shown);
    EXPECT_EQ(r.LocationStyles, DefaultLocationStyles());
    EXPECT_EQ(r.LocationStyles[0].SymbolIndex, 165);
    EXPECT_EQ(r.LocationStyles[12].FontColor, RGBColor(128, 128, 0));
    EXPECT_EQ(r.LocationStyles[13].SymbolSize, 100);
    ASSERT_EQ(r.IRParams.size(), 15u);
    EXPECT_EQ(r.IRParams[0], "Great Circle Distance");
    EXPECT_EQ(r.IRParams[14], "Percent Chance of Gales");
    EXPECT_EQ(r.Color(LandColor), 208 + 256 * 255 + 65536 * 191);
    EXPECT_EQ(r.Color(ActivePassageColor), RGBColor(0, 255, 0));
    EXPECT_EQ(r.Color(CurrentOverlayColor), RGBColor(0, 0, 255));
    EXPECT_FALSE(std::filesystem::exists(file)) << "reading creates nothing";
}

TEST_F(SettingsStore, NamesIgnoreCaseAndKeepTheirSpelling)
{
    ASSERT_TRUE(WriteBool("DisplayLightHouses", true));
    EXPECT_TRUE(ReadBool("DisplayLighthouses", false));
    EXPECT_TRUE(Load().DisplayLocationClass[8]);
    ASSERT_TRUE(WriteBool("displaylighthouses", false));
    const auto stored = StoredSettings();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].first, "DisplayLightHouses");
    EXPECT_EQ(stored[0].second, "0");
    ASSERT_TRUE(WriteString("Default Profile", "/boats/a b.vp"));
    EXPECT_EQ(ReadString("DEFAULT PROFILE", ""), "/boats/a b.vp");
    ASSERT_TRUE(WriteString("Note", "a, b"));
    EXPECT_EQ(ReadString("note", ""), "a, b");
    ASSERT_TRUE(DeleteSetting("NOTE"));
    EXPECT_FALSE(SettingExists("Note"));
}

TEST_F(SettingsStore, ValuesOfTheWrongTypeOrRangeFallBack)
{
    ASSERT_TRUE(WriteString("UseCurrents", "yes"));
    ASSERT_TRUE(WriteInteger("GCResolution", 7));
    ASSERT_TRUE(WriteInteger("SpeedUnits", 2));
    ASSERT_TRUE(WriteInteger("DistanceUnits", 4));
    ASSERT_TRUE(WriteInteger("AvgWindFlag", 5));
    SettingsRecord r;  // zero at start-up
    LoadSettings(r);
    EXPECT_TRUE(r.UseCurrents) << "wrong type gives the default";
    EXPECT_EQ(r.GCResolution, 0) << "out of range leaves the start-up value";
    EXPECT_EQ(r.Units.SpeedUnits, 2);
    EXPECT_EQ(r.Units.DistanceUnits, 0);
    EXPECT_TRUE(r.AvgWindFlag) << "any non-zero integer is True";

    r.Units.DistanceUnits = 1;
    LoadSettings(r);
    EXPECT_EQ(r.Units.DistanceUnits, 1) << "out of range leaves the setting as it was";
}

TEST_F(SettingsStore, LocationStylesDefaultAsAGroup)
{
    WriteAllGroups();
    ASSERT_TRUE(WriteInteger("LocationFontSizeNew3", 77));
    ASSERT_TRUE(WriteInteger("LocationFontSizeNew9", 99));
    EXPECT_EQ(Load().LocationStyles[3].FontSize, 77);

    ASSERT_TRUE(DeleteSetting("LocationSymbolColor5"));
    const SettingsRecord r = Load();
    EXPECT_EQ(r.LocationStyles[3].FontSize, DefaultLocationStyles()[3].FontSize)
        << "a class before the gap is reset with the whole table";
    EXPECT_EQ(r.LocationStyles[5], DefaultLocationStyles()[5]);
    EXPECT_EQ(r.LocationStyles[9].FontSize, 99) << "classes after the gap read over the defaults";
}

TEST_F(SettingsStore, ColoursDefaultAsAGroup)
{
    WriteAllGroups();
    ASSERT_TRUE(WriteInteger("LandColor", RGBColor(1, 2, 3)));
    EXPECT_EQ(Load().Color(LandColor), RGBColor(1, 2, 3));
    ASSERT_TRUE(DeleteSetting("CurrentOverlayColor"));
    EXPECT_EQ(Load().Colors, DefaultColors()) << "one missing colour resets all thirteen";
}

TEST_F(SettingsStore, InstantReportOrder)
{
    WriteAllGroups();
    ASSERT_TRUE(WriteString("IRParam0", "Elapsed Time"));
    ASSERT_TRUE(WriteString("IRParam3", "Great Circle Distance"));
    SettingsRecord r = Load();
    ASSERT_EQ(r.IRParams.size(), 15u);
    EXPECT_EQ(r.IRParams[0], "Elapsed Time");
    EXPECT_EQ(r.IRParams[3], "Great Circle Distance");

    // An empty entry restores the default list and the later entries are appended to it.
    ASSERT_TRUE(WriteString("IRParam13", ""));
    r = Load();
    ASSERT_EQ(r.IRParams.size(), 16u);
    EXPECT_EQ(r.IRParams[0], "Great Circle Distance");
    EXPECT_EQ(r.IRParams[15], "Percent Chance of Gales");
}

TEST_F(SettingsStore, ConfigOptionAndEnvironment)
{
    std::vector<std::string> args = {"show", "--config", "/x/y.ini", "--json"};
    ASSERT_TRUE(TakeConfigOption(args));
    EXPECT_EQ(args, (std::vector<std::string>{"show", "--json"}));
    EXPECT_EQ(SettingsFile(), "/x/y.ini");
    args = {"--config=/z.ini"};
    ASSERT_TRUE(TakeConfigOption(args));
    EXPECT_TRUE(args.empty());
    EXPECT_EQ(SettingsFile(), "/z.ini");
    args = {"--config"};
    EXPECT_FALSE(TakeConfigOption(args));

    SetSettingsFile("");
    setenv("TSR2_CONFIG", "/env/t.ini", 1);
    EXPECT_EQ(SettingsFile(), "/env/t.ini");
    unsetenv("TSR2_CONFIG");
    EXPECT_NE(SettingsFile().find("Kelpforge/TSR.ini"), std::string::npos);
}

TEST_F(SettingsStore, FoldersAndTheWorkspace)
{
    EXPECT_EQ(RememberedFolder("LastDirectory"), MyPassagesFolder());
    EXPECT_NE(MyPassagesFolder().find("/My Passages/"), std::string::npos);
    RememberFolder("LastDirectory", "/trips");
    EXPECT_EQ(RememberedFolder("lastdirectory"), "/trips/");
    EXPECT_EQ(AppDataPath(), DefaultAppDataPath());
    EXPECT_NE(DefaultAppDataPath().find("Kelpforge/Tessaroute 2/"), std::string::npos);

    // A new passage takes the shipped NoName.VP unless "Default Profile" says otherwise.
    PassageWorkspace ws;
    AttachWorkspace(ws);
    EXPECT_EQ(ws.ProgramFolder(), ProgramFolder());
    EXPECT_EQ(ws.NewPassage().Profile.FileName, ProgramFolder() + "NoName.VP");
    ASSERT_TRUE(WriteString("Default Profile", ""));
    EXPECT_TRUE(ws.NewPassage().Profile.FileName.empty());
}

TEST_F(SettingsStore, GarbledFileGivesDefaultsAndStaysUsable)
{
    std::filesystem::create_directories(dir / "sub");
    {
        std::ofstream out(file);
        out << "[General\nbroken=\"\n\x01\x02\nGCResolution=zwei\n";
    }
    const SettingsRecord r = Load();
    EXPECT_EQ(r.Colors, DefaultColors());
    EXPECT_TRUE(r.UseCurrents);
    EXPECT_EQ(r.GCResolution, 1);
    ASSERT_TRUE(WriteInteger("Month", 3));
    EXPECT_EQ(ReadInteger("month", 0), 3);
}

TEST_F(SettingsStore, CommandLine)
{
    const std::string cfg = " --config '" + file + "'";
    auto r = tsr2::test::RunTsr2("settings set gcresolution 2" + cfg);
    ASSERT_EQ(r.status, 0) << r.out;
    r = tsr2::test::RunTsr2("settings set LandColor 10,20,30" + cfg);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(ReadInteger("LandColor", 0), RGBColor(10, 20, 30));
    r = tsr2::test::RunTsr2("settings get GCRESOLUTION" + cfg);
    EXPECT_EQ(r.out, "2\n");
    r = tsr2::test::RunTsr2("settings get UseCurrents" + cfg);
    EXPECT_EQ(r.out, "1\n") << "the default when not stored";
    r = tsr2::test::RunTsr2("settings set UseCurrents maybe" + cfg);
    EXPECT_EQ(r.status, 2);
    r = tsr2::test::RunTsr2("settings show" + cfg);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("GCResolution              2"), std::string::npos) << r.out;
    r = tsr2::test::RunTsr2("settings get NoSuchValue" + cfg);
    EXPECT_EQ(r.status, 1);

    setenv("TSR2_CONFIG", file.c_str(), 1);
    r = tsr2::test::RunTsr2("settings get gcresolution");
    unsetenv("TSR2_CONFIG");
    EXPECT_EQ(r.out, "2\n");
}

TEST_F(SettingsStore, OneNameSpelledSeveralWaysIsReadOneWayAndWrittenOnce)
{
    // A hand-edited file: the program's own spelling is not always among them.
    std::filesystem::create_directories(dir / "sub");
    std::ofstream(file) << "[General]\n"
                           "usecurrents=1\n"
                           "UseCurrents=0\n"
                           "USECURRENTS=1\n"
                           "gcresolution=0\n"
                           "GCRESOLUTION=2\n"
                           "Gcresolution=0\n"
                           "note=lower\n"
                           "Note=mixed\n";
    // The program's own spelling wins; otherwise the first in byte order.
    EXPECT_FALSE(ReadBool("usecurrents", true));
    EXPECT_FALSE(ReadBool("USECURRENTS", true));
    EXPECT_EQ(ReadInteger("gcresolution", 1), 2);
    EXPECT_EQ(ReadString("NOTE", ""), "mixed");
    // The whole record reads the same values as the single reads.
    const SettingsRecord r = Load();
    EXPECT_FALSE(r.UseCurrents);
    EXPECT_EQ(r.GCResolution, 2);
    const auto cli = tsr2::test::RunTsr2("settings get usecurrents --config '" + file + "'");
    EXPECT_EQ(cli.out, "0\n");

    // Writing leaves one spelling, and every reader sees the written value.
    ASSERT_TRUE(WriteBool("usecurrents", true));
    ASSERT_TRUE(WriteInteger("GcResolution", 0));
    ASSERT_TRUE(DeleteSetting("note"));
    const auto stored = StoredSettings();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0], (std::pair<std::string, std::string>{"GCRESOLUTION", "0"}));
    EXPECT_EQ(stored[1], (std::pair<std::string, std::string>{"UseCurrents", "1"}));
    EXPECT_TRUE(Load().UseCurrents);
    EXPECT_EQ(Load().GCResolution, 0);

    // The record's writer removes the other spellings too.
    std::ofstream(file, std::ios::app) << "usecurrents=0\n";
    SettingsRecord changed = Load();
    changed.UseCurrents = true;
    ASSERT_TRUE(SaveSettings(changed));
    std::ifstream in(file);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(text.find("usecurrents"), std::string::npos) << text;
    EXPECT_TRUE(Load().UseCurrents);
}

// Every listed setting can be read back by its name: a line without a name lists nothing.
TEST_F(SettingsStore, ListsOnlySettingsThatCanBeRead)
{
    std::filesystem::create_directories(dir / "sub");
    std::ofstream(file) << "[General]\n=5\n =6\nMonth=3\n";
    const auto stored = StoredSettings();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0], (std::pair<std::string, std::string>{"Month", "3"}));
    for (const auto& [name, value] : stored) EXPECT_EQ(ReadSettingString(name), value);
}
