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
