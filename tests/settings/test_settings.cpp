// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "settings/Folders.h"
#include "settings/Settings.h"
#include "passage/Passage.h"
#include "tests/support/RunTsr2.h"

#include <QLockFile>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace tsr2;

namespace {

// Gives each test its own fresh temporary folder and points the store at a file inside a "sub"
// folder that does not exist yet, so a test sees either no file at all or one it wrote itself.
class SettingsStore : public ::testing::Test {
protected:
    std::filesystem::path dir;
    std::string file;

    void SetUp() override
    {
        // mkdtemp replaces the trailing XXXXXX in place, which is why the template is held in a
        // writable std::string and its data() is passed.
        std::string tmpl = (std::filesystem::temp_directory_path() / "tsr2-settings-XXXXXX").string();
        dir = ::mkdtemp(tmpl.data());
        // "sub" is never created here; tests that write the file by hand create it first, and the
        // store's own writers are expected to cope with the missing folder.
        file = (dir / "sub" / "TSR.ini").string();
        SetSettingsFile(file);
    }
    void TearDown() override
    {
        // An empty name sends the store back to its usual lookup (TSR2_CONFIG, then the default
        // path, as ConfigOptionAndEnvironment shows), so no later test inherits this test's file.
        SetSettingsFile("");
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::filesystem::remove_all(dir, ec);
    }
    SettingsRecord Load()
    {
        // A new record each time matters: LoadSettings leaves a field as it was when the stored
        // value is out of range, so reusing a record would carry earlier values into the result.
        SettingsRecord r;
        LoadSettings(r);
        return r;
    }
    // Every group value of the defaults, written out, then changed by `edit`.
    void WriteAllGroups()
    {
        // Loading from an empty store gives the defaults, and saving them puts every key of every
        // group in the file; a test can then delete a single key and see how the rest of its group
        // reacts.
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
    // Every location class starts hidden.
    for (bool shown : r.DisplayLocationClass) EXPECT_FALSE(shown);
    EXPECT_EQ(r.LocationStyles, DefaultLocationStyles());
    EXPECT_EQ(r.LocationStyles[0].SymbolIndex, 165);
    EXPECT_EQ(r.LocationStyles[12].FontColor, RGBColor(128, 128, 0));
    EXPECT_EQ(r.LocationStyles[13].SymbolSize, 100);
    ASSERT_EQ(r.IRParams.size(), 15u);
    EXPECT_EQ(r.IRParams[0], "Great Circle Distance");
    EXPECT_EQ(r.IRParams[14], "Percent Chance of Gales");
    // The land colour is compared against its raw stored integer rather than through RGBColor.
    EXPECT_EQ(r.Color(LandColor), 208 + 256 * 255 + 65536 * 191);
    EXPECT_EQ(r.Color(ActivePassageColor), RGBColor(0, 255, 0));
    EXPECT_EQ(r.Color(CurrentOverlayColor), RGBColor(0, 0, 255));
    // Neither the file nor its "sub" folder appears just because the settings were read.
    EXPECT_FALSE(std::filesystem::exists(file)) << "reading creates nothing";
}

TEST_F(SettingsStore, NamesIgnoreCaseAndKeepTheirSpelling)
{
    // Written with one spelling, read with another: lookup ignores case.
    ASSERT_TRUE(WriteBool("DisplayLightHouses", true));
    EXPECT_TRUE(ReadBool("DisplayLighthouses", false));
    EXPECT_TRUE(Load().DisplayLocationClass[8]);
    // The rewrite in lower case changes only the value; the single stored entry keeps the spelling
    // it was first written with.
    ASSERT_TRUE(WriteBool("displaylighthouses", false));
    const auto stored = StoredSettings();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].first, "DisplayLightHouses");
    EXPECT_EQ(stored[0].second, "0");
    // A slash, a space and a comma all survive the round trip as plain string content.
    ASSERT_TRUE(WriteString("Default Profile", "/boats/a b.vp"));
    EXPECT_EQ(ReadString("DEFAULT PROFILE", ""), "/boats/a b.vp");
    ASSERT_TRUE(WriteString("Note", "a, b"));
    EXPECT_EQ(ReadString("note", ""), "a, b");
    ASSERT_TRUE(DeleteSetting("NOTE"));
    EXPECT_FALSE(SettingExists("Note"));
}

