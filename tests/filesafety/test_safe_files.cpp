// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The shared checks every reader and saver goes through: what a path names, refusing
// what is not a regular file, following links, keeping permissions.
#include "fileio/SafeFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace tsr2;
namespace fs = std::filesystem;

namespace {

class SafeFiles : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override
    {
        std::string tmpl = (fs::temp_directory_path() / "tsr2-safefiles-XXXXXX").string();
        dir = ::mkdtemp(tmpl.data());
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }
    std::string P(const std::string& name) const { return (dir / name).string(); }
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    static unsigned Mode(const std::string& path)
    {
        struct stat st{};
        return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
    }
    // Makes a node of each kind that is not a regular file; "" when it can not.
    std::string Make(const std::string& kind)
    {
        const std::string p = P(kind);
        if (kind == "directory") fs::create_directory(p);
        else if (kind == "fifo") ::mkfifo(p.c_str(), 0644);
        else if (kind == "loop") fs::create_symlink(P("loop"), p);
        else if (kind == "chardev") {
            // A node of our own, never a real device of the system.
            if (::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) return {};
        } else if (kind == "socket") {
            const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un a{};
            a.sun_family = AF_UNIX;
            if (p.size() >= sizeof a.sun_path) return {};
            std::strncpy(a.sun_path, p.c_str(), sizeof a.sun_path - 1);
            const bool ok = ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
            ::close(s);
            if (!ok) return {};
        }
        return p;
    }
};

struct Refusal {
    const char* kind;
    const char* says;  // part of the message
    unsigned type;     // S_IFMT of the node, 0 for a link loop
};

const Refusal Refusals[] = {
    {"directory", "a directory", S_IFDIR},
    {"fifo", "a named pipe (FIFO)", S_IFIFO},
    {"chardev", "a character device", S_IFCHR},
    {"socket", "a socket", S_IFSOCK},
    {"loop", "symbolic link loop", S_IFLNK},
};

}  // namespace

// Neither the reader nor the saver may wait on a pipe, touch a device or replace
// any of these with a file; each says what it found.
TEST_F(SafeFiles, WhatIsNotARegularFileIsRefusedByName)
{
    for (const Refusal& r : Refusals) {
        SCOPED_TRACE(r.kind);
        const std::string p = Make(r.kind);
        if (p.empty()) {
            std::cout << "(no " << r.kind << " can be made here; that case is left out)\n";
            continue;
        }
        std::string error, data, target;
        EXPECT_FALSE(CheckReadableFile(p, error));
        EXPECT_NE(error.find(r.says), std::string::npos) << error;
        error.clear();
        EXPECT_FALSE(ReadWholeFile(p, 1000, data, error));
        EXPECT_NE(error.find(r.says), std::string::npos) << error;
        error.clear();
        EXPECT_FALSE(ResolveSaveTarget(p, target, error));
        EXPECT_NE(error.find(r.says), std::string::npos) << error;
        error.clear();
        EXPECT_FALSE(WriteFileAtomically(p, "new", error));
        EXPECT_NE(error.find(r.says), std::string::npos) << error;
        EXPECT_EQ(Mode(p) & S_IFMT, r.type) << "the node must stay what it was";
        // A link to it is refused the same way.
        const std::string link = P(std::string("link-to-") + r.kind);
        fs::create_symlink(p, link);
        error.clear();
        EXPECT_FALSE(WriteFileAtomically(link, "new", error));
        EXPECT_NE(error.find(r.says), std::string::npos) << error;
        EXPECT_TRUE(S_ISLNK(Mode(link)));
    }
    // Nothing was left behind in the folder but what the test made.
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find(".tsr2-save"), std::string::npos) << e.path();
}

TEST_F(SafeFiles, MissingFilesAndMissingFolders)
{
    std::string error, data;
    EXPECT_FALSE(CheckReadableFile(P("none"), error));
    EXPECT_EQ(error, "the file does not exist");
    EXPECT_FALSE(ReadWholeFile(P("none"), 10, data, error));
    EXPECT_EQ(error, "the file does not exist");
    EXPECT_FALSE(WriteFileAtomically(P("no/such/folder/file"), "x", error));
    EXPECT_EQ(error, "the folder does not exist");
    EXPECT_FALSE(WriteFileAtomically("", "x", error));
    EXPECT_TRUE(WriteFileAtomically(P("new.txt"), "x", error)) << error;
    EXPECT_EQ(Read(P("new.txt")), "x");
    // New files follow the process's creation mask.
    for (unsigned mask : {022u, 077u}) {
        const mode_t was = ::umask(mask);
        const std::string p = P("masked-" + std::to_string(mask));
        EXPECT_TRUE(WriteFileAtomically(p, "x", error)) << error;
        ::umask(was);
        EXPECT_EQ(Mode(p) & 07777, 0666 & ~mask);
    }
}

