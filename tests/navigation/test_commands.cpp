// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/support/RunTsr2.h"

#include <gtest/gtest.h>

namespace {

using tsr2::test::RunTsr2;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(CourseCommand, TradeWindCrossing)
{
    const auto r = RunTsr2("course 28.13N 15.43W 14.08N 60.95W");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(Contains(r.out, "28° 7.80' N")) << r.out;
    EXPECT_TRUE(Contains(r.out, "60° 57.00' W")) << r.out;
    EXPECT_TRUE(Contains(r.out, "261.3° T")) << r.out;
    EXPECT_TRUE(Contains(r.out, "2666.2 NM")) << r.out;
    EXPECT_TRUE(Contains(r.out, "251.6° T")) << r.out;
    EXPECT_TRUE(Contains(r.out, "2675.9 NM")) << r.out;
}

TEST(CourseCommand, TypedFormsGiveTheSameResult)
{
    const auto expected = RunTsr2("course 28.13 -15.43 14.08 -60.95 --json");
    ASSERT_EQ(expected.status, 0) << expected.out;
    EXPECT_TRUE(Contains(expected.out, "\"distance_nm\": 2666.1583")) << expected.out;
    for (const char* args : {
             "course 28.13N 15.43W 14.08N 60.95W --json",
             "course \"28 07.8 N\" \"15 25.8 W\" \"14°04.8'N\" \"W60 57\" --json",
             "course 28 07.8 N 15 25.8 W 14 04.8 N 60 57 W --json",  // unquoted, every one lettered
             "course N28 07.8 W15 25.8 N14 04.8 W60 57 --json",
             "course --json -- 28.13 -15.43 14.08 -60.95",
         }) {
        const auto r = RunTsr2(args);
        EXPECT_EQ(r.status, 0) << args << "\n" << r.out;
        EXPECT_EQ(r.out, expected.out) << args;
    }
}

TEST(CourseCommand, SamePositionTwice)
{
    const auto r = RunTsr2("course 10 20 10 20");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(Contains(r.out, "the same")) << r.out;
}

TEST(SegmentCommand, ListsEveryPointWithItsKind)
{
    const auto r = RunTsr2("segment --accuracy high 10.5,-20.5 10.5,-17.5");
    ASSERT_EQ(r.status, 0) << r.out;
    // 180 NM along a parallel: steps at 10 NM (17 points), meridians 20, 19 and 18 W.
    EXPECT_TRUE(Contains(r.out, "22 points at high accuracy: 2 passage, 17 great-circle, 3 grid line")) << r.out;
    EXPECT_TRUE(Contains(r.out, "grid line")) << r.out;
    EXPECT_TRUE(Contains(r.out, "great-circle")) << r.out;

    const auto low = RunTsr2("segment --accuracy low 0.5,179.5 0.5,-177.5 --json");
    ASSERT_EQ(low.status, 0) << low.out;
    EXPECT_TRUE(Contains(low.out, "\"count\": 7")) << low.out;
    EXPECT_TRUE(Contains(low.out, "\"lon\": 180, \"kind\": 2")) << low.out;
}

TEST(Commands, BadInputExitsWithAMessage)
{
    struct Case {
        const char* args;
        const char* message;
    };
    const Case cases[] = {
        {"course 91 0 0 0", "out of range"},
        {"course 12x 0 0 0", "unexpected 'x'"},
        {"course 1 2 3", "four coordinates"},
        {"course 1 2 3 4 5", "four coordinates"},
        {"course 12N 61N 0 0", "takes E or W"},
        {"course --bogus 1 2 3 4", "unknown option"},
        {"segment 1,1", "at least two points"},
        {"segment 1,1 2", "must be LAT,LON"},
        {"segment 1,1 2,2,2", "must be LAT,LON"},
        {"segment 1,1 -91,2", "latitude '-91' is out of range"},
        {"segment --accuracy best 1,1 2,2", "--accuracy must be low, medium or high"},
        {"segment 1,1 1,1", "same position"},
        {"segment --nope 1,1 2,2", "unknown option"},
    };
    for (const Case& c : cases) {
        const auto r = RunTsr2(c.args);
        EXPECT_EQ(r.status, 2) << c.args << "\n" << r.out;
        EXPECT_TRUE(Contains(r.out, c.message)) << c.args << "\n" << r.out;
    }
    for (const char* help : {"course --help", "segment --help"}) {
        const auto r = RunTsr2(help);
        EXPECT_EQ(r.status, 0) << help;
        EXPECT_TRUE(Contains(r.out, "Usage:")) << help;
    }
}

}  // namespace