TEST_F(SettingsStore, ValuesOfTheWrongTypeOrRangeFallBack)
{
    // A word where a Boolean integer is kept; the record falls back to UseCurrents' default, true.
    ASSERT_TRUE(WriteString("UseCurrents", "yes"));
    // Of these, only SpeedUnits 2 is in range; GCResolution 7 and DistanceUnits 4 are not.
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

    // A second load with a non-zero start value tells "leave as it was" apart from "reset to
    // zero": DistanceUnits stays 1.
    r.Units.DistanceUnits = 1;
    LoadSettings(r);
    EXPECT_EQ(r.Units.DistanceUnits, 1) << "out of range leaves the setting as it was";
}

// A Boolean written by hand reads as the person meant it; what is no Boolean at all
// still gives the default.
TEST_F(SettingsStore, BooleansWrittenAsWordsAreRead)
{
    // One row per written text: the default passed to ReadBool and the value it must return.
    struct Case {
        const char* text;
        bool defaultValue, expected;
    };
    // Case and surrounding spaces are ignored, any non-zero number is true, and text that is no
    // Boolean ("maybe", "") returns whatever default was passed, as the two "maybe" rows show.
    const Case cases[] = {
        {"true", false, true},  {"TRUE", false, true}, {" yes ", false, true}, {"on", false, true},
        {"false", true, false}, {"No", true, false},   {"off", true, false},   {"0", true, false},
        {"2", false, true},     {"maybe", true, true}, {"maybe", false, false}, {"", true, true},
    };
    for (const Case& c : cases) {
        // The same key is overwritten on every pass, so each read sees only that row's text.
        ASSERT_TRUE(WriteString("NoGPSWarning", c.text));
        EXPECT_EQ(ReadBool("NoGPSWarning", c.defaultValue), c.expected) << '"' << c.text << '"';
    }
    // The whole-record loader accepts the same words as ReadBool.
    ASSERT_TRUE(WriteString("UseCurrents", "no"));
    ASSERT_TRUE(WriteString("DoNotUse5DegreeData", "True"));
    SettingsRecord r;
    LoadSettings(r);
    EXPECT_FALSE(r.UseCurrents);
    EXPECT_TRUE(r.DoNotUse5DegreeData);
}

TEST_F(SettingsStore, LocationStylesDefaultAsAGroup)
{
    WriteAllGroups();
    // Class 9 is set before class 5 is deleted below, so it lies after the gap.
    ASSERT_TRUE(WriteInteger("LocationFontSizeNew3", 77));
    ASSERT_TRUE(WriteInteger("LocationFontSizeNew9", 99));
    EXPECT_EQ(Load().LocationStyles[3].FontSize, 77);

    // With one key of class 5 gone, the table starts again from the defaults: class 3 loses its
    // 77, while class 9, read after the gap, keeps its 99.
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
    // With every colour present, a single changed one is read back as written.
    ASSERT_TRUE(WriteInteger("LandColor", RGBColor(1, 2, 3)));
    EXPECT_EQ(Load().Color(LandColor), RGBColor(1, 2, 3));
    ASSERT_TRUE(DeleteSetting("CurrentOverlayColor"));
    EXPECT_EQ(Load().Colors, DefaultColors()) << "one missing colour resets all thirteen";
}

TEST_F(SettingsStore, InstantReportOrder)
{
    WriteAllGroups();
    // Individual entries override their positions in the full list written by WriteAllGroups.
    ASSERT_TRUE(WriteString("IRParam0", "Elapsed Time"));
    ASSERT_TRUE(WriteString("IRParam3", "Great Circle Distance"));
    SettingsRecord r = Load();
    ASSERT_EQ(r.IRParams.size(), 15u);
    EXPECT_EQ(r.IRParams[0], "Elapsed Time");
    EXPECT_EQ(r.IRParams[3], "Great Circle Distance");

    // An empty entry restores the default list and the later entries are appended to it.
    ASSERT_TRUE(WriteString("IRParam13", ""));
    r = Load();
    // Traced: the empty IRParam13 throws away entries 0 to 13 and restores the 15 defaults;
    // IRParam14, still "Percent Chance of Gales" from WriteAllGroups, is appended as entry 15,
    // making 16, and entry 0 is the default again, not "Elapsed Time".
    ASSERT_EQ(r.IRParams.size(), 16u);
    EXPECT_EQ(r.IRParams[0], "Great Circle Distance");
    EXPECT_EQ(r.IRParams[15], "Percent Chance of Gales");
}

