// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/Command.h"

#include <gtest/gtest.h>

#include <cmath>

using tsr2::cli::ArgParser;
using tsr2::cli::UsageError;

namespace {
ArgParser MakeParser()
{
    ArgParser p("tsr2 test A B", "test");
    p.Flag("json", "json").Option("month", "M", "month", "1").Positional("A", "a").Positional("B", "b", true);
    return p;
}
}  // namespace

TEST(ArgParser, NegativeNumbersArePositionals)
{
    auto p = MakeParser();
    ASSERT_TRUE(p.Parse({"-61.5", "--month", "3", "-.5"}));
    EXPECT_EQ(p.Arg("A"), "-61.5");
    EXPECT_EQ(p.Arg("B"), "-.5");
    EXPECT_EQ(p.GetInt("month", 1, 12), 3);
    EXPECT_FALSE(p.Has("json"));
}

TEST(ArgParser, DefaultsInlineValuesAndDoubleDash)
{
    auto p = MakeParser();
    ASSERT_TRUE(p.Parse({"--json", "x", "--", "--month=4"}));
    EXPECT_TRUE(p.Has("json"));
    EXPECT_EQ(p.Get("month"), "1");
    EXPECT_EQ(p.Arg("B"), "--month=4");
}

TEST(ArgParser, RejectsBadInput)
{
    const std::vector<std::vector<std::string>> cases = {
        {},                          // missing A
        {"a", "b", "c"},             // one too many
        {"a", "--colour", "red"},    // unknown option
        {"a", "-x"},                 // unknown short option
        {"a", "--month"},            // value missing
        {"a", "--json=1"},           // flag with a value
    };
    for (const auto& c : cases) {
        auto p = MakeParser();
        EXPECT_THROW(p.Parse(c), UsageError) << ::testing::PrintToString(c);
    }
    auto p = MakeParser();
    ASSERT_TRUE(p.Parse({"a", "--month", "13"}));
    EXPECT_THROW(p.GetInt("month", 1, 12), UsageError);
}

TEST(ArgParser, NumberParsingIsStrict)
{
    EXPECT_EQ(tsr2::cli::ParseNumber("12.5"), 12.5);
    EXPECT_EQ(tsr2::cli::ParseNumber("-0.25"), -0.25);
    for (const char* bad : {"", " 1", "1 ", "12x", "nan", "inf", "1e999"})
        EXPECT_FALSE(tsr2::cli::ParseNumber(bad).has_value()) << bad;
    EXPECT_FALSE(tsr2::cli::ParseInteger("3.0").has_value());
}

TEST(Json, StringsAreEscaped)
{
    EXPECT_EQ(tsr2::cli::JsonString("a\"b\\c\n\x01"), "\"a\\\"b\\\\c\\n\\u0001\"");
    EXPECT_EQ(tsr2::cli::JsonNumber(12.5000), "12.5");
    EXPECT_EQ(tsr2::cli::JsonNumber(-0.0000001), "0");
}

TEST(TextHelpers, DurationsAreRoundedOnceToTheirLastUnit)
{
    struct Case {
        double hours;
        const char* text;
    };
    const Case cases[] = {
        {5 + 34.0 / 60, "5h 34m"},       // 13:00 to 18:34: the minutes must not round the hours up
        {6 + 30.0 / 60, "6h 30m"},
        {6 + 29.6 / 60, "6h 30m"},
        {0, "0h 00m"},
        {59.4 / 60, "0h 59m"},
        {59.6 / 60, "1h 00m"},
        {23 + 59.4 / 60, "23h 59m"},
        {23 + 59.6 / 60, "1d 00h"},      // rounds to a whole day
        {24, "1d 00h"},
        {24 + 11.4, "1d 11h"},
        {24 + 11.6, "1d 12h"},
        {24 * 12 + 4, "12d 04h"},
        {-1, "-"},
    };
    for (const Case& c : cases) EXPECT_EQ(tsr2::cli::DurationText(c.hours / 24), c.text) << c.hours << " h";
    EXPECT_EQ(tsr2::cli::DurationText(std::nan("")), "-");
}

