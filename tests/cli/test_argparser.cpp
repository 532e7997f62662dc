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