TEST_F(SettingsStore, ConfigOptionAndEnvironment)
{
    std::vector<std::string> args = {"show", "--config", "/x/y.ini", "--json"};
    // The option and its value are removed from the arguments and the rest keep their order.
    ASSERT_TRUE(TakeConfigOption(args));
    EXPECT_EQ(args, (std::vector<std::string>{"show", "--json"}));
    EXPECT_EQ(SettingsFile(), "/x/y.ini");
    args = {"--config=/z.ini"};
    ASSERT_TRUE(TakeConfigOption(args));
    EXPECT_TRUE(args.empty());
    EXPECT_EQ(SettingsFile(), "/z.ini");
    // A --config with no value after it is refused.
    args = {"--config"};
    EXPECT_FALSE(TakeConfigOption(args));

    // Clearing the explicit file makes the environment variable count; once that is unset, the
    // default path under the user's configuration is used.
    SetSettingsFile("");
    setenv("TSR2_CONFIG", "/env/t.ini", 1);
    EXPECT_EQ(SettingsFile(), "/env/t.ini");
    unsetenv("TSR2_CONFIG");
    EXPECT_NE(SettingsFile().find("Kelpforge/TSR.ini"), std::string::npos);
}

TEST_F(SettingsStore, FoldersAndTheWorkspace)
{
    // With nothing remembered, the last directory is the My Passages folder.
    EXPECT_EQ(RememberedFolder("LastDirectory"), MyPassagesFolder());
    EXPECT_NE(MyPassagesFolder().find("/My Passages/"), std::string::npos);
    RememberFolder("LastDirectory", "/trips");
    // The name is looked up ignoring case, and the folder comes back with a trailing slash.
    EXPECT_EQ(RememberedFolder("lastdirectory"), "/trips/");
    EXPECT_EQ(AppDataPath(), DefaultAppDataPath());
    EXPECT_NE(DefaultAppDataPath().find("Kelpforge/Tessaroute 2/"), std::string::npos);

    // A new passage takes the shipped NoName.VP unless "Default Profile" says otherwise.
    PassageWorkspace ws;
    // Ties the workspace to the settings, so its program folder and the profile given to new
    // passages come from them.
    AttachWorkspace(ws);
    EXPECT_EQ(ws.ProgramFolder(), ProgramFolder());
    EXPECT_EQ(ws.NewPassage().Profile.FileName, ProgramFolder() + "NoName.VP");
    // An empty "Default Profile" means a new passage gets no profile file at all.
    ASSERT_TRUE(WriteString("Default Profile", ""));
    EXPECT_TRUE(ws.NewPassage().Profile.FileName.empty());
}

TEST_F(SettingsStore, GarbledFileGivesDefaultsAndIsNotRewritten)
{
    std::filesystem::create_directories(dir / "sub");
    // A section with no closing bracket, an unterminated quote, control bytes and a word where a
    // number belongs.
    const std::string garbled = "[General\nbroken=\"\n\x01\x02\nGCResolution=zwei\n";
    std::ofstream(file) << garbled;
    const SettingsRecord r = Load();
    EXPECT_EQ(r.Colors, DefaultColors());
    EXPECT_TRUE(r.UseCurrents);
    EXPECT_EQ(r.GCResolution, 1);
    EXPECT_NE(SettingsFileProblem().find("INI"), std::string::npos) << SettingsFileProblem();
    // Writers refuse while the file can not be parsed, so the garbled text is left exactly as it
    // was.
    EXPECT_FALSE(WriteInteger("Month", 3));
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), garbled);
    // Once the file is gone the store is usable again.
    std::filesystem::remove(file);
    // With the file gone, the store starts a new file and the value reads back.
    ASSERT_TRUE(WriteInteger("Month", 3));
    EXPECT_EQ(ReadInteger("month", 0), 3);
}

