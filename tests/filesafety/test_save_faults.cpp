// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Every saver of the program, driven through its command, against every way a save can
// go wrong: the previous file must stay byte for byte, the message must name the file
// and the reason, and the exit status must say it failed. Where a save should succeed
// (a symbolic link, a file with narrow permissions) the link must stay a link and the
// permissions must stay as they were.
#include "tests/support/RunTsr2.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace fs = std::filesystem;
using tsr2::test::RunCommand;
using tsr2::test::RunResult;

namespace {

struct Saver {
    const char* name;
    const char* extension;
    const char* command;  // {OUT} is the file to write, {IN} a sample passage, {POLAR} a polar file
    const char* previous; // what the file held before (the settings file must be valid)
};

const Saver Savers[] = {
    {"PassageConvert", ".TR2", "passage convert {IN} {OUT}", "previous passage\n"},
    {"ProfileNew", ".VP", "profile new --sail {OUT}", "previous profile\n"},
    {"ProfileImportPolar", ".VP", "profile import-polar {POLAR} {OUT}", "previous profile\n"},
    {"SettingsSet", ".ini", "settings set Month 3 --config {OUT}", "[General]\nMonth=5\n"},
    {"ExportGpx", ".gpx", "export gpx {IN} {OUT}", "<previous/>\n"},
    {"ExportKml", ".kml", "export kml {IN} {OUT}", "<previous/>\n"},
    {"WaypointsText", ".txt", "waypoints export {IN} {OUT}", "previous list\n"},
    {"WaypointsWorkbook", ".xlsx", "waypoints export {IN} {OUT}", "previous workbook\n"},
    {"MapImage", ".png", "map-image {OUT} --size 120x90", "previous image\n"},
    {"ReportText", ".txt", "report great-circle {IN} {OUT}", "previous report\n"},
    {"ReportPdf", ".pdf", "report great-circle {IN} {OUT}", "previous report\n"},
    {"Workbook", ".xlsx", "workbook {IN} {OUT}", "previous workbook\n"},
};

enum class Fault {
    ExistingFile,      // saved over; permissions kept
    SymbolicLink,      // the link stays, its target gets the new contents
    ReadOnlyFile,      // 0444: root saves and keeps 0444, anyone else is refused
    Directory,         // refused
    NamedPipe,         // refused at once
    CharacterDevice,   // refused, and it stays a device
    ReadOnlyFolder,    // refused, previous file kept
    FullFileSystem,    // refused, previous file kept
};

struct FaultCase {
    const char* name;
    Fault fault;
};

const FaultCase Faults[] = {
    {"ExistingFile", Fault::ExistingFile},       {"SymbolicLink", Fault::SymbolicLink},
    {"ReadOnlyFile", Fault::ReadOnlyFile},       {"Directory", Fault::Directory},
    {"NamedPipe", Fault::NamedPipe},             {"CharacterDevice", Fault::CharacterDevice},
    {"ReadOnlyFolder", Fault::ReadOnlyFolder},   {"FullFileSystem", Fault::FullFileSystem},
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

std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

unsigned Mode(const std::string& path)
{
    struct stat st{};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

// Whether this process may mount a small file system of its own (root, with mount
// namespaces): the read-only folder for root and the full disk need one.
bool CanMount()
{
    static const bool can = ::geteuid() == 0 && RunCommand("unshare -m true").status == 0;
    return can;
}

class SaveFaults : public ::testing::TestWithParam<std::tuple<Saver, FaultCase>> {
protected:
    fs::path dir;
    std::string sample, polar;

    void SetUp() override
    {
        std::string tmpl = (fs::temp_directory_path() / "tsr2-savefaults-XXXXXX").string();
        dir = ::mkdtemp(tmpl.data());
        sample = (dir / "in.TR2").string();
        fs::copy_file(std::string(TSR2_SHARE_DIR) + "/Sample Passages/Newport to Bermuda.TR2", sample);
        polar = (dir / "boat.pol").string();
        std::ofstream(polar) << "TWA\\TWS\t4\t10\t20\n45\t3\t5\t6\n90\t4\t7\t8\n135\t3.5\t6.5\t8\n";
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::permissions(dir / "folder", fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }
    std::string Command(const Saver& s, const std::string& out) const
    {
        // The whole run is bounded: a saver that waits on a pipe fails instead of hanging.
        return "timeout 120 " + std::string(TSR2_BINARY) + " " +
               Replace(Replace(Replace(s.command, "{IN}", Quote(sample)), "{POLAR}", Quote(polar)), "{OUT}", Quote(out));
    }
};

TEST_P(SaveFaults, PreviousFileSurvivesAndTheFailureIsReported)
{
    const Saver& saver = std::get<0>(GetParam());
    const Fault fault = std::get<1>(GetParam()).fault;
    const bool root = ::geteuid() == 0;
    const std::string name = std::string("target") + saver.extension;
    fs::create_directory(dir / "folder");
    const std::string out = (dir / "folder" / name).string();
    const std::string previous = saver.previous;
    auto writePrevious = [&](const std::string& path) { std::ofstream(path, std::ios::binary) << previous; };

    // Failures: the message names the file and says why.
    auto expectRefused = [&](const RunResult& r, const std::string& reason) {
        EXPECT_NE(r.status, 0) << r.out;
        EXPECT_NE(r.status, 124) << "the saver hung: " << r.out;
        EXPECT_NE(r.out.find(name), std::string::npos) << "the message must name the file: " << r.out;
        EXPECT_NE(r.out.find(reason), std::string::npos) << "the message must say why (" << reason << "): " << r.out;
    };

    switch (fault) {
    case Fault::ExistingFile: {
        writePrevious(out);
        ::chmod(out.c_str(), 0640);
        const RunResult r = RunCommand(Command(saver, out));
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_NE(Read(out), previous);
        EXPECT_EQ(Mode(out) & 07777, 0640u);
        break;
    }
    case Fault::SymbolicLink: {
        fs::create_directory(dir / "real");
        const std::string real = (dir / "real" / name).string();
        writePrevious(real);
        fs::create_symlink("../real/" + name, out);
        const RunResult r = RunCommand(Command(saver, out));
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_TRUE(S_ISLNK(Mode(out))) << "the link must stay a link";
        EXPECT_NE(Read(real), previous) << "the link's target must get the new contents";
        break;
    }
    case Fault::ReadOnlyFile: {
        writePrevious(out);
        ::chmod(out.c_str(), 0444);
        const RunResult r = RunCommand(Command(saver, out));
        if (root) {
            ASSERT_EQ(r.status, 0) << r.out;
            EXPECT_NE(Read(out), previous);
        } else {
            expectRefused(r, "read-only");
            EXPECT_EQ(Read(out), previous);
        }
        EXPECT_EQ(Mode(out) & 07777, 0444u);
        break;
    }
    case Fault::Directory: {
        fs::create_directory(out);
        expectRefused(RunCommand(Command(saver, out)), "a directory");
        EXPECT_TRUE(S_ISDIR(Mode(out)));
        break;
    }
    case Fault::NamedPipe: {
        ASSERT_EQ(::mkfifo(out.c_str(), 0644), 0);
        expectRefused(RunCommand(Command(saver, out)), "FIFO");
        EXPECT_TRUE(S_ISFIFO(Mode(out)));
        break;
    }
    case Fault::CharacterDevice: {
        // A device node of our own when we may make one (the same device as /dev/null);
        // otherwise /dev/null itself, which nobody but root could replace anyway.
        std::string device = out;
        if (::mknod(out.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
            if (root) GTEST_SKIP() << "no device node can be made here";
            device = "/dev/null";
        }
        const RunResult r = RunCommand(Command(saver, device));
        EXPECT_NE(r.status, 0) << r.out;
        EXPECT_NE(r.out.find(device == out ? name : device), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("a character device"), std::string::npos) << r.out;
        EXPECT_TRUE(S_ISCHR(Mode(device))) << device << " must stay a character device";
        EXPECT_TRUE(S_ISCHR(Mode("/dev/null")));
        break;
    }
    case Fault::ReadOnlyFolder:
    case Fault::FullFileSystem: {
        const bool full = fault == Fault::FullFileSystem;
        const std::string folder = (dir / "folder").string();
        const std::string reference = (dir / "previous").string();
        writePrevious(reference);
        RunResult r;
        if (CanMount()) {
            // A private small file system: filled up, or made read-only, after the
            // previous file is in place.
            const std::string script =
                "mount -t tmpfs -o size=128k tmpfs " + Quote(folder) + " && cp " + Quote(reference) + " " + Quote(out) +
                (full ? " && (dd if=/dev/zero of=" + Quote(folder + "/filler") + " bs=4k 2>/dev/null; true)"
                      : " && mount -o remount,ro " + Quote(folder)) +
                " && { " + Command(saver, out) + "; echo \"exit=$?\"; cmp -s " + Quote(reference) + " " + Quote(out) +
                " && echo previous-kept; ls -a " + Quote(folder) + "; }";
            r = RunCommand("unshare -m sh -c " + Quote(script));
        } else if (!full && !root) {
            writePrevious(out);
            ::chmod(folder.c_str(), 0555);
            r = RunCommand(Command(saver, out) + "; echo \"exit=$?\"; cmp -s " + Quote(reference) + " " + Quote(out) +
                           " && echo previous-kept; ls -a " + Quote(folder));
        } else {
            GTEST_SKIP() << "a " << (full ? "full file system" : "read-only folder for root")
                         << " needs a private mount (root with unshare -m), which this machine does not allow";
        }
        EXPECT_EQ(r.out.find("exit=0"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("exit=124"), std::string::npos) << "the saver hung: " << r.out;
        EXPECT_NE(r.out.find("exit="), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("previous-kept"), std::string::npos) << "the previous file changed: " << r.out;
        EXPECT_NE(r.out.find(name), std::string::npos) << "the message must name the file: " << r.out;
        EXPECT_NE(r.out.find(full ? "No space left on device" : (root ? "Read-only file system" : "Permission denied")),
                  std::string::npos)
            << r.out;
        // The folder's listing follows the exit status (libraries may name the temporary file in their own messages).
        const std::size_t listing = r.out.find("exit=");
        EXPECT_EQ(r.out.find(".tsr2-save", listing), std::string::npos) << "a temporary file was left behind: " << r.out;
        break;
    }
    }
}

// Saves of several files: every target is checked and written beside itself before any
// is replaced, so a target that cannot be written leaves all the others as they were.
struct MultiFileCase {
    const char* name;
    const char* command;  // {IN} a sample passage, {DIR} the folder of the files
    // The folder's files before the save: a text, or a directory where the file cannot go.
    std::vector<std::pair<std::string, const char*>> before;
    std::string blocked;  // the file that cannot be written
};

TEST(MultiFileSaves, NoFileIsReplacedUnlessAllCanBe)
{
    const MultiFileCase cases[] = {
        {"passage after its profile", "passage convert {IN} {DIR}/new.TR2 --save-profile {DIR}/boat.VP",
         {{"boat.VP", "previous profile\n"}, {"new.TR2", nullptr}}, "new.TR2"},
        {"profile before its passage", "passage convert {IN} {DIR}/new.TR2 --save-profile {DIR}/boat.VP",
         {{"boat.VP", nullptr}, {"new.TR2", "previous passage\n"}}, "boat.VP"},
        {"second page of a paged report", "report weather {IN} {DIR}/r.htm --format paged-html",
         {{"r.htm", "previous index\n"}, {"r_page1.htm", "previous page 1\n"}, {"r_page2.htm", nullptr},
          {"r_page3.htm", "previous page 3\n"}},
         "r_page2.htm"},
        {"last page of a paged report", "report weather {IN} {DIR}/r.htm --format paged-dhtml",
         {{"r.htm", "previous index\n"}, {"r_page1.htm", "previous page 1\n"}, {"r_page6.htm", nullptr}},
         "r_page6.htm"},
        {"index of a paged report", "report weather {IN} {DIR}/r.htm --format paged-html",
         {{"r.htm", nullptr}, {"r_page1.htm", "previous page 1\n"}}, "r.htm"},
    };
    for (const MultiFileCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string tmpl = (fs::temp_directory_path() / "tsr2-multifile-XXXXXX").string();
        const fs::path dir = ::mkdtemp(tmpl.data());
        const std::string sample = (dir / "in.TR2").string();
        fs::copy_file(std::string(TSR2_SHARE_DIR) + "/Sample Passages/Newport to Bermuda.TR2", sample);
        fs::create_directory(dir / "out");
        for (const auto& [file, text] : c.before) {
            if (text) std::ofstream(dir / "out" / file, std::ios::binary) << text;
            else fs::create_directory(dir / "out" / file);
        }
        const RunResult r = RunCommand("TSR2_CONFIG=" + Quote((dir / "settings.ini").string()) + " timeout 120 " +
                                       std::string(TSR2_BINARY) + " " +
                                       Replace(Replace(c.command, "{IN}", Quote(sample)), "{DIR}", Quote((dir / "out").string())));
        EXPECT_NE(r.status, 0) << r.out;
        EXPECT_NE(r.out.find(c.blocked), std::string::npos) << "the message must name the file: " << r.out;
        EXPECT_NE(r.out.find("a directory"), std::string::npos) << r.out;
        for (const auto& [file, text] : c.before) {
            if (text) EXPECT_TRUE(Read((dir / "out" / file).string()) == text) << file << " was replaced";
            else EXPECT_TRUE(fs::is_directory(dir / "out" / file)) << file;
        }
        for (const auto& e : fs::directory_iterator(dir / "out")) {
            const std::string name = e.path().filename().string();
            EXPECT_EQ(name.find(".tsr2-save"), std::string::npos) << "a temporary file was left behind: " << name;
            bool known = false;
            for (const auto& b : c.before) known = known || b.first == name;
            EXPECT_TRUE(known) << "a new file was put in place: " << name;
        }
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
}

// A folder that cannot be written (a read-only file system) in place of the second file.
TEST(MultiFileSaves, ReadOnlyFolderForThePassageKeepsTheProfile)
{
    if (!CanMount()) GTEST_SKIP() << "a read-only folder for root needs a private mount (root with unshare -m)";
    std::string tmpl = (fs::temp_directory_path() / "tsr2-multifile-XXXXXX").string();
    const fs::path dir = ::mkdtemp(tmpl.data());
    const std::string sample = (dir / "in.TR2").string();
    fs::copy_file(std::string(TSR2_SHARE_DIR) + "/Sample Passages/Newport to Bermuda.TR2", sample);
    fs::create_directory(dir / "locked");
    const std::string profile = (dir / "boat.VP").string();
    std::ofstream(profile, std::ios::binary) << "previous profile\n";
    const std::string script = "mount -t tmpfs -o size=128k,ro tmpfs " + Quote((dir / "locked").string()) + " && " +
                               std::string(TSR2_BINARY) + " passage convert " + Quote(sample) + " " +
                               Quote((dir / "locked" / "new.TR2").string()) + " --save-profile " + Quote(profile) +
                               "; echo \"exit=$?\"";
    const RunResult r = RunCommand("unshare -m sh -c " + Quote(script));
    EXPECT_EQ(r.out.find("exit=0"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("new.TR2"), std::string::npos) << r.out;
    EXPECT_EQ(Read(profile), "previous profile\n");
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find(".tsr2-save"), std::string::npos) << e.path();
    std::error_code ec;
    fs::remove_all(dir, ec);
}

INSTANTIATE_TEST_SUITE_P(EverySaver, SaveFaults, ::testing::Combine(::testing::ValuesIn(Savers), ::testing::ValuesIn(Faults)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
