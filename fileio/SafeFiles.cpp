// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fileio/SafeFiles.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tsr2 {

namespace {

constexpr int MaxLinkHops = 40;  // as the kernel allows

// Gives plain wording for the errors a path most often meets; any other code falls back to the
// system's own text.
std::string ErrnoText(int err)
{
    if (err == ENOENT) return "the file does not exist";
    if (err == ELOOP) return "it is a symbolic link loop";
    if (err == ENOTDIR) return "a folder in its path is not a folder";
    if (err == EISDIR) return "it is a directory";
    return std::strerror(err);
}

// Gives the folder part used to resolve relative link targets: "a/b" gives "a", "/b" gives "/",
// and a bare name gives ".".
std::string FolderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The process's file creation mask, read without changing it (umask() sets it, which
// would race with other threads creating files meanwhile).
mode_t CurrentUmask()
{
    if (FILE* f = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, f)) found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(f);
        if (found) return static_cast<mode_t>(mask);
    }
    // Used only when that line is not found: the mask is set to 0 and put straight back, which
    // changes it process-wide for a moment.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

}  // namespace

std::string FileKindText(unsigned mode)
{
    switch (mode & S_IFMT) {
    case S_IFREG: return "a regular file";
    case S_IFDIR: return "a directory";
    case S_IFCHR: return "a character device";
    case S_IFBLK: return "a block device";
    case S_IFIFO: return "a named pipe (FIFO)";
    case S_IFSOCK: return "a socket";
    case S_IFLNK: return "a symbolic link";
    default: return "not a regular file";
    }
}