TEST_F(SettingsStore, CommandLine)
{
    // The path is single-quoted so that the shell passes it through unchanged.
    const std::string cfg = " --config '" + file + "'";
    auto r = tsr2::test::RunTsr2("settings set gcresolution 2" + cfg);
    ASSERT_EQ(r.status, 0) << r.out;
    // A colour is given on the command line as three comma-separated components and stored as the
    // same integer RGBColor builds.
    r = tsr2::test::RunTsr2("settings set LandColor 10,20,30" + cfg);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(ReadInteger("LandColor", 0), RGBColor(10, 20, 30));
    r = tsr2::test::RunTsr2("settings get GCRESOLUTION" + cfg);
    EXPECT_EQ(r.out, "2\n");
    r = tsr2::test::RunTsr2("settings get UseCurrents" + cfg);
    EXPECT_EQ(r.out, "1\n") << "the default when not stored";
    // A value that is not a Boolean is rejected with status 2, which differs from the status 1 of
    // an unknown name below.
    r = tsr2::test::RunTsr2("settings set UseCurrents maybe" + cfg);
    EXPECT_EQ(r.status, 2);
    r = tsr2::test::RunTsr2("settings show" + cfg);
    EXPECT_EQ(r.status, 0);
    // "show" prints each name padded to a fixed column before its value.
    EXPECT_NE(r.out.find("GCResolution              2"), std::string::npos) << r.out;
    r = tsr2::test::RunTsr2("settings get NoSuchValue" + cfg);
    EXPECT_EQ(r.status, 1);

    // With no --config, the command finds the file through TSR2_CONFIG.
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
    // The program's spelling GCResolution is absent; in byte order "GCRESOLUTION" (uppercase C)
    // comes before "Gcresolution" and "gcresolution", so 2 wins.
    EXPECT_EQ(ReadInteger("gcresolution", 1), 2);
    // "Note" sorts before "note" in byte order, so "mixed" is returned.
    EXPECT_EQ(ReadString("NOTE", ""), "mixed");
    // The whole record reads the same values as the single reads.
    const SettingsRecord r = Load();
    EXPECT_FALSE(r.UseCurrents);
    EXPECT_EQ(r.GCResolution, 2);
    // The command-line reader resolves duplicates the same way the library does.
    const auto cli = tsr2::test::RunTsr2("settings get usecurrents --config '" + file + "'");
    EXPECT_EQ(cli.out, "0\n");

    // Writing leaves one spelling, and every reader sees the written value.
    ASSERT_TRUE(WriteBool("usecurrents", true));
    // The write keeps one entry per name: UseCurrents takes the program's spelling, GCResolution
    // keeps the spelling that won the read, "GCRESOLUTION", and the delete removes every spelling
    // of note.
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
    // "=5" has an empty name and " =6" a name of only a space; neither is listed, leaving Month
    // alone.
    std::ofstream(file) << "[General]\n=5\n =6\nMonth=3\n";
    const auto stored = StoredSettings();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0], (std::pair<std::string, std::string>{"Month", "3"}));
    // Each listed name must read back its listed value, so the listing never shows something the
    // reader can not find.
    for (const auto& [name, value] : stored) EXPECT_EQ(ReadSettingString(name), value);
}

