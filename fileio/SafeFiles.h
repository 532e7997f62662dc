// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and saving outside files safely, for every reader and saver in the program
// (kept in the lowest core library so that all of them can use it): a reader is given
// only a regular file and never waits on a named pipe; a save replaces the final
// target of a symbolic link through a temporary file and a rename, keeps its
// permissions, and refuses directories, devices, pipes and sockets.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tsr2 {

// --- outside files: what a path names, and refusing what is not a regular file ---

// "a directory", "a character device", "a named pipe (FIFO)", ... for messages.
std::string FileKindText(unsigned mode);

// Checks that `path` names a regular file that can be read (after following symbolic
// links) without opening it, so that a named pipe cannot make the caller wait. False
// with `error` (without the file name) saying what it is instead: "the file does not
// exist", "it is a directory", "it is a symbolic link loop", ...
bool CheckReadableFile(const std::string& path, std::string& error);

// Opens a regular file for reading without ever blocking on a named pipe or device;
// -1 with `error` (without the file name) otherwise. The caller closes the descriptor.
int OpenRegularFile(const std::string& path, std::string& error);

// Reads a whole regular file. Fails (false, `error` without the file name) when it
// is not a regular file, cannot be opened or read, or is larger than `maxBytes`.
bool ReadWholeFile(const std::string& path, std::size_t maxBytes, std::string& data, std::string& error);

// --- saving ---

// The file a save to `path` really replaces: symbolic links are followed to their final
// target (a link to a file not yet there gives that file). False with `error` (without
// the file name) when that target exists and is not a writable regular file, or the
// links form a loop. A read-only file is refused unless the user may write it anyway
// (root), in which case it keeps its permissions.
bool ResolveSaveTarget(const std::string& path, std::string& target, std::string& error);

// Writes `data` to a temporary file beside the save target of `path` (see
// ResolveSaveTarget), flushes it to disk and renames it over the target: a link stays
// a link, a replaced file keeps its permission bits (and, for root, its owner). A
// failure leaves any previous file untouched and removes the temporary file. `error`
// (without the file name) says why.
bool WriteFileAtomically(const std::string& path, std::string_view data, std::string& error);

// The same for writers that insist on a file name of their own (spreadsheet and PDF
// libraries): `produce` writes the whole file to `tempPath`, which keeps the target's
// extension, and returns false with `error` set when it could not.
using FileProducer = std::function<bool(const std::string& tempPath, std::string& error)>;
bool WriteFileAtomicallyWith(const std::string& path, const FileProducer& produce, std::string& error);

// Saves several files as one: every file is first written in full to a temporary file
// beside its target (each target checked as a single save checks it); only when all of
// them are written does Commit rename them over their targets, in the order added. A
// failure before that leaves every target as it was; the temporary files of a set
// that is not committed are removed with it.
class FileSetSave {
public:
    FileSetSave();
    ~FileSetSave();
    FileSetSave(const FileSetSave&) = delete;
    FileSetSave& operator=(const FileSetSave&) = delete;

    // Writes one file's temporary file; false with `error` (without the file name) when
    // the target cannot be saved to, could not be written, or is already in the set.
    bool Add(const std::string& path, std::string_view data, std::string& error);
    bool Add(const std::string& path, const FileProducer& produce, std::string& error);
    // Checks a target and creates its temporary file, which the caller writes (and
    // closes) before Commit: for writers that write a long file bit by bit.
    bool Begin(const std::string& path, std::string& tempPath, std::string& error);
    // Puts every file in place: each written file is first synced to the disk with its
    // target's permissions, then all are renamed. A rename that fails (only when the
    // folder changed meanwhile) stops there: `failedPath` names that file, and the files
    // after it stay as they were.
    bool Commit(std::string& error, std::string* failedPath = nullptr);
    // Removes every temporary file; no target is touched.
    void Abandon();

private:
    struct Pending;
    std::vector<Pending> pending_;
};

}  // namespace tsr2