TEST_F(SafeFiles, SymbolicLinksAreFollowedToTheTargetWhichIsReplaced)
{
    fs::create_directory(dir / "real");
    Write(P("real/file.tr2"), "old");
    fs::create_symlink("real/file.tr2", dir / "relative");           // relative link
    fs::create_symlink(dir / "relative", dir / "chain");             // a link to a link
    fs::create_symlink("real/not-yet.tr2", dir / "dangling");        // its target is not there yet
    std::string error, target;
    ASSERT_TRUE(ResolveSaveTarget(P("chain"), target, error)) << error;
    EXPECT_EQ(fs::canonical(target), fs::canonical(dir / "real/file.tr2"));

    ASSERT_TRUE(WriteFileAtomically(P("chain"), "new", error)) << error;
    EXPECT_TRUE(S_ISLNK(Mode(P("chain"))));
    EXPECT_TRUE(S_ISLNK(Mode(P("relative"))));
    EXPECT_EQ(Read(P("real/file.tr2")), "new");

    ASSERT_TRUE(WriteFileAtomically(P("dangling"), "created", error)) << error;
    EXPECT_TRUE(S_ISLNK(Mode(P("dangling"))));
    EXPECT_EQ(Read(P("real/not-yet.tr2")), "created");
}

TEST_F(SafeFiles, PermissionsOfAReplacedFileAreKept)
{
    struct Case {
        unsigned mode;
    } cases[] = {{0640}, {0600}, {0755}, {0444}};
    const bool root = ::geteuid() == 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const std::string p = P("mode.ini");
        fs::remove(p);
        Write(p, "old");
        ::chmod(p.c_str(), c.mode);
        std::string error;
        const bool writable = root || (c.mode & 0200);
        EXPECT_EQ(WriteFileAtomically(p, "new", error), writable) << error;
        EXPECT_EQ(Read(p), writable ? "new" : "old");
        if (!writable) {
            EXPECT_EQ(error, "the file is read-only");
        }
        EXPECT_EQ(Mode(p) & 07777, c.mode);
    }
}

TEST_F(SafeFiles, AReaderNeverWaitsOnANamedPipe)
{
    // With a writer holding the pipe open the open itself would succeed at once; without
    // one a plain open waits for ever. Either way the pipe is refused.
    const std::string p = Make("fifo");
    std::string error, data;
    EXPECT_EQ(OpenRegularFile(p, error), -1);
    EXPECT_NE(error.find("FIFO"), std::string::npos) << error;
    const int writer = ::open(p.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    EXPECT_FALSE(ReadWholeFile(p, 100, data, error));
    ::close(writer);
}

TEST_F(SafeFiles, SizeLimitIsCheckedBeforeReading)
{
    const std::string p = P("big");
    {
        std::ofstream out(p);
    }
    fs::resize_file(p, std::uintmax_t(1) << 30);  // sparse: costs nothing
    std::string error, data;
    EXPECT_FALSE(ReadWholeFile(p, 16u << 20, data, error));
    EXPECT_NE(error.find("too large"), std::string::npos) << error;
    EXPECT_TRUE(data.empty());
}

TEST_F(SafeFiles, AFailedProducerLeavesTheOldFileAndNoTemporaryFile)
{
    const std::string p = P("book.xlsx");
    Write(p, "old");
    std::string error, seen;
    EXPECT_FALSE(WriteFileAtomicallyWith(
        p,
        [&](const std::string& temp, std::string& why) {
            seen = temp;
            Write(temp, "half");
            why = "the library gave up";
            return false;
        },
        error));
    EXPECT_EQ(error, "the library gave up");
    EXPECT_EQ(Read(p), "old");
    EXPECT_EQ(fs::path(seen).extension(), ".xlsx") << "writers that choose the format by the name need it";
    EXPECT_FALSE(fs::exists(seen));
}