// Outside values as a terminal shows them: escapes for every control character (a
// title-setting sequence must not reach the terminal), and no more than a line's worth.
TEST(ShownValue, EscapesAndShortens)
{
    using tsr2::cli::kShownValueChars;
    using tsr2::cli::ShownValue;
    const std::string x300(300, 'x'), e300 = [] {
        std::string s;
        for (int i = 0; i < 300; ++i) s += "\xC3\xA9";  // é
        return s;
    }();
    struct Case {
        const char* what;
        std::string in, out;
    } cases[] = {
        {"plain", "Bermuda to the Azores.tr2", "Bermuda to the Azores.tr2"},
        {"title sequence", "\x1b]0;pwned\x07", "\\x1b]0;pwned\\x07"},
        {"line breaks and tabs", "a\nb\tc\r", "a\\x0ab\\x09c\\x0d"},
        {"a C1 control", "\xC2\x9B" "31m", "\\u009b31m"},
        {"a byte that is not UTF-8", "caf\xE9", "caf\\xe9"},
        {"long", x300, std::string(kShownValueChars, 'x') + "... (44 more bytes)"},
        {"long, two-byte characters", e300, e300.substr(0, 2 * kShownValueChars) + "... (88 more bytes)"},
        {"an escape that would pass the end", std::string(kShownValueChars - 1, 'x') + "\x1b",
         std::string(kShownValueChars - 1, 'x') + "... (1 more byte)"},
    };
    for (const Case& c : cases) EXPECT_EQ(ShownValue(c.in), c.out) << c.what;
    EXPECT_EQ(ShownValue("abcdef", 3), "abc... (3 more bytes)");
    const std::string huge(100000, 'y');
    EXPECT_LT(ShownValue(huge).size(), kShownValueChars + 30);
}

TEST(ShownMessage, KeepsLinesAndTheReasonButNotWhatAFileHeld)
{
    using tsr2::cli::ShownMessage;
    EXPECT_EQ(ShownMessage("No valid data\nPlease move it"), "No valid data\nPlease move it");
    EXPECT_EQ(ShownMessage("the date \"\x1b]2;x\x07\" can not be read"), "the date \"\\x1b]2;x\\x07\" can not be read");
    // A 100 kB value inside a message: its start and end where it stands, the reason kept.
    const std::string m = ShownMessage("Cannot open " + std::string(100000, 'z') + ": no such file");
    EXPECT_LT(m.size(), 400u);
    EXPECT_EQ(m.substr(0, 12), "Cannot open ");
    EXPECT_EQ(m.substr(m.size() - 14), ": no such file");
    // Many words of a value with blanks: the start and the end.
    std::string words;
    for (int i = 0; i < 20000; ++i) words += "ab ";
    const std::string w = ShownMessage("row 3: \"" + words + "\" is not a number");
    EXPECT_LT(w.size(), 4200u);
    EXPECT_EQ(w.substr(w.size() - 15), "is not a number");
}

TEST(ArgParser, EchoesArgumentsEscapedAndShort)
{
    const std::vector<std::vector<std::string>> cases = {
        {"--\x1b]0;pwned\x07"},
        {"a", "b", std::string(100000, 'c')},
        {"a", "--month", "\x1b[2J"},
    };
    for (const auto& args : cases) {
        auto p = MakeParser();
        try {
            p.Parse(args);
            p.GetInt("month", 1, 12);
            ADD_FAILURE() << "accepted";
        } catch (const UsageError& e) {
            EXPECT_LT(e.message.size(), 400u) << e.message.substr(0, 100);
            for (char ch : e.message) EXPECT_GE(static_cast<unsigned char>(ch), 0x20) << e.message;
        }
    }
}
