// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "passage/Passage.h"
#include "tests/passage/TestFiles.h"

#include <gtest/gtest.h>

using namespace tsr2;

namespace {

class Workspace : public ::testing::Test {
protected:
    // Declared above ws because ws receives its address when constructed, so prompts must be built
    // first.
    RecordingPrompts prompts;
    PassageWorkspace ws{&prompts};
    std::vector<PassageEvent> events;

    void SetUp() override
    {
        // A fixed clock makes creation dates and waypoint dates predictable, 45000.5 in every
        // test.
        ws.SetClock([] { return 45000.5; });
        // An empty default profile path makes new passages use the built-in vessel defaults.
        ws.SetDefaultProfileSource([] { return std::optional<std::string>(""); });
        ws.Subscribe([this](const PassageEvent& e) { events.push_back(e); });
    }

    // Dereferences without a check, so it may only be called once a passage is active.
    PassageData& Active() { return *ws.Active(); }

    // Waypoints added at (i, i); noon positions (DateType 100) inserted at the given indices.
    void Build(int waypoints, std::vector<int> noonAt = {})
    {
        // The first AddWaypoint also creates and activates the passage.
        for (int i = 1; i <= waypoints; ++i) ws.AddWaypoint(i, i);
        auto& recs = Active().Waypoints;
        // Each insert shifts later records, so each index refers to the list after the earlier
        // inserts: Build(2, {1, 2}) gives wp1, noon, noon, wp2.
        for (int at : noonAt) {
            PassagePoint noon;
            noon.DateType = DT_ActualNoon;
            noon.WPNum = NoonWPNum;
            // The latitude marks which insert produced each noon record.
            noon.Lat = 100 + at;
            recs.insert(recs.begin() + at, noon);
        }
        // The vector was edited directly, so Count has to be brought back in line with it.
        Active().SyncCount();
        // Events from building are dropped so each test sees only the events from its own actions.
        events.clear();
    }

    std::vector<int> Numbers()
    {
        std::vector<int> n;
        for (const auto& r : Active().Waypoints) n.push_back(r.WPNum);
        return n;
    }

    bool Saw(PassageChange c) const
    {
        for (const auto& e : events)
            if (e.change == c) return true;
        return false;
    }
};

}  // namespace

TEST_F(Workspace, AddWaypointCreatesAPassageAndNumbersAfterTheLargest)
{
    EXPECT_EQ(ws.ActiveIndex(), -1);
    // Adding with no passage open creates one with the workspace version string, the clock date
    // and serial 1.
    ASSERT_TRUE(ws.AddWaypoint(10, 20, true, "first"));
    ASSERT_EQ(ws.PassageCount(), 1);
    EXPECT_EQ(Active().Version, "0.0.2.0");
    EXPECT_EQ(Active().Created, 45000.5);
    EXPECT_EQ(Active().Serial, 1);
    EXPECT_EQ(Active().Profile.VesselName, "NoName") << "empty default profile path gives the built-in defaults";
    const PassagePoint& r = Active().Waypoints[0];
    EXPECT_EQ(r.WPNum, 1);
    EXPECT_EQ(r.Notes, "first");
    EXPECT_EQ(r.Date, 45000.5);
    EXPECT_EQ(r.DateType, DT_None);
    EXPECT_FALSE(Active().Saved);
    EXPECT_TRUE(Saw(PassageChange::Opened));
    EXPECT_TRUE(Saw(PassageChange::Activated));
    // The last event names the record by its waypoint number and asks for both a results refresh
    // and a report refresh.
    ASSERT_EQ(events.back().change, PassageChange::RecordAdded);
    EXPECT_EQ(events.back().title, "1");
    EXPECT_TRUE(events.back().resultsStale);
    EXPECT_TRUE(events.back().refreshReport);
}

