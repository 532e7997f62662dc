// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fileio/FileIO.h"
#include "tests/support/RunTsr2.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using tsr2::test::RunTsr2;

TEST(Commands, HelpListsCommandsAndUnknownCommandFails)
{
    const auto help = RunTsr2("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Commands:"), std::string::npos);

    const auto bad = RunTsr2("--no-such-thing");
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.out.find("unknown command"), std::string::npos);
}

TEST(Commands, AMistypedCommandNamesTheNearestAndNeverOpensTheWindow)
{
    struct Case {
        const char* args;
        const char* said;
    };
    const Case cases[] = {
        {"simulte x.TR2", "unknown command \"simulte\"; did you mean \"simulate\"?"},
        {"raport x.TR2", "unknown command \"raport\""},
        {"SETTINGS show", "did you mean \"settings\"?"},
        {"xyzzyplugh", "unknown command \"xyzzyplugh\" (see 'tsr2 --help')"},
        {"--config /nonexistent/tsr.ini segmnt", "did you mean \"segment\"?"},
    };
    for (const Case& c : cases) {
        // With an offscreen display a window would run until killed.
        const auto r = tsr2::test::RunCommand("QT_QPA_PLATFORM=offscreen timeout 20 " + std::string(TSR2_BINARY) + " " +
                                              c.args);
        EXPECT_EQ(r.status, 2) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.said), std::string::npos) << c.args << "\n" << r.out;
    }
}

TEST(Commands, TheWindowWithoutADisplaySaysSoInOneLine)
{
    for (const char* platform : {"", "QT_QPA_PLATFORM=xcb", "QT_QPA_PLATFORM='wayland;xcb'"}) {
        const auto r = tsr2::test::RunCommand(std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ") +
                                              platform + " timeout 20 " + TSR2_BINARY);
        EXPECT_EQ(r.status, 1) << platform << "\n" << r.out;
        EXPECT_NE(r.out.find("tsr2: no display"), std::string::npos) << platform << "\n" << r.out;
        EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << "one line:\n" << r.out;
    }
}

namespace {

// A legacy passage whose departure date is the given text.
std::string PsgWithDate(const std::string& date)
{
    tsr2::ByteWriter w;
    w.String16("1.03");
    w.String16("Old");
    w.Bytes(std::string(2 + 8 + 40, '\0'));
    for (int i = 0; i < 50; ++i) {
        w.F32(10.0f + i);
        w.F32(-30.0f - i);
        w.Bytes(std::string(2, '\0'));
        w.String16("");
        w.Bytes(std::string(28, '\0'));
    }
    w.S16(2);
    w.S16(0);
    w.Bytes(std::string(2, '\0'));
    w.U16(static_cast<std::uint16_t>(date.size()));
    w.Bytes(date);
    w.Bytes(std::string(2, '\0'));
    return w.Take();
}

}  // namespace

// Text from files and arguments reaches the terminal escaped and short: a title-setting
// sequence in a table cell, a polar cell, a legacy passage's departure date or an
// argument, and an argument of 100 kB.
TEST(Commands, OutsideTextIsEscapedAndShortened)
{
    const auto dir = std::filesystem::temp_directory_path() / ("tsr2-echo-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string title = "\x1b]0;pwned\x07";  // sets a terminal's title
    std::string q = "'";
    q += dir.string();
    q += '/';
    auto write = [&](const char* name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    };
    write("table.txt", "10\t20\n11\t" + title + "\n");
    write("polar.pol", "TWA\\TWS\t6\t10\n90\t5\t" + title + "\n");
    write("old.psg", PsgWithDate(title));
    write("long.txt", "10\t20\n11\t" + std::string(100000, '9') + "x\n");
    const std::string big(100000, 'A');
    struct Case {
        const char* what;
        std::string args;
        const char* said;  // part of the output, as escaped
    } cases[] = {
        {"table cell", "import table " + q + "table.txt' " + q + "t.TR2'", "\\x1b]0;pwned\\x07"},
        {"long table cell", "import table " + q + "long.txt' " + q + "t.TR2'", "bytes left out"},
        {"polar cell", "profile import-polar " + q + "polar.pol' " + q + "p.VP'", "\\x1b]0;pwned\\x07"},
        {"departure date", "passage show " + q + "old.psg'", "\\x1b]0;pwned\\x07"},
        {"command", "\"$(printf '\\033]0;pwned\\007')\"", "\\x1b]0;pwned\\x07"},
        {"option value", "simulate x.tr2 --month \"$(printf '\\033]0;pwned\\007')\"", "\\x1b]0;pwned\\x07"},
        {"file name", "passage show \"$(printf 'x\\033]0;pwned\\007.tr2')\"", "\\x1b]0;pwned\\x07"},
        {"100 kB file name", "simulate " + big, "bytes left out"},
        {"100 kB option", "simulate x.tr2 --" + big, "more bytes"},
        {"100 kB command", big, "more bytes"},
    };
    for (const Case& c : cases) {
        const auto r = RunTsr2(c.args);
        EXPECT_NE(r.status, 0) << c.what;
        EXPECT_NE(r.out.find(c.said), std::string::npos) << c.what << ":\n" << r.out.substr(0, 2000);
        EXPECT_LT(r.out.size(), 2000u) << c.what;
        for (unsigned char ch : r.out)
            if (ch < 0x20 && ch != '\n') {
                ADD_FAILURE() << c.what << ": control character " << int(ch) << " reached the terminal";
                break;
            }
    }
    std::filesystem::remove_all(dir);
}
