// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "passage/Passage.h"
#include "passage/PassageFile.h"
#include "tests/passage/TestFiles.h"

#include <gtest/gtest.h>

using namespace tsr2;
using tsr2::test::TempDir;

namespace {

// Records what the commands ask of the host: the folder they read and set, the files added to the
// recent list, and how many times a profile save was requested.
struct Host : PassageCommandHost {
    // Tests compare the save and open dialogs' initialDir with this starting value, so changing it
    // means changing those expectations too.
    std::string last = "/docs/My Passages/";
    std::vector<std::string> recent;
    int profileSaves = 0;
    std::string profileTarget;
    std::string LastDirectory() override { return last; }
    void SetLastDirectory(const std::string& folder) override { last = folder; }
    void AddRecentFile(const std::string& path) override { recent.push_back(path); }
    // Counts every call. With profileTarget empty it reports a declined save and leaves the
    // profile alone; otherwise it gives the profile that file name, which the passage file then
    // stores.
    bool SaveProfileAs(PassageData& p) override
    {
        ++profileSaves;
        if (profileTarget.empty()) return false;
        p.Profile.FileName = profileTarget;
        return true;
    }
};

class Commands : public ::testing::Test {
protected:
    TempDir dir;
    RecordingPrompts prompts;
    // Members are initialised in declaration order, so prompts exists before ws takes its address.
    PassageWorkspace ws{&prompts};
    Host host;

    // Runs before each test body, so every passage the workspace creates takes its default profile
    // from this source.
    void SetUp() override { ws.SetDefaultProfileSource([] { return std::optional<std::string>(""); }); }

    // With no passage open, AddWaypoint still leaves one passage open
    // (CloseAsksAboutUnsavedChanges counts 1 after this call alone). The returned reference stays
    // valid only while that passage is open.
    PassageData& NewWithPoints()
    {
        ws.AddWaypoint(1, 2);
        ws.AddWaypoint(3, 4);
        return *ws.Active();
    }
};

}  // namespace

// With an empty workspace, both commands return false and only report through the prompts.
TEST_F(Commands, SaveWithoutAPassage)
{
    EXPECT_FALSE(SavePassageCommand(ws, host));
    EXPECT_EQ(prompts.LastText(), "There are no open passages to save.");
    EXPECT_FALSE(ClosePassageCommand(ws, host));
    EXPECT_EQ(prompts.LastText(), "There is no open passage to close.");
}

TEST_F(Commands, SaveNewPassageAsksForANameAndOffersTheProfile)
{
    PassageData& p = NewWithPoints();
    const std::string path = dir / "Trip.TR2";
    host.profileTarget = dir / "boat.vp";
    // One queued file name for the save dialog and one Yes for the question about saving the
    // never-saved profile.
    prompts.saveResults = {path};
    prompts.answers = {Answer::Yes};
    ASSERT_TRUE(SavePassageCommand(ws, host));
    ASSERT_EQ(prompts.dialogs.size(), 1u);
    EXPECT_EQ(prompts.dialogs[0].title, "Save Passage As...");
    EXPECT_EQ(prompts.dialogs[0].initialDir, "/docs/My Passages/");
    EXPECT_EQ(prompts.dialogs[0].filter, "TSR2 Files (*.tr2)|*.TR2");
    EXPECT_TRUE(prompts.dialogs[0].overwritePrompt);
    EXPECT_EQ(prompts.entries.back().text,
              "The Vessel Profile associated with this passage has never been saved.  Would you like to save the "
              "associated Vessel Profile now?");
    EXPECT_EQ(host.profileSaves, 1);
    EXPECT_EQ(p.FileName, path);
    EXPECT_TRUE(p.Saved);
    // The remembered folder becomes the saved file's folder, with a trailing slash.
    EXPECT_EQ(host.last, dir.path().string() + "/");
    // The profile is saved after the passage, so the passage file must hold the new profile path.
    EXPECT_NE(tsr2::test::ReadBytes(path).find("boat.vp"), std::string::npos)
        << "written again so the new profile path is stored";

    // Saving again writes straight to the file.
    prompts.dialogs.clear();
    // A change after the first save; the second save goes straight to p.FileName and opens no
    // dialog.
    ws.AddWaypoint(5, 6);
    ASSERT_TRUE(SavePassageCommand(ws, host));
    EXPECT_TRUE(prompts.dialogs.empty());
    EXPECT_TRUE(p.Saved);
}