TEST_F(Workspace, AppendAfterNoonPositionsTakesTheNextWaypointNumber)
{
    Build(2, {1, 2});  // wp1, noon, noon, wp2
    // The new number is one more than the largest waypoint number; the noon records' -99 does not
    // count, so 3 follows 2.
    ASSERT_TRUE(ws.AddWaypoint(5, 5));
    EXPECT_EQ(Numbers(), (std::vector<int>{1, -99, -99, 2, 3}));
    EXPECT_EQ(Active().Count, 5);
    EXPECT_EQ(events.back().title, "3") << "the map object shows the number, not its position";
    // recordIndex is the position in the list, 4, while the title is the waypoint number, 3.
    EXPECT_EQ(events.back().recordIndex, 4);
}

TEST_F(Workspace, InsertInFrontOfAWaypoint)
{
    struct Case {
        const char* what;
        int waypoints;
        std::vector<int> noonAt;
        int before;
        std::vector<int> numbers;
        int newIndex;
    };
    // before is a waypoint number, not a list index: the new record takes that number and every
    // later waypoint moves up by one, while noon records keep -99.
    const Case cases[] = {
        {"in front of 1", 3, {}, 1, {1, 2, 3, 4}, 0},
        {"in front of the last", 3, {}, 3, {1, 2, 3, 4}, 2},
        {"noon positions keep -99", 3, {1, 3}, 1, {1, 2, -99, 3, -99, 4}, 0},
        {"after a noon position", 3, {1}, 2, {1, -99, 2, 3, 4}, 2},
    };
    for (const auto& c : cases) {
        // Closing everything lets Build start a new passage for each case.
        ws.CloseAll();
        Build(c.waypoints, c.noonAt);
        ASSERT_TRUE(ws.InsertWaypoint(-5, -6, c.before)) << c.what;
        EXPECT_EQ(Numbers(), c.numbers) << c.what;
        const PassagePoint& r = Active().Waypoints[static_cast<std::size_t>(c.newIndex)];
        EXPECT_EQ(r.Lat, -5) << c.what;
        EXPECT_EQ(r.WPNum, c.before) << c.what;
        EXPECT_EQ(Active().Count, static_cast<int>(c.numbers.size())) << c.what;
        EXPECT_EQ(events.back().change, PassageChange::RecordsChanged) << c.what;
    }
}

TEST_F(Workspace, InsertWithoutAValidWaypointChangesNothing)
{
    Build(2);
    // 0, -1 and 7 are all outside the two waypoints, so each call is refused with the same message
    // and the count stays at 2.
    for (int n : {0, -1, 7}) {
        prompts.entries.clear();
        EXPECT_FALSE(ws.InsertWaypoint(1, 1, n));
        EXPECT_EQ(prompts.LastText(), "There is no selected waypoint to insert in front of.");
        EXPECT_EQ(Active().Count, 2);
    }
}

TEST_F(Workspace, DeleteWaypoint)
{
    struct Case {
        const char* what;
        int waypoints;
        std::vector<int> noonAt;
        int number;
        bool deleted;
        std::vector<int> numbers;
        std::string message;
    };
    // Waypoints after the deleted one are renumbered down; a passage with one waypoint and a noon
    // record may lose the waypoint, but a single record may not be deleted, and 0 means nothing
    // selected.
    const Case cases[] = {
        {"the last waypoint renumbers nothing", 3, {}, 3, true, {1, 2}, ""},
        {"the first renumbers the rest", 3, {2}, 1, true, {1, -99, 2}, ""},
        {"one waypoint and one noon position", 1, {1}, 1, true, {-99}, ""},
        {"the only record", 1, {}, 1, false, {1}, "You can not delete the only waypoint in the passage"},
        {"nothing selected", 2, {}, 0, false, {1, 2}, "There is no selected waypoint to delete"},
    };
    for (const auto& c : cases) {
        ws.CloseAll();
        Build(c.waypoints, c.noonAt);
        prompts.entries.clear();
        EXPECT_EQ(ws.DeleteWaypoint(c.number), c.deleted) << c.what;
        EXPECT_EQ(Numbers(), c.numbers) << c.what;
        EXPECT_EQ(prompts.LastText(), c.message) << c.what;
        EXPECT_EQ(Active().Count, static_cast<int>(c.numbers.size())) << c.what;
        if (c.deleted) {
            EXPECT_TRUE(events.back().recordsRearranged) << c.what;
            EXPECT_FALSE(Active().Saved) << c.what;
        }
    }
}

