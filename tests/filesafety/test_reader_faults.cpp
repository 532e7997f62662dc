// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Every reader of an outside file, driven through its command, given something that is
// not a regular file: it must answer at once (a named pipe never holds it), name the
// file and say what it found, and fail. Settings files are the exception that proves
// the rule: a command that only reads them goes on with the defaults after a warning.
#include "tests/support/RunTsr2.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using tsr2::test::RunCommand;
using tsr2::test::RunResult;

namespace {

struct Reader {
    const char* name;
    const char* command;  // {F} is the file to read, {D} a folder to write into
    int status;           // the exit status expected
};

const Reader Readers[] = {
    {"PassageShow", "passage show {F}", 1},
    {"Simulate", "simulate {F}", 1},
    {"MapImagePassage", "map-image {D}/m.png --size 60x60 --passage {F}", 1},
    {"ProfileShow", "profile show {F}", 1},
    {"PolarImport", "profile import-polar {F} {D}/p.VP", 1},
    {"ImportMaxSea", "import maxsea {F} {D}/o.TR2", 1},
    {"ImportGpx", "import gpx {F} {D}/o.TR2", 1},
    {"ImportTable", "import table {F} {D}/o.TR2", 1},
    {"MagVarModel", "magvar 10 10 --cof {F}", 1},
    {"Locations", "locations list --file {F}", 1},
    {"SettingsGet", "settings get Month --config {F}", 0},
};

struct Kind {
    const char* name;
    const char* says;
};

const Kind Kinds[] = {
    {"fifo", "a named pipe (FIFO)"},
    {"directory", "a directory"},
    {"loop", "symbolic link loop"},
};

std::string Quote(const std::string& s)
{
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string Replace(std::string text, const std::string& what, const std::string& with)
{
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

class TempFolder {
public:
    TempFolder()
    {
        std::string tmpl = (fs::temp_directory_path() / "tsr2-readfaults-XXXXXX").string();
        path = ::mkdtemp(tmpl.data());
    }
    ~TempFolder()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

class ReaderFaults : public ::testing::TestWithParam<std::tuple<Reader, Kind>> {};

TEST_P(ReaderFaults, SaysWhatItWasGivenAndNeverWaits)
{
    const Reader& reader = std::get<0>(GetParam());
    const Kind& kind = std::get<1>(GetParam());
    TempFolder dir;
    const std::string file = (dir.path / (std::string("given-") + kind.name)).string();
    if (std::string(kind.name) == "fifo") ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
    else if (std::string(kind.name) == "directory") fs::create_directory(file);
    else fs::create_symlink(file, file);
    const RunResult r = RunCommand("timeout 60 " + std::string(TSR2_BINARY) + " " +
                                   Replace(Replace(reader.command, "{F}", Quote(file)), "{D}", Quote(dir.path.string())));
    EXPECT_EQ(r.status, reader.status) << r.out;
    EXPECT_NE(r.out.find(file), std::string::npos) << "the message must name the file: " << r.out;
    EXPECT_NE(r.out.find(kind.says), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("does not exist"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("QFSFileEngine"), std::string::npos) << "Qt's own warnings must not leak: " << r.out;
}

INSTANTIATE_TEST_SUITE_P(EveryReader, ReaderFaults, ::testing::Combine(::testing::ValuesIn(Readers), ::testing::ValuesIn(Kinds)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// A program folder whose texture and one detail tile are damaged: the image is still
// drawn (the world layer stands in) and each damage is reported as a warning.
TEST(MapImageWarnings, DamagedTileAndTextureAreReported)
{
    TempFolder dir;
    const fs::path program = dir.path / "program";
    fs::create_directories(program / "Maps");
    for (const auto& e : fs::directory_iterator(TSR2_SHARE_DIR))
        if (e.path().filename() != "Maps") fs::create_symlink(e.path(), program / e.path().filename());
    for (const auto& e : fs::directory_iterator(fs::path(TSR2_SHARE_DIR) / "Maps"))
        if (e.path().filename() != "quad7_11.lyr" && e.path().filename() != "earthm.bmp")
            fs::create_symlink(e.path(), program / "Maps" / e.path().filename());
    std::ofstream(program / "Maps" / "quad7_11.lyr", std::ios::binary) << "not a map layer";
    std::ofstream(program / "Maps" / "earthm.bmp", std::ios::binary) << "BM not an image";
    const std::string out = (dir.path / "map.png").string();
    const RunResult r = RunCommand("TSR2_DATA_DIR=" + Quote(program.string()) + " " + TSR2_BINARY + " map-image " +
                                   Quote(out) + " --centre 30,-40 --altitude 1 --texture --size 200x150");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(fs::exists(out));
    EXPECT_NE(r.out.find("warning: Cannot read the texture map"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("earthm.bmp"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("quad7_11"), std::string::npos) << r.out;
}

TEST(CommandLine, MissingNamesAreUsageErrorsOrNamed)
{
    TempFolder dir;
    const std::string missing = (dir.path / "missing.TR2").string();
    RunResult r = tsr2::test::RunTsr2("map-image " + Quote((dir.path / "m.png").string()) + " --size 60x60 --passage " +
                                      Quote(missing));
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find(missing), std::string::npos) << r.out;
    // The window's own switches: a screenshot needs a file name.
    for (const char* args : {"--screenshot", "--screenshot=", "--config"}) {
        r = RunCommand("timeout 60 " + std::string(TSR2_BINARY) + " " + args);
        EXPECT_EQ(r.status, 2) << args << ": " << r.out;
    }
    // Without a desktop session (no XDG_RUNTIME_DIR) a drawing command says nothing but its result.
    r = RunCommand("env -u XDG_RUNTIME_DIR " + std::string(TSR2_BINARY) + " map-image " +
                   Quote((dir.path / "quiet.png").string()) + " --size 60x60");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "") << "Qt's own notices must not reach the user";
    r = tsr2::test::RunTsr2("settings set Month 3 --config ''");
    EXPECT_EQ(r.status, 2) << "an empty name must not mean the user's own settings: " << r.out;
}

}  // namespace