bool CheckReadableFile(const std::string& path, std::string& error)
{
    struct stat st{};
    if (path.empty()) {
        error = "no file name was given";
        return false;
    }
    // stat follows symbolic links, so a link is judged by what it finally names.
    if (::stat(path.c_str(), &st) != 0) {
        error = ErrnoText(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = "it is " + FileKindText(st.st_mode) + ", not a regular file";
        return false;
    }
    if (::access(path.c_str(), R_OK) != 0) {
        error = ErrnoText(errno);
        return false;
    }
    return true;
}

int OpenRegularFile(const std::string& path, std::string& error)
{
    if (path.empty()) {
        error = "no file name was given";
        return -1;
    }
    // O_NONBLOCK: opening a named pipe must not wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int err = errno;
        struct stat st{};
        // A socket can not be opened at all; say what it is rather than ENXIO.
        if (err != ENOENT && err != ELOOP && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
            error = "it is " + FileKindText(st.st_mode) + ", not a regular file";
        else
            error = ErrnoText(err);
        return -1;
    }
    // The kind is checked on the opened descriptor itself, so it describes exactly what was
    // opened, whatever the path names by now.
    struct stat st{};
    if (::fstat(fd, &st) != 0) {
        error = ErrnoText(errno);
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        error = "it is " + FileKindText(st.st_mode) + ", not a regular file";
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool ReadWholeFile(const std::string& path, std::size_t maxBytes, std::string& data, std::string& error)
{
    const int fd = OpenRegularFile(path, error);
    if (fd < 0) return false;
    struct stat st{};
    if (::fstat(fd, &st) != 0) {
        error = ErrnoText(errno);
        ::close(fd);
        return false;
    }
    // The size limit is checked before anything is allocated; a 10-byte limit refuses an 11-byte
    // file.
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        error = "the file is too large (" + std::to_string(st.st_size) + " bytes, at most " +
                std::to_string(maxBytes) + " expected)";
        ::close(fd);
        return false;
    }
    std::string out;
    out.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (got < out.size()) {
        const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = ErrnoText(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;  // shrank while reading
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // A file that shrank yields what was read; one that grew is read only up to its size at fstat
    // time. `data` is set only on success.
    out.resize(got);
    data = std::move(out);
    return true;
}

bool ResolveSaveTarget(const std::string& path, std::string& target, std::string& error)
{
    if (path.empty()) {
        error = "no file name was given";
        return false;
    }
    std::string at = path;
    // Each pass examines `at` without following it; a link makes `at` its target and loops again,
    // and a loop is reported after MaxLinkHops links.
    for (int hop = 0;; ++hop) {
        struct stat st{};
        if (::lstat(at.c_str(), &st) != 0) {
            if (errno == ENOENT) break;  // a new file (or a link to one not yet there)
            error = ErrnoText(errno);
            return false;
        }
        if (S_ISLNK(st.st_mode)) {
            if (hop >= MaxLinkHops) {
                error = "it is a symbolic link loop";
                return false;
            }
            std::string link(PATH_MAX, '\0');
            const ssize_t n = ::readlink(at.c_str(), link.data(), link.size());
            if (n < 0) {
                error = ErrnoText(errno);
                return false;
            }
            // readlink adds no terminator, so the buffer is cut to the returned length.
            link.resize(static_cast<std::size_t>(n));
            // An absolute target replaces the path; a relative one is taken from the link's own
            // folder, so link "d/x" to "y" gives "d/y".
            at = !link.empty() && link[0] == '/' ? link : FolderOf(at) + "/" + link;
            continue;
        }
        if (!S_ISREG(st.st_mode)) {
            error = "it is " + FileKindText(st.st_mode) + ", not a regular file";
            return false;
        }
        // W_OK passes for root even on a read-only file, which is how root may save over it.
        if (::access(at.c_str(), W_OK) != 0) {
            error = errno == EACCES ? std::string("the file is read-only") : ErrnoText(errno);
            return false;
        }
        break;
    }
    target = at;
    return true;
}

namespace {

// Writes all of `data` into an existing file (a staged temporary file).
bool WriteWholeFile(const std::string& temp, std::string_view data, std::string& why)
{
    // There is no O_CREAT, so the file must already exist, as the temporary file made by BeginFile
    // does.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
        why = std::string("writing failed: ") + std::strerror(errno);
        return false;
    }
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            why = std::string("writing failed: ") + std::strerror(errno);
            ::close(fd);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    // close can report a write error the system deferred, so its result counts too.
    if (::close(fd) != 0) {
        why = std::string("writing failed: ") + std::strerror(errno);
        return false;
    }
    return true;
}

// One file being written beside its target, not yet put in place.
struct StagedFile {
    // temp and target are full paths; folder is the target's folder with its trailing slash, or
    // empty for the current folder.
    std::string temp, target, folder;
    mode_t mode = 0;
    bool replacing = false;
    uid_t uid = 0;
    gid_t gid = 0;
};

// Checks the target and creates the temporary file that the caller then writes.
bool BeginFile(const std::string& path, StagedFile& staged, std::string& error)
{
    std::string target;
    if (!ResolveSaveTarget(path, target, error)) return false;

    // The temporary file sits beside the target (a rename never crosses file systems)
    // and keeps its extension for writers that choose the format by the name.
    const auto slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    const auto dot = base.rfind('.');
    // An extension is kept only when the name has a dot that is not its first byte and the suffix,
    // dot included, is at most 16 bytes: "route.xlsx" gives ".xlsx", and ".profile" gives none.
    const std::string suffix = dot == std::string::npos || dot == 0 || base.size() - dot > 16 ? std::string()
                                                                                               : base.substr(dot);
    std::string temp = folder + ".tsr2-save-XXXXXX" + suffix;
    // mkostemps replaces the six X's, leaves the suffix after them as it is, and creates the file
    // exclusively.
    const int fd = ::mkostemps(temp.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
    if (fd < 0) {
        error = errno == ENOENT || errno == ENOTDIR ? std::string("the folder does not exist")
                                                     : std::string("can not create a file in its folder: ") + std::strerror(errno);
        return false;
    }
    ::close(fd);

    // Keep the permissions (and for root the owner) of a file being replaced; new
    // files follow the umask.
    struct stat old{};
    staged = {};
    staged.replacing = ::stat(target.c_str(), &old) == 0;
    // 07777 keeps the setuid, setgid and sticky bits along with the permissions; a new file under
    // umask 022 gets 0644.
    staged.mode = staged.replacing ? (old.st_mode & 07777) : (0666 & ~CurrentUmask());
    staged.uid = old.st_uid;
    staged.gid = old.st_gid;
    staged.temp = temp;
    staged.target = target;
    staged.folder = folder;
    return true;
}

// Gives a written temporary file the target's permissions and puts it on the disk.
bool SettleFile(const StagedFile& staged, std::string& error)
{
    const int fd = ::open(staged.temp.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        error = std::string("writing failed: ") + std::strerror(errno);
        return false;
    }
    auto fail = [&](const std::string& why) {
        error = why;
        ::close(fd);
        return false;
    };
    // Only root can change a file's owner, and the temporary file root created already belongs to
    // root, so fchown runs only when the old owner or group is not root.
    if (staged.replacing && ::geteuid() == 0 && (staged.uid != 0 || staged.gid != 0))
        if (::fchown(fd, staged.uid, staged.gid) != 0) return fail(std::string("can not keep the owner: ") + std::strerror(errno));
    if (::fchmod(fd, staged.mode) != 0) return fail(std::string("can not keep the permissions: ") + std::strerror(errno));
    // The data must reach the disk before the rename, or a crash could leave the target renamed to
    // an empty or partial file.
    if (::fsync(fd) != 0) return fail(std::string("writing failed: ") + std::strerror(errno));
    if (::close(fd) != 0) {
        error = std::string("writing failed: ") + std::strerror(errno);
        return false;
    }
    return true;
}

// Runs a producer on a begun file, with the system's reason added to a vague failure.
bool ProduceFile(const StagedFile& staged, const FileProducer& produce, std::string& error)
{
    std::string why;
    // errno is cleared so that a value left from earlier work is not blamed on the producer.
    errno = 0;
    if (produce(staged.temp, why)) return true;
    // Libraries tend to say only that writing failed; the system says why.
    const int err = errno;
    if (why.empty()) why = "writing failed";
    // Only these causes are added, and only when the text does not already contain them: "writing
    // failed" with ENOSPC becomes "writing failed (No space left on device)" on glibc.
    if ((err == ENOSPC || err == EDQUOT || err == EROFS || err == EIO || err == EACCES) &&
        why.find(std::strerror(err)) == std::string::npos)
        why += std::string(" (") + std::strerror(err) + ")";
    error = why;
    return false;
}

// Renames a settled file over its target and makes the rename durable.
bool PlaceFile(const StagedFile& staged, std::string& error)
{
    // rename replaces the target in one step, and both paths sit in the same folder; on failure
    // the temporary file is removed.
    if (::rename(staged.temp.c_str(), staged.target.c_str()) != 0) {
        error = std::string("can not replace the file: ") + std::strerror(errno);
        ::unlink(staged.temp.c_str());
        return false;
    }
    // Syncing the folder makes the new directory entry itself durable; if the folder cannot be
    // opened, the rename still stands without that sync.
    const int dir = ::open(staged.folder.empty() ? "." : staged.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace

// Treats the save as a set of one file: Commit runs only when Add succeeded, and a failed Add has
// already removed its temporary file.
bool WriteFileAtomicallyWith(const std::string& path, const FileProducer& produce, std::string& error)
{
    FileSetSave one;
    return one.Add(path, produce, error) && one.Commit(error);
}

// path is kept as the caller gave it, for the duplicate message and for failedPath.
struct FileSetSave::Pending {
    std::string path;
    StagedFile staged;
};

FileSetSave::FileSetSave() = default;

FileSetSave::~FileSetSave() { Abandon(); }

void FileSetSave::Abandon()
{
    for (const Pending& p : pending_) ::unlink(p.staged.temp.c_str());
    pending_.clear();
}

bool FileSetSave::Begin(const std::string& path, std::string& tempPath, std::string& error)
{
    Pending p;
    p.path = path;
    if (!BeginFile(path, p.staged, error)) return false;
    // Duplicates are found by resolved target, so two names that lead through links to one file
    // collide; the newer temporary file is removed and the earlier name is reported.
    for (const Pending& other : pending_) {
        if (other.staged.target != p.staged.target) continue;
        ::unlink(p.staged.temp.c_str());
        error = "it is the same file as \"" + other.path + "\"";
        return false;
    }
    tempPath = p.staged.temp;
    pending_.push_back(std::move(p));
    return true;
}

bool FileSetSave::Add(const std::string& path, const FileProducer& produce, std::string& error)
{
    std::string temp;
    if (!Begin(path, temp, error)) return false;
    // Begin pushed the new entry last, so back() is that entry and pop_back undoes it on failure.
    if (ProduceFile(pending_.back().staged, produce, error)) return true;
    ::unlink(temp.c_str());
    pending_.pop_back();
    return false;
}

bool FileSetSave::Add(const std::string& path, std::string_view data, std::string& error)
{
    // The lambda holds `data` by reference; Add calls it before returning.
    return Add(path, [&](const std::string& temp, std::string& why) { return WriteWholeFile(temp, data, why); }, error);
}

bool FileSetSave::Commit(std::string& error, std::string* failedPath)
{
    // Every file on the disk with its permissions first; only then the renames.
    for (const Pending& p : pending_) {
        // A failed settle abandons the whole set, so no target is changed.
        if (SettleFile(p.staged, error)) continue;
        if (failedPath) *failedPath = p.path;
        Abandon();
        return false;
    }
    // The list is moved out first, so neither Abandon nor the destructor touches any entry once
    // renaming begins.
    std::vector<Pending> pending = std::move(pending_);
    pending_.clear();
    for (std::size_t i = 0; i < pending.size(); ++i) {
        if (PlaceFile(pending[i].staged, error)) continue;
        if (failedPath) *failedPath = pending[i].path;
        // Targets before i stay replaced; PlaceFile already removed the i-th temporary file, and
        // the later ones are removed here, so their targets stay as they were.
        for (std::size_t k = i + 1; k < pending.size(); ++k) ::unlink(pending[k].staged.temp.c_str());
        return false;
    }
    return true;
}

bool WriteFileAtomically(const std::string& path, std::string_view data, std::string& error)
{
    return WriteFileAtomicallyWith(
        path, [&](const std::string& temp, std::string& why) { return WriteWholeFile(temp, data, why); }, error);
}

}  // namespace tsr2
