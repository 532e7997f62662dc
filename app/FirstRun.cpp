// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/FirstRun.h"

#include "ui/UiPrompts.h"
#include "settings/SafeSave.h"
#include "settings/Settings.h"
#include "fileio/SafeFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace tsr2::app {

std::string FirstRunMessage(const std::string& myPassagesFolder)
{
    return "This is the first time that this copy of Tessaroute 2 (TSR2) has been run from this user "
           "account.  TSR2 will now copy the sample passage files and the locations database to your personal "
           "directory ('My Passages': " +
           myPassagesFolder +
           ").  If this is an upgraded installation, you may want to manually copy your passage files and "
           "vessel profiles to this new directory.  ";
}

std::string MyPassagesFolder(const std::string& documentsFolder)
{
    // Trailing slashes are dropped before the name is appended, so "/home/u/Documents//" gives
    // "/home/u/Documents/My Passages".
    std::string docs = documentsFolder;
    while (docs.size() > 1 && docs.back() == '/') docs.pop_back();
    return docs + "/My Passages";
}

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Creates `path` with its missing parents; 0 or the system's error number.
int MakePath(const std::string& path)
{
    // Creates each prefix ending at a '/' and then the whole path. For example, "/a/b" tries "/a"
    // and then "/a/b", and the empty prefix before a leading '/' is skipped. A prefix that already
    // exists is not an error.
    std::string cur;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            cur = path.substr(0, i);
            if (cur.empty()) continue;
            if (::mkdir(cur.c_str(), 0777) != 0 && errno != EEXIST) return errno;
        }
    }
    // EEXIST is also returned when a plain file holds the name, so the final stat makes sure a
    // directory is really there and otherwise gives ENOTDIR.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return errno;
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

// Overwriting copy through a temporary file, so a failed copy leaves the old file alone.
bool CopyOver(const QString& from, const QString& to)
{
    std::string data, why;
    // The read is capped at 1 GiB (1 << 30 bytes), and SaveBytesAtomically returns an empty
    // message on success.
    return tsr2::ReadWholeFile(tsr2::NativeFileName(from), std::size_t(1) << 30, data, why) &&
           tsr2::SaveBytesAtomically(to, QByteArray::fromStdString(data)).isEmpty();
}

}  // namespace

bool IsFirstRun()
{
    return tsr2::ReadString("AppDataPath", "").empty();
}

std::string RunFirstRunSetup(UiPrompts& prompts, const FirstRunFolders& folders)
{
    const std::string myPassages = MyPassagesFolder(folders.documentsFolder);
    prompts.Information(FirstRunMessage(myPassages));
    // Written before any folder work, so a failure below does not bring the first-run set-up back
    // on the next start, unless userDataFolder is empty.
    tsr2::WriteString("AppDataPath", folders.userDataFolder);
    if (const int err = MakePath(myPassages); err != 0) {
        prompts.Plain("New directory \"" + myPassages + "\" add failed with error : " + std::to_string(err));
        // Returning here skips the samples, the locations database and the remembered folders.
        return {};
    }

    const QDir samples(Q(folders.programFolder + "Sample Passages"));
    // Names are sorted, so the fallback passage to open is the alphabetically first .TR2 file that
    // copied.
    const QStringList files = samples.entryList(QDir::Files, QDir::Name);
    QString toOpen;
    for (const QString& name : files) {
        const QString copy = Q(myPassages) + QLatin1Char('/') + name;
        if (!CopyOver(samples.filePath(name), copy)) {
            prompts.Plain("Error copying \"" + name.toStdString() + "\" file");
            continue;
        }
        const bool passage = name.endsWith(QLatin1String(".TR2"), Qt::CaseInsensitive);
        // kFirstSamplePassage (matched exactly, case-sensitive) replaces any earlier choice.
        // Otherwise the first passage keeps the slot: with "A.TR2" and "Canaries to St Lucia.TR2",
        // toOpen ends on the Canaries copy.
        if (name == QLatin1String(kFirstSamplePassage) || (passage && toOpen.isEmpty())) toOpen = copy;
    }

    // The locations database: the user's own copy is never replaced. The user data
    // folder is ours to create; without it the copy could never succeed.
    MakePath(folders.userDataFolder);
    QString source = Q(folders.programFolder + "loc2.bin");
    // The lower-case name is tried first and the upper-case name only when it is absent.
    if (!QFileInfo::exists(source)) source = Q(folders.programFolder + "LOC2.BIN");
    const QString target = Q(folders.userDataFolder + "LOC2.BIN");
    // When the target exists, the copy is not attempted and the error message is still shown.
    if (QFileInfo::exists(target) || !QFile::copy(source, target)) prompts.Plain("Error copying LOC2.BIN");

    // The remembered folders get a trailing '/', unlike the folder that was created.
    const std::string remembered = myPassages + "/";
    tsr2::WriteString("LastDirectory", remembered);
    tsr2::WriteString("LastImageDirectory", remembered);
    tsr2::WriteString("PreviewPath", remembered);
    return toOpen.toStdString();
}

}  // namespace tsr2::app