namespace {

std::string FileBytes(const std::string& path)
{
    // Read in binary so the comparisons see every byte, including NULs and byte order marks.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::size_t Count(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    // The next search starts one byte after the last match, so overlapping matches are counted
    // too.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}  // namespace

// A file the store can not read as INI text is never rewritten: every writer refuses
// with the reason, readers see the defaults, and a command says so once.
TEST_F(SettingsStore, UnreadableTextIsNeverRewritten)
{
    using namespace std::string_literals;
    std::string noise;
    // 400 pseudo-random bytes from a fixed seed, so the noise is the same on every run; no
    // particular reason text is expected for it.
    for (unsigned v = 12345, i = 0; i < 400; ++i) noise += static_cast<char>((v = v * 1103515245u + 12345u) >> 16);
    const struct {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"UTF-16", "\xFF\xFE[\0G\0e\0n\0e\0r\0a\0l\0]\0\n\0M\0o\0n\0t\0h\0=\0005\0\n\0"s, "UTF-16"},
        {"binary", "[General]\nMonth=5\n\0\0\x01\x02"s, "binary"},
        {"Latin-1", "[General]\nMonth=5\nNote=caf\xE9\n"s, "not UTF-8"},
        {"noise", noise, ""},
    };
    std::filesystem::create_directories(dir / "sub");
    const std::string cfg = " --config '" + file + "'";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Binary mode so the bytes reach the file exactly as listed.
        std::ofstream(file, std::ios::binary) << c.bytes;
        EXPECT_FALSE(WriteInteger("Month", 3));
        EXPECT_NE(LastSettingsError().find(file), std::string::npos) << LastSettingsError();
        EXPECT_NE(LastSettingsError().find(c.reason), std::string::npos) << LastSettingsError();
        // SaveSettings, WriteSettings and DeleteSetting must refuse just as WriteInteger does, and
        // the file must keep its bytes.
        EXPECT_FALSE(SaveSettings(Load()));
        EXPECT_FALSE(WriteSettings({{"Month", 4}}));
        EXPECT_FALSE(DeleteSetting("Month"));
        EXPECT_EQ(ReadInteger("Month", 1), 1) << "the defaults apply";
        EXPECT_EQ(FileBytes(file), c.bytes);

        auto r = tsr2::test::RunTsr2("settings set Month 3" + cfg);
        // The command reports the refusal with status 1, naming the file and the reason.
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.out.find(file), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(c.reason), std::string::npos) << r.out;
        EXPECT_EQ(FileBytes(file), c.bytes);

        // Reading goes on with the defaults after one warning.
        r = tsr2::test::RunTsr2("settings show" + cfg);
        EXPECT_EQ(r.status, 0) << r.out;
        // "warning" must appear exactly once in the output.
        EXPECT_EQ(Count(r.out, "warning"), 1u) << r.out;
        EXPECT_NE(r.out.find("the default settings apply"), std::string::npos) << r.out;
    }
}

TEST_F(SettingsStore, ByteOrderMarkIsReadAndKept)
{
    std::filesystem::create_directories(dir / "sub");
    // The file starts with a UTF-8 byte order mark and holds a non-ASCII value in UTF-8.
    std::ofstream(file, std::ios::binary) << "\xEF\xBB\xBF[General]\nMonth=5\nGCResolution=2\nNote=caf\xC3\xA9\n";
    EXPECT_EQ(ReadInteger("Month", 1), 5);
    EXPECT_EQ(Load().GCResolution, 2);
    ASSERT_TRUE(WriteInteger("Month", 7)) << LastSettingsError();
    // Two writes to the file with the mark; the checks below need the mark still at the front and
    // only once.
    ASSERT_TRUE(WriteString("Other", "\xC3\xBC"));
    EXPECT_EQ(ReadInteger("Month", 1), 7);
    EXPECT_EQ(ReadString("Note", ""), "caf\xC3\xA9");
    EXPECT_EQ(ReadString("Other", ""), "\xC3\xBC");
    EXPECT_EQ(Load().GCResolution, 2);
    const std::string text = FileBytes(file);
    // rfind from position 0 finds the mark only if it starts the file.
    EXPECT_EQ(text.rfind("\xEF\xBB\xBF", 0), 0u) << "the mark stays";
    EXPECT_EQ(Count(text, "\xEF\xBB\xBF"), 1u) << text;
    auto r = tsr2::test::RunTsr2("settings get month --config '" + file + "'");
    EXPECT_EQ(r.out, "7\n");
}