TEST_F(Commands, WrongExtensionAndCancelLeaveThePassageUnsaved)
{
    PassageData& p = NewWithPoints();
    // Only one dialog result is queued, so the second save at the end of this test sees a
    // cancelled dialog.
    prompts.saveResults = {dir / "trip.txt"};
    EXPECT_FALSE(SavePassageCommand(ws, host));
    EXPECT_EQ(prompts.LastText(), "The Passage must be saved with the .TR2 file extension.");
    EXPECT_EQ(prompts.entries.back().kind, MessageKind::Error);
    EXPECT_FALSE(p.Saved);
    EXPECT_FALSE(std::filesystem::exists(dir / "trip.txt"));

    EXPECT_FALSE(SavePassageCommand(ws, host)) << "dialog cancelled";
    EXPECT_FALSE(p.Saved) << "a cancelled save must not hide unsaved changes";
}

TEST_F(Commands, SavingALegacyPassageProposesTheTR2Name)
{
    PassageData& p = NewWithPoints();
    // A .PSG name still makes Save ask for a name. No dialog result is queued, so the dialog is
    // cancelled and the command returns false.
    p.FileName = dir / "ROUTE.PSG";
    EXPECT_FALSE(SavePassageCommand(ws, host));
    ASSERT_EQ(prompts.dialogs.size(), 1u);
    // Save starts in the legacy file's own folder and proposes the same name with .TR2, while Save
    // As below starts in the host's last folder.
    EXPECT_EQ(prompts.dialogs[0].initialDir, dir.path().string() + "/");
    EXPECT_EQ(prompts.dialogs[0].fileName, "ROUTE.TR2");

    prompts.dialogs.clear();
    EXPECT_FALSE(SavePassageAsCommand(ws, host));
    EXPECT_EQ(prompts.dialogs[0].fileName, "ROUTE.TR2");
    EXPECT_EQ(prompts.dialogs[0].initialDir, "/docs/My Passages/");
}

TEST_F(Commands, CloseAsksAboutUnsavedChanges)
{
    NewWithPoints();
    // Answers are used in order, one for each question asked.
    prompts.answers = {Answer::Cancel};
    EXPECT_FALSE(ClosePassageCommand(ws, host));
    EXPECT_EQ(ws.PassageCount(), 1);
    EXPECT_EQ(prompts.entries.back().text, "Would you like to save the changes you made to Unnamed Passage?");
    EXPECT_EQ(prompts.entries.back().kind, MessageKind::Warning);

    // No dialog result is queued, so after the Yes the save dialog is cancelled.
    prompts.answers = {Answer::Yes};  // then the save dialog is cancelled
    EXPECT_FALSE(ClosePassageCommand(ws, host));
    EXPECT_EQ(ws.PassageCount(), 1) << "a passage whose save did not happen stays open";

    prompts.answers = {Answer::No};
    EXPECT_TRUE(ClosePassageCommand(ws, host));
    EXPECT_EQ(ws.PassageCount(), 0);
    EXPECT_TRUE(host.recent.empty()) << "only passages with a file enter the recent list";
}

TEST_F(Commands, ExitCheckClosesSavedPassagesAndStopsOnCancel)
{
    PassageData& a = NewWithPoints();
    a.FileName = dir / "a.TR2";
    std::string error;
    // Written to disk through the workspace, so ExitCheck treats this first passage as saved and
    // closes it without asking.
    ASSERT_TRUE(WritePassageFile(ws, a.FileName));
    // The second passage has an unsaved waypoint; the third is left empty.
    ws.NewPassage();
    ws.AddWaypoint(0, 0);
    ws.NewPassage();
    // The one Cancel answers the question about the second passage and stops the exit check.
    prompts.answers = {Answer::Cancel};
    EXPECT_FALSE(ExitCheck(ws, host));
    EXPECT_EQ(ws.PassageCount(), 2) << "the saved first passage closed, the rest stay";
    EXPECT_EQ(host.recent, std::vector<std::string>{dir / "a.TR2"});

    // One answer is queued for each of the two passages still open.
    prompts.answers = {Answer::No, Answer::No};
    EXPECT_TRUE(ExitCheck(ws, host));
    EXPECT_EQ(ws.PassageCount(), 0);
}