TEST_F(Workspace, ReverseDropsNoonPositionsAndCarriesClasses)
{
    // Records are wp1, noon, wp2, noon, wp3.
    Build(3, {1, 3});
    Active().Waypoints[0].DateType = DT_Departure;
    Active().Waypoints[0].Notes = "start";
    Active().Saved = true;
    // The queued Yes answers the confirmation question that reversing asks.
    prompts.answers = {Answer::Yes};
    ASSERT_TRUE(ws.ReversePassage());
    ASSERT_EQ(prompts.entries.size(), 1u);
    EXPECT_TRUE(prompts.entries[0].question);
    EXPECT_EQ(prompts.entries[0].text,
              "Reversing a passage will delete all entered Noon Positions.  Are you sure you want to do this?");
    EXPECT_EQ(Numbers(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Active().Count, 3);
    EXPECT_EQ(Active().Waypoints[0].Lat, 3);
    EXPECT_EQ(Active().Waypoints[2].Lat, 1);
    // The record that was first moves to the end with its Departure class and notes; the new first
    // record does not get Departure.
    EXPECT_EQ(Active().Waypoints[2].DateType, DT_Departure) << "the departure class ends on the new last record";
    EXPECT_EQ(Active().Waypoints[2].Notes, "start");
    EXPECT_NE(Active().Waypoints[0].DateType, DT_Departure);
    EXPECT_FALSE(Active().Saved);
    // Results are invalidated before anything else happens.
    EXPECT_EQ(events.front().change, PassageChange::ResultsInvalidated);
}

TEST_F(Workspace, ReverseRefusalsChangeNothing)
{
    Build(1);
    // With one waypoint the reversal is refused with a message and no question.
    EXPECT_FALSE(ws.ReversePassage());
    EXPECT_EQ(prompts.LastText(), "There is only one waypoint!");

    ws.AddWaypoint(2, 2);
    prompts.answers = {Answer::No};
    EXPECT_FALSE(ws.ReversePassage());
    EXPECT_EQ(Active().Waypoints[0].Lat, 1);
    // Answering No leaves the records as they were, but the results are still marked invalid.
    EXPECT_TRUE(Saw(PassageChange::ResultsInvalidated)) << "the results flag is cleared even so";
}

TEST_F(Workspace, MoveWaypointMarksUnsavedWithoutRefresh)
{
    Build(2);
    Active().Saved = true;
    // The first argument is a list index: index 1 is the second record.
    ASSERT_TRUE(ws.MoveWaypoint(1, 7, 8));
    EXPECT_EQ(Active().Waypoints[1].Lat, 7);
    EXPECT_FALSE(Active().Saved);
    EXPECT_EQ(events.back().change, PassageChange::RecordMoved);
    EXPECT_TRUE(events.back().resultsStale);
    // A move marks results stale but does not ask for a report refresh; an index beyond the list
    // is refused.
    EXPECT_FALSE(events.back().refreshReport);
    EXPECT_FALSE(ws.MoveWaypoint(5, 0, 0));
}

TEST_F(Workspace, CloseActivatesTheNeighbour)
{
    for (int i = 0; i < 3; ++i) ws.NewPassage();
    PassageData* first = ws.Passage(0);
    PassageData* third = ws.Passage(2);
    ws.ActivatePassage(1);
    events.clear();
    ws.ClosePassage(1);
    ASSERT_EQ(ws.PassageCount(), 2);
    // The pointers taken before the closes are still compared by identity, so closing a tab must
    // not move the other passages.
    EXPECT_EQ(ws.Active(), first) << "tab i-1 after closing tab i";
    EXPECT_EQ(events[0].change, PassageChange::Closing);
    // Closing is the first event and carries the index of the tab being closed.
    EXPECT_EQ(events[0].tabIndex, 1);
    EXPECT_EQ(events.back().change, PassageChange::Activated);
    ws.ClosePassage(0);
    EXPECT_EQ(ws.Active(), third) << "tab 0 when the first is closed";
    ws.ClosePassage(0);
    EXPECT_EQ(ws.ActiveIndex(), -1);
    EXPECT_EQ(ws.Active(), nullptr);
}

TEST_F(Workspace, ClosingAnotherTabKeepsTheActivePassage)
{
    for (int i = 0; i < 4; ++i) ws.NewPassage();
    PassageData* second = ws.Passage(1);
    PassageData* fourth = ws.Passage(3);
    ws.ActivatePassage(3);
    ws.ClosePassage(0);  // before the active tab: its index moves
    EXPECT_EQ(ws.Active(), fourth);
    // Closing a tab before the active one keeps the same passage active and lowers its index from
    // 3 to 2.
    EXPECT_EQ(ws.ActiveIndex(), 2);
    ws.ActivatePassage(0);
    ws.ClosePassage(1);  // after the active tab
    EXPECT_EQ(ws.Active(), second);
    EXPECT_EQ(ws.ActiveIndex(), 0);
}

TEST_F(Workspace, ReplaceRecordsDropsPredictedNoonPositionsAndRenumbers)
{
    Build(1);
    std::vector<PassagePoint> recs(4);
    recs[1].DateType = DT_PredictedNoon;
    recs[2].DateType = DT_ActualNoon;
    recs[0].WPNum = 9;
    ws.ReplaceRecords(Active(), recs);
    // The predicted noon record is dropped, the actual one keeps -99, and waypoints are renumbered
    // from 1 whatever WPNum they came with, so the 9 is ignored.
    EXPECT_EQ(Numbers(), (std::vector<int>{1, -99, 2}));
    EXPECT_EQ(Active().Count, 3);
}

TEST_F(Workspace, SavingASharedProfileUpdatesEveryPassageUsingIt)
{
    tsr2::test::TempDir dir;
    const std::string vp = dir / "shared.vp";
    PassageData& a = ws.NewPassage();
    PassageData& b = ws.NewPassage();
    PassageData& c = ws.NewPassage();
    a.Profile.FileName = b.Profile.FileName = vp;
    a.Profile.VesselName = "Shared";
    a.Profile.SpeedPercent = 70;
    // Saving copies the profile into every passage whose profile has the same FileName; c has
    // another file name and keeps its defaults.
    ASSERT_TRUE(ws.SaveVesselProfile(vp, a));
    EXPECT_EQ(b.Profile.VesselName, "Shared");
    EXPECT_EQ(b.Profile.SpeedPercent, 70);
    EXPECT_EQ(c.Profile.VesselName, "NoName");

    // d is not held by the workspace; loading still fills its profile and records the path.
    PassageData d;
    EXPECT_EQ(ws.LoadVesselProfile(vp, d), ProfileLoad::Loaded);
    EXPECT_EQ(d.Profile.VesselName, "Shared");
    EXPECT_EQ(d.Profile.FileName, vp);
}

TEST_F(Workspace, ObserversCanUnsubscribe)
{
    int calls = 0;
    // Subscribe returns an id that is later passed to Unsubscribe.
    const int id = ws.Subscribe([&](const PassageEvent&) { ++calls; });
    ws.NewPassage();
    const int seen = calls;
    EXPECT_GT(seen, 0);
    ws.Unsubscribe(id);
    ws.AddWaypoint(1, 1);
    // After unsubscribing, adding a waypoint no longer reaches this observer.
    EXPECT_EQ(calls, seen);
}
