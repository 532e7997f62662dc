#include "tests/support/RunTsr2.h"

#include <gtest/gtest.h>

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