// The settings file named by --config or TSR2_CONFIG may be anything; only a regular
// file (or none) is read or written. A link is followed, permissions are kept.
TEST_F(SettingsStore, FileThatIsNotARegularFile)
{
    namespace fs = std::filesystem;
    fs::create_directories(dir / "sub");
    const std::string fifo = (dir / "pipe.ini").string(), folder = (dir / "folder.ini").string(),
                      device = (dir / "device.ini").string(), loop = (dir / "loop.ini").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    fs::create_directory(folder);
    // A link that points at itself, so resolving it can never end.
    fs::create_symlink(loop, loop);
    // A node of our own (the device of /dev/null), never a real one of the system.
    const bool haveDevice = ::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    const struct {
        std::string path;
        const char* says;
        unsigned type;
    } cases[] = {
        {fifo, "a named pipe (FIFO)", S_IFIFO},
        {folder, "a directory", S_IFDIR},
        {loop, "symbolic link loop", S_IFLNK},
        {haveDevice ? device : std::string("/dev/null"), "a character device", S_IFCHR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string cfg = " --config '" + c.path + "'";
        // timeout bounds the run, since opening a FIFO for reading blocks until a writer appears;
        // a hang fails the test instead of stopping the suite.
        auto r = tsr2::test::RunCommand("timeout 60 " TSR2_BINARY " settings get Month" + cfg);
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_NE(r.out.find("1\n"), std::string::npos) << "the default: " << r.out;
        EXPECT_EQ(Count(r.out, "warning"), 1u) << r.out;
        EXPECT_NE(r.out.find(c.path), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;

        r = tsr2::test::RunCommand("timeout 60 " TSR2_BINARY " settings set Month 3" + cfg);
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
        struct stat st{};
        // lstat, so the link itself is checked, not the file it would point to.
        ASSERT_EQ(::lstat(c.path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, c.type) << "it must stay what it was";
    }
    struct stat null{};
    ASSERT_EQ(::stat("/dev/null", &null), 0);
    EXPECT_TRUE(S_ISCHR(null.st_mode));
}

TEST_F(SettingsStore, LinkIsFollowedAndPermissionsKept)
{
    namespace fs = std::filesystem;
    fs::create_directories(dir / "real");
    fs::create_directories(dir / "sub");
    const std::string real = (dir / "real" / "TSR.ini").string();
    std::ofstream(real) << "[General]\nMonth=5\n";
    ::chmod(real.c_str(), ::geteuid() == 0 ? 0444 : 0640);
    const unsigned mode = ::geteuid() == 0 ? 0444 : 0640;
    // A relative link, resolved from the "sub" folder where the settings file sits.
    fs::create_symlink("../real/TSR.ini", file);
    ASSERT_TRUE(WriteInteger("Month", 8)) << LastSettingsError();
    // The write goes through the link to the real file; the link itself stays a link.
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(ReadInteger("Month", 1), 8);
    EXPECT_NE(FileBytes(real).find("Month=8"), std::string::npos);
    struct stat st{};
    ASSERT_EQ(::stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
}

TEST_F(SettingsStore, OversizedFileIsRefusedBySize)
{
    std::filesystem::create_directories(dir / "sub");
    {
        std::ofstream out(file);
        out << "[General]\nMonth=5\n";
    }
    // Extending the file to 1 GiB makes it sparse, so the test costs little disk while the store
    // must refuse it by its reported size.
    std::filesystem::resize_file(file, std::uintmax_t(1) << 30);  // sparse
    EXPECT_EQ(ReadInteger("Month", 1), 1);
    EXPECT_NE(SettingsFileProblem().find("too large"), std::string::npos) << SettingsFileProblem();
    EXPECT_FALSE(WriteInteger("Month", 3));
    // The refused write leaves the size untouched.
    EXPECT_EQ(std::filesystem::file_size(file), std::uintmax_t(1) << 30);
}

// A window and scripts write the same file at once: every change survives, because
// each read-change-write holds the lock beside the file and reads the file under it.
TEST_F(SettingsStore, ConcurrentWritersAllKeepTheirValues)
{
    std::filesystem::create_directories(dir / "sub");
    const std::string cfg = " --config '" + file + "'";
    std::string script = "pids=''; ";
    // Each of the 20 commands runs in the background, with its process id collected for the wait
    // below.
    for (int i = 1; i <= 20; ++i)
        script += std::string(TSR2_BINARY) + " settings set Key" + std::to_string(i) + " " + std::to_string(i * 7) +
                  cfg + " & pids=\"$pids $!\"; ";
    // Waits for every process and counts those that exited with failure.
    script += "fails=0; for p in $pids; do wait $p || fails=$((fails+1)); done; echo \"failed: $fails\"";
    const auto r = tsr2::test::RunCommand("sh -c '" + [&] {
        std::string quoted;
        // Each single quote becomes '\'' so the whole script survives as a single argument to sh
        // -c.
        for (char c : script) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return quoted;
    }() + "'");
    EXPECT_NE(r.out.find("failed: 0"), std::string::npos) << r.out;
    for (int i = 1; i <= 20; ++i)
        EXPECT_EQ(ReadInteger("Key" + std::to_string(i), -1), i * 7) << "Key" << i << " was lost";

    // Two writers in one process (the window's own writes) meet the same lock.
    for (int round = 0; round < 5; ++round) {
        // Two threads of this process write different keys at once; both values must be there
        // after the joins.
        std::thread a([&] { WriteInteger("ThreadA" + std::to_string(round), round); });
        std::thread b([&] { WriteInteger("ThreadB" + std::to_string(round), round); });
        a.join();
        b.join();
        EXPECT_EQ(ReadInteger("ThreadA" + std::to_string(round), -1), round);
        EXPECT_EQ(ReadInteger("ThreadB" + std::to_string(round), -1), round);
    }
}

// A lock that is never released: the writer gives up after its time-out with a
// message naming the lock file, leaves the file alone, and the command fails.
TEST_F(SettingsStore, HeldLockFailsWithItsNameAfterTheTimeOut)
{
    std::filesystem::create_directories(dir / "sub");
    ASSERT_TRUE(WriteInteger("Month", 4));
    const std::string lockName = file + ".lock";
    QLockFile held(QString::fromStdString(lockName));
    // tryLock(0) takes the lock without waiting and must succeed, since nothing else holds it.
    ASSERT_TRUE(held.tryLock(0));

    // A short time-out keeps the test from waiting the default time for each refused write.
    SetSettingsLockTimeout(std::chrono::milliseconds(300));
    EXPECT_FALSE(WriteInteger("Month", 9));
    EXPECT_NE(LastSettingsError().find(lockName), std::string::npos) << LastSettingsError();
    EXPECT_NE(LastSettingsError().find("was not changed"), std::string::npos) << LastSettingsError();
    EXPECT_FALSE(WriteSettings({{"Month", 9}}));
    EXPECT_FALSE(DeleteSetting("Month"));
    EXPECT_EQ(ReadInteger("Month", 1), 4) << "readers do not wait for the lock";
    // Restores the default before the command below and for later tests in this process.
    SetSettingsLockTimeout(DefaultSettingsLockTimeout);

    // The command waits its default time and then says why, with a failing status.
    const auto r = tsr2::test::RunTsr2("settings set Month 9 --config '" + file + "'");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find(lockName), std::string::npos) << r.out;
    EXPECT_EQ(ReadInteger("Month", 1), 4);

    // Released, the next writer goes through.
    held.unlock();
    EXPECT_TRUE(WriteInteger("Month", 9)) << LastSettingsError();
    EXPECT_EQ(ReadInteger("Month", 1), 9);
}

// A writer that died while holding the lock does not block the next one.
TEST_F(SettingsStore, LockLeftByADeadWriterIsTakenOver)
{
    std::filesystem::create_directories(dir / "sub");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        QLockFile l(QString::fromStdString(file + ".lock"));
        // The child takes the lock and then leaves without releasing it; _exit runs no
        // destructors, so QLockFile never removes its file.
        l.tryLock(0);
        ::_exit(l.isLocked() ? 0 : 3);  // leaves the lock file behind, as a crash would
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Exit status 3 would mean the child never got the lock, which would make the takeover below
    // prove nothing.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(std::filesystem::exists(file + ".lock"));
    // The lock file's owner has exited, so the writer takes the lock over and writes rather than
    // waiting for the time-out.
    EXPECT_TRUE(WriteInteger("Month", 6)) << LastSettingsError();
    EXPECT_EQ(ReadInteger("Month", 1), 6);
}