TEST_F(Commands, OpenRemembersTheFolder)
{
    {
        // A separate workspace writes the file, so ws does not have it open and opening it adds a
        // tab.
        PassageWorkspace writer(&prompts);
        writer.AddWaypoint(1, 2);
        writer.AddWaypoint(3, 4);
        ASSERT_TRUE(WritePassageFile(writer, dir / "one.TR2"));
    }
    // A passage is already open, so a successful open brings the count to 2.
    NewWithPoints();
    prompts.openResults = {{dir / "one.TR2"}};
    ASSERT_TRUE(OpenPassageCommand(ws, host));
    EXPECT_EQ(ws.PassageCount(), 2);
    EXPECT_EQ(prompts.dialogs[0].title, "Open Passage");
    EXPECT_EQ(prompts.dialogs[0].filter,
              "Passage Files|*.TR2;*.PSG|TSR2 Passages (*.tr2)|*.TR2|TSR 1.x Passages (*.psg)|*.PSG");
    EXPECT_TRUE(prompts.dialogs[0].multiSelect);
    EXPECT_EQ(host.last, dir.path().string() + "/");
}

// Whatever name reaches a file that is open already, its tab comes forward instead of
// a second copy that would overwrite the first when saved.
TEST_F(Commands, OpeningAnOpenFileActivatesItsTab)
{
    namespace fs = std::filesystem;
    fs::create_directories(dir.path() / "a" / "b");
    NewWithPoints();
    const std::string file = dir / "a/Trip.TR2";
    ASSERT_TRUE(WritePassageFile(ws, file));
    // A symbolic link to the first file, to check that it is recognised as the same file.
    fs::create_symlink(file, dir.path() / "link.TR2");
    ws.NewPassage();
    NewWithPoints();
    // Same file name as the first passage, but a different file one folder deeper.
    ASSERT_TRUE(WritePassageFile(ws, dir / "a/b/Trip.TR2"));  // same name, another file
    ASSERT_EQ(ws.PassageCount(), 2);

    const fs::path cwd = fs::current_path();
    // From a/b, "../Trip.TR2" names the first passage's file and "Trip.TR2" names the second
    // one's.
    fs::current_path(dir.path() / "a" / "b");
    struct {
        const char* name;
        std::string path;
        int tab;  // the tab that comes forward, -1 for a new one
    } const cases[] = {
        {"same spelling", file, 0},
        {"relative with ..", "../Trip.TR2", 0},
        {"dots in the middle", dir / "a/b/.././Trip.TR2", 0},
        {"doubled slashes", dir / "a//Trip.TR2", 0},
        {"symbolic link", dir / "link.TR2", 0},
        {"the other file", "Trip.TR2", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The other tab is activated first, so the ActiveIndex check shows that the open brought
        // the expected tab forward. For example, tab 0 expected means tab 1 is made active first.
        ws.ActivatePassage(c.tab == 0 ? 1 : 0);
        EXPECT_EQ(FindOpenPassage(ws, c.path), c.tab);
        // Opening returns true even when it only brings an existing tab forward, and it adds no
        // tab.
        EXPECT_TRUE(OpenPassageFile(ws, c.path));
        EXPECT_EQ(ws.PassageCount(), 2);
        EXPECT_EQ(ws.ActiveIndex(), c.tab);
    }
    // Through the Open dialog as well, and a file not open yet still opens.
    prompts.openResults = {{"../Trip.TR2"}};
    EXPECT_TRUE(OpenPassageCommand(ws, host));
    EXPECT_EQ(ws.PassageCount(), 2);
    // The copy is a different file, so it is not found and opening it adds a third tab.
    fs::copy_file(file, dir / "a/Copy.TR2");
    EXPECT_EQ(FindOpenPassage(ws, "../Copy.TR2"), -1);
    EXPECT_TRUE(OpenPassageFile(ws, "../Copy.TR2"));
    EXPECT_EQ(ws.PassageCount(), 3);
    fs::current_path(cwd);
}
