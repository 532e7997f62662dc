// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "passage/PassageFile.h"

#include "fileio/Encoding.h"
#include "fileio/FileIO.h"
#include "passage/Passage.h"
#include "passage/UserPrompts.h"
#include "passage/ValueRanges.h"
#include "passage/VesselProfile.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace fs = std::filesystem;

namespace tsr2 {

namespace {

// Passed to ReadWholeFile as the size limit: 256 << 20 bytes, that is 256 MiB.
constexpr std::size_t MaxPassageFileSize = 256u << 20;
// Smallest .TR2 record: every string empty.
constexpr std::size_t MinTR2Record = 8 + 8 + 4 + 2 + 8 + 8 + 2 + 2 + 2 + 4 + 4 + 10 + 10;
// The legacy layout holds this many waypoint slots. DecodePSG reads all of them, then the used
// count that follows keeps only the first few.
constexpr int LegacySlots = 50;

// Each byte goes through unsigned char, so bytes above 127 never reach toupper as negative values.
// Used for comparing names and extensions without regard to case.
std::string Upper(std::string s)
{
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Uses the error-code form, so a missing or unreadable path gives false instead of throwing.
// Folders, pipes and devices also give false.
bool IsFile(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

// `path` made absolute against the working folder, with its "." and ".." steps taken
// by name. A passage opened by a relative path must resolve its profile exactly as
// the same passage opened by its absolute path.
std::string AbsolutePath(const std::string& path)
{
    // When fs::absolute fails, the path comes back as given, so callers always get a string.
    if (path.empty()) return path;
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    return ec ? path : absolute.lexically_normal().string();
}

// Folder of a path with a trailing '/', "" for a bare file name.
std::string FolderOf(const std::string& path)
{
    // Only '/' is looked for, so "dir/a.tr2" gives "dir/" and a backslash path counts as a bare
    // file name.
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string FileNameOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The extension with its dot, as a file dialog would see it ("" when none).
std::string ExtensionOf(const std::string& path)
{
    // The dot is searched in the file name alone. So "/v1.2/route" gives "" and "a.b.tr2" gives
    // ".tr2".
    const std::string name = FileNameOf(path);
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string WithExtension(const std::string& name, const std::string& ext)
{
    // Replaces everything from the last dot: "route.psg" with ".TR2" gives "route.TR2". A name
    // without a dot just gains the extension.
    const auto dot = name.rfind('.');
    return (dot == std::string::npos ? name : name.substr(0, dot)) + ext;
}

// Finds an existing path whose parts match `path` without regard to case; files
// that came from a system that ignores case often name their profile differently.
std::string MatchIgnoringCase(const std::string& path)
{
    // A path that already names a file is returned at once. Otherwise each part is matched in
    // turn, starting from the root or from ".".
    if (path.empty() || IsFile(path)) return path;
    fs::path p(path);
    fs::path result = p.is_absolute() ? p.root_path() : fs::path(".");
    for (const auto& part : p.relative_path()) {
        std::error_code ec;
        const fs::path direct = result / part;
        // A part that exists as written is taken without listing the folder.
        if (fs::exists(direct, ec)) {
            result = direct;
            continue;
        }
        bool found = false;
        const std::string want = Upper(part.string());
        // A listing error ends the scan like a miss instead of throwing. When several names differ
        // only by case, the first one listed wins.
        for (fs::directory_iterator it(result, ec), end; !ec && it != end; it.increment(ec)) {
            if (Upper(it->path().filename().string()) == want) {
                result = it->path();
                found = true;
                break;
            }
        }
        // If any part has no match, the original path is returned unchanged. The same happens when
        // the final result is not a regular file, so callers get either an existing file or what
        // they gave.
        if (!found) return path;
    }
    // Relative results are normalised to drop the leading "./" that the walk started from.
    const std::string s = p.is_absolute() ? result.string() : result.lexically_normal().string();
    return IsFile(s) ? s : path;
}

// Stored texts are single-byte; this system's paths are UTF-8.
std::string StoredToSystem(const std::string& stored)
{
    // ASCII and valid UTF-8 pass unchanged; any other byte sequence is taken as CP1252 and
    // converted.
    return IsValidUtf8(stored) ? stored : Cp1252ToUtf8(stored);
}

std::string SystemToStored(const std::string& path)
{
    // A path with characters CP1252 lacks is stored as UTF-8 instead. StoredToSystem reads it back
    // unchanged because it is valid UTF-8.
    bool lossless = true;
    std::string bytes = Utf8ToCp1252(path, &lossless);
    return lossless ? bytes : path;
}

void ParseLegacyDate(const std::string& text, SerialDateTime& date)
{
    // The expected form is "Mmm dd yyyy", eleven characters. For example, "Feb 29 2024" gives
    // month 2, day 29, year 2024 and passes as a leap year, while "Feb 29 2023" throws "is not a
    // date".
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Converted to UTF-8 only for the error messages; the parse itself works on the stored bytes.
    const std::string shown = "\"" + Cp1252ToUtf8(text) + "\"";
    int month = 0;
    // Month names must match exactly, including case, so "feb" gives an unknown month.
    if (text.size() >= 3)
        for (int m = 0; m < 12; ++m)
            if (text.compare(0, 3, months[m]) == 0) month = m + 1;
    if (month == 0) throw DecodeError{"the departure date " + shown + " has an unknown month"};
    // Reads n decimal digits starting at `from`. It is called only after the length check below,
    // so every index lies inside the text.
    auto digits = [&](std::size_t from, std::size_t n) {
        int v = 0;
        for (std::size_t i = from; i < from + n; ++i) {
            if (!std::isdigit(static_cast<unsigned char>(text[i])))
                throw DecodeError{"the departure date " + shown + " can not be read"};
            v = v * 10 + (text[i] - '0');
        }
        return v;
    };
    // The length and both spaces are checked before any digit is read.
    if (text.size() != 11 || text[3] != ' ' || text[6] != ' ')
        throw DecodeError{"the departure date " + shown + " can not be read"};
    const int day = digits(4, 2);
    const int year = digits(7, 4);
    static const int length[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian leap rule: 1900 is not a leap year, 2000 is.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int last = length[month - 1] + (month == 2 && leap ? 1 : 0);
    // Year 0000, day 00 and days past the month's end are refused. The four-digit field caps the
    // year at 9999.
    if (year < 1 || day < 1 || day > last)
        throw DecodeError{"the departure date " + shown + " is not a date"};
    date = EncodeDate(year, month, day);
}

// For these versions a length-prefixed date text follows a skipped two-byte field. Every other
// version has only the two-byte field.
bool IsDatedLegacyVersion(const std::string& v)
{
    return v == "1.02 Demo" || v == "1.03" || v == "1.03a" || v == "1.03b" || v == "1.03c";
}

// Each read failure message names the path, gives the reason and ends with a full stop.
std::string Damaged(const std::string& path, const std::string& what)
{
    return "The passage file \"" + path + "\" can not be read: " + what + ".";
}

}  // namespace

PassageLayout LayoutForFileName(const std::string& path)
{
    // Only the last three characters decide, in any case. "a.tr2" and "a.TR2" are TR2, and so is a
    // name like "xtr2"; anything shorter than three characters is Legacy.
    if (path.size() < 3) return PassageLayout::Legacy;
    return Upper(path.substr(path.size() - 3)) == "TR2" ? PassageLayout::TR2 : PassageLayout::Legacy;
}

std::string ResolveProfilePath(const std::string& stored, const std::string& passageFolder)
{
    // An empty stored path means the passage names no profile, and empty is returned.
    if (stored.empty()) return {};
    if (stored.find(':') != std::string::npos) {
        // A full path. One of this system's own ("\home\...") is used as it is; a drive
        // path from another system is looked for beside the passage instead.
        std::string path = stored;
        std::replace(path.begin(), path.end(), '\\', '/');
        // After backslashes become slashes, a path starting with '/' is taken as this system's
        // own. It is returned without checking that it exists.
        if (!path.empty() && path[0] == '/') return path;
        if (IsFile(path)) return path;
        // A drive path that does not exist as written keeps only its name after the last separator
        // or colon. For example, "C:\Boats\Sloop.VP" with folder "/home/u/trips/" gives
        // "/home/u/trips/Sloop.VP".
        const auto cut = stored.find_last_of("\\/:");
        std::string folder = AbsolutePath(passageFolder.empty() ? "." : passageFolder);
        if (!folder.empty() && folder.back() != '/') folder += '/';
        return folder + stored.substr(cut + 1);
    }
    // Relative stored paths use backslashes. Splitting yields every folder step, with the file
    // name last: "..\Profiles\Sloop.VP" gives "..", "Profiles", "Sloop.VP".
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const auto bs = stored.find('\\', start);
        parts.push_back(stored.substr(start, bs == std::string::npos ? std::string::npos : bs - start));
        if (bs == std::string::npos) break;
        start = bs + 1;
    }
    // From the absolute folder, so that ".." steps climb above a relative one.
    std::string result = AbsolutePath(passageFolder.empty() ? "." : passageFolder);
    if (result.empty() || result.back() != '/') result += '/';
    // Only folder steps are walked; the last part is appended as it stands. With folder
    // "/home/u/trips/" the example climbs to "/home/u/" and ends as "/home/u/Profiles/Sloop.VP".
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        const std::string& part = parts[i];
        // Empty steps from doubled backslashes, and "." steps, leave the folder as it is.
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // Drop the last folder ("/a/b/" -> "/a/"); the root stays.
            if (result.size() > 1) {
                // Searches for the slash before the trailing one, so the whole last folder name is
                // cut.
                const auto cut = result.rfind('/', result.size() - 2);
                if (cut != std::string::npos) result.resize(cut + 1);
            }
            continue;
        }
        result += part + "/";
    }
    return result + parts.back();
}

std::string RelativeProfilePath(const std::string& profilePath, const std::string& passagePath)
{
    // An unnamed profile is stored as empty, which ResolveProfilePath reads back as no profile.
    if (profilePath.empty()) return {};
    std::error_code ec;
    const fs::path profile = fs::absolute(profilePath, ec).lexically_normal();
    // The base is the passage file's parent folder, the same folder the reader resolves against.
    const fs::path folder = fs::absolute(passagePath, ec).lexically_normal().parent_path();
    const fs::path rel = profile.lexically_relative(folder);
    auto join = [](const fs::path& p, bool leading) {
        std::string out;
        for (const auto& part : p) {
            const std::string s = part.string();
            if (s == "/" || s.empty()) continue;
            if (!out.empty() || leading) out += '\\';
            out += s;
        }
        return out;
    };
    // For profile "/home/u/Profiles/Sloop.VP" and passage "/home/u/trips/a.tr2", this gives
    // "..\Profiles\Sloop.VP". An empty result (no relation found) falls back to the full path
    // below.
    std::string text = rel.empty() ? std::string() : join(rel, false);
    // A relative text holding ":" would be taken for a full path by the reader; write
    // the full path then, which that reader uses unchanged.
    if (text.empty() || text.find(':') != std::string::npos) return join(profile, true);
    return text;
}

bool DecodeTR2(std::string_view bytes, PassageData& passage, std::string& storedProfilePath,
               std::string& error)
{
    // Decodes into a copy, so `passage` keeps its old contents whenever false is returned.
    // ByteReader failures arrive as DecodeError.
    ByteReader r(bytes);
    PassageData p = passage;
    try {
        p.Version = r.String16();
        p.Description = r.String16();
        p.Created = r.F64();
        storedProfilePath = r.String16();
        const std::uint16_t count = r.U16();
        // The count is checked against the record limit and against the bytes left before
        // reserving, so a damaged count cannot force a huge allocation. Each record needs at least
        // MinTR2Record bytes (72 with empty strings), so 1000 records need 72000 bytes.
        if (count > MaxPassageRecords)
            throw DecodeError{"it claims " + std::to_string(count) + " records, more than a passage can hold"};
        if (static_cast<std::size_t>(count) * MinTR2Record > r.Remaining())
            throw DecodeError{"it claims " + std::to_string(count) + " records but is too short to hold them"};
        p.Waypoints.clear();
        p.Waypoints.reserve(count);
        for (int i = 0; i < count; ++i) {
            PassagePoint w;
            // The inner catch adds the record's position counted from 1, for example "(in record 3
            // of 10)".
            try {
                w.Lat = r.F64();
                w.Lon = r.F64();
                w.WPNum = r.S32();
                w.Notes = r.String16();
                w.Time = r.F64();
                w.Date = r.F64();
                w.DateType = r.S16();
                w.Reserved1 = r.String16();
                w.Reserved2 = r.String16();
                w.Reserved3 = r.S32();
                w.Reserved4 = r.S32();
                w.Reserved5 = r.F80();
                w.Reserved6 = r.F80();
            } catch (const DecodeError& e) {
                throw DecodeError{e.what + " (in record " + std::to_string(i + 1) + " of " +
                                  std::to_string(count) + ")"};
            }
            p.Waypoints.push_back(std::move(w));
        }
    } catch (const DecodeError& e) {
        error = e.what;
        return false;
    }
    std::int32_t n = 0;
    // Stored waypoint numbers are ignored and rebuilt. Records with DateType 50 or more get
    // NoonWPNum; the others are numbered from 1 in order, so DateTypes 0, 50, 0 give 1, NoonWPNum,
    // 2.
    for (auto& w : p.Waypoints) w.WPNum = w.DateType >= 50 ? NoonWPNum : ++n;
    // The values check runs after renumbering, so it sees the numbers the passage will keep.
    if (std::string problem = PassageValuesProblem(p); !problem.empty()) {
        error = problem;
        return false;
    }
    // Count is brought in step with the records, and the copy is committed only on success.
    p.SyncCount();
    passage = std::move(p);
    return true;
}

bool DecodePSG(std::string_view bytes, PassageData& passage, SerialDateTime now, std::string& error)
{
    // Uses the same copy-then-commit pattern as DecodeTR2. `now` becomes the date of every
    // waypoint.
    ByteReader r(bytes);
    PassageData p = passage;
    try {
        p.Version = r.String16();
        p.Description = r.String16();
        // These skipped bytes are not kept in the passage.
        r.Skip(2 + 8 + 40);
        // All slots are read, since the layout stores them whether used or not.
        std::vector<PassagePoint> slots(LegacySlots);
        for (int i = 0; i < LegacySlots; ++i) {
            PassagePoint& w = slots[static_cast<std::size_t>(i)];
            w.Lat = r.F32();
            w.Lon = r.F32();
            r.Skip(2);
            w.Notes = r.String16();
            r.Skip(28);
            w.WPNum = i + 1;
            w.Date = now;
        }
        const std::int16_t used = r.S16();
        // A used count outside 0 to LegacySlots marks the file as damaged. A count of 0 gives an
        // empty route.
        if (used < 0 || used > LegacySlots)
            throw DecodeError{"its number of waypoints in use (" + std::to_string(used) + ") is impossible"};
        slots.resize(static_cast<std::size_t>(used));
        p.Waypoints = std::move(slots);
        p.LegacyWord = r.S16();
        // The departure date stays 0 unless a dated version supplies a non-empty date text.
        p.DepartureDate = 0;
        if (IsDatedLegacyVersion(p.Version)) {
            r.Skip(2);
            const std::uint16_t len = r.U16();
            if (len != 0) ParseLegacyDate(r.Bytes(len), p.DepartureDate);
        } else {
            r.Skip(2);
        }
        r.Skip(2);
        VesselProfile& v = p.Profile;
        v.VesselName = r.String16();
        v.ExtraText1 = r.String16();
        // A non-zero word announces eight more bytes, which are skipped.
        if (r.U16() != 0) r.Skip(8);
        const std::int16_t feet = r.S16();
        const std::int16_t inches = r.S16();
        // Feet plus inches over twelve: 30 ft 6 in gives 30.5.
        v.WaterlineLength = static_cast<float>(feet + inches / 12.0);
        v.DisplacementType = r.S16();
        v.VesselType = r.S16();
        v.SpeedPercent = r.S16();
        // The table is stored column by column: five columns of SpeedRows values each. Each value
        // is divided by SpeedPercent/100, so 4.0 at 80 percent becomes 5.0; a percent of 0 keeps
        // the value and avoids dividing by zero.
        for (int c = 0; c < 5; ++c)
            for (int row = 0; row < SpeedRows; ++row) {
                const float stored = r.F32();
                v.SpeedTable[row][c] =
                    v.SpeedPercent == 0 ? stored : static_cast<float>(stored / (v.SpeedPercent / 100.0));
            }
        v.CruisingSpeed = r.F32();
        // Column 5 is not stored; every row takes the cruising speed there.
        for (auto& row : v.SpeedTable) row[5] = v.CruisingSpeed;
        v.ExtraText2 = r.String16();
        v.FuelRate = r.F32();
        // Fields the legacy layout lacks get fixed values. The profile gets no file name, so it
        // counts as never saved.
        v.PowerLevel = PL_Medium;
        v.MinimumSpeed = 1.0f;
        v.ExtraValue = 1.0f;
        v.FileName.clear();
    } catch (const DecodeError& e) {
        error = e.what;
        return false;
    }
    // A departure date marks the first waypoint as the departure, with that date.
    if (p.DepartureDate != 0 && !p.Waypoints.empty()) {
        p.Waypoints[0].DateType = DT_Departure;
        p.Waypoints[0].Date = p.DepartureDate;
    }
    // Passage values are checked first. Only the first problem found is reported, and a profile
    // problem gets a prefix.
    std::string problem = PassageValuesProblem(p);
    if (problem.empty()) {
        problem = VesselProfileProblem(p.Profile);
        if (!problem.empty()) problem = "its vessel profile: " + problem;
    }
    if (!problem.empty()) {
        error = problem;
        return false;
    }
    p.SyncCount();
    passage = std::move(p);
    return true;
}

std::string EncodeTR2(const PassageData& passage, const std::string& storedProfilePath)
{
    ByteWriter w;
    w.String16(passage.Version);
    w.String16(passage.Description);
    w.F64(passage.Created);
    w.String16(storedProfilePath);
    // Records beyond MaxPassageRecords are not written, so the written count never exceeds what
    // DecodeTR2 accepts.
    const std::size_t count = std::min<std::size_t>(passage.Waypoints.size(), MaxPassageRecords);
    w.U16(static_cast<std::uint16_t>(count));
    // Field order and widths mirror DecodeTR2's reads exactly, so a change must be made on both
    // sides. WPNum is written as held, though the reader rebuilds it anyway.
    for (std::size_t i = 0; i < count; ++i) {
        const PassagePoint& r = passage.Waypoints[i];
        w.F64(r.Lat);
        w.F64(r.Lon);
        w.S32(r.WPNum);
        w.String16(r.Notes);
        w.F64(r.Time);
        w.F64(r.Date);
        w.S16(r.DateType);
        w.String16(r.Reserved1);
        w.String16(r.Reserved2);
        w.S32(r.Reserved3);
        w.S32(r.Reserved4);
        w.F80(r.Reserved5);
        w.F80(r.Reserved6);
    }
    return w.Take();
}

std::unique_ptr<PassageData> ReadPassageFile(const std::string& givenPath, std::string& error,
                                                   UserPrompts* prompts, const std::string& programFolder,
                                                   SerialDateTime now, const VesselProfile* startProfile)
{
    // The path is made absolute first, so the passage's FileName and its profile folder do not
    // depend on the working folder.
    const std::string path = AbsolutePath(givenPath);
    std::string data, why;
    if (!IsFile(path)) {
        // Only a name that leads nowhere "does not exist"; a folder, pipe, device or
        // link loop is named for what it is.
        error = !path.empty() && !CheckReadableFile(path, why) && why != "the file does not exist" ? Damaged(path, why)
                                                                                                   : msg::FileDoesNotExist;
        return nullptr;
    }
    if (!ReadWholeFile(path, MaxPassageFileSize, data, why)) {
        error = Damaged(path, why);
        return nullptr;
    }
    // Created and the start profile are set before decoding, and the decoders start from a copy of
    // them. Fields a layout lacks keep these values; for example, PSG has no Created field, so
    // `now` stays.
    auto p = std::make_unique<PassageData>();
    p->Created = now;
    if (startProfile) p->Profile = *startProfile;
    else SetDefaultVesselProfile(p->Profile);

    if (LayoutForFileName(path) == PassageLayout::TR2) {
        std::string stored;
        if (!DecodeTR2(data, *p, stored, why)) {
            error = Damaged(path, why);
            return nullptr;
        }
        // The stored profile path goes through three steps: bytes to UTF-8, resolution against the
        // passage's folder, then a case-insensitive search for an existing file.
        const std::string resolved = MatchIgnoringCase(ResolveProfilePath(StoredToSystem(stored), FolderOf(path)));
        LoadVesselProfile(resolved, p->Profile, prompts, programFolder);
    } else {
        if (!DecodePSG(data, *p, now, why)) {
            error = Damaged(path, why);
            return nullptr;
        }
    }
    // Only a fully read passage gets a file name and the Saved mark. Every failure returns null
    // with `error` set.
    p->FileName = path;
    p->Saved = true;
    return p;
}

bool WriteTR2File(const std::string& path, const PassageData& passage, std::string& error)
{
    // The profile path is stored relative to the passage file where possible, then converted to
    // stored bytes.
    const std::string stored = SystemToStored(RelativeProfilePath(passage.Profile.FileName, path));
    // Never write a file that the reader would refuse.
    std::string why = PassageValuesProblem(passage);
    // `why` carries either the values problem or the write failure into one message. Nothing is
    // written when the values are refused.
    if (!why.empty() || !WriteFileAtomically(path, EncodeTR2(passage, stored), why)) {
        error = "The passage could not be saved to \"" + path + "\": " + why + ".";
        return false;
    }
    return true;
}

bool WriteTR2FileWithProfile(const std::string& path, const std::string& profilePath, PassageData& passage,
                             std::string& error)
{
    // Never write a file that the reader would refuse.
    if (std::string why = VesselProfileProblem(passage.Profile); !why.empty()) {
        error = "The vessel profile could not be saved to \"" + profilePath + "\": " + why;
        return false;
    }
    // Both the profile and the passage are validated before either file is touched.
    if (std::string why = PassageValuesProblem(passage); !why.empty()) {
        error = "The passage could not be saved to \"" + path + "\": " + why + ".";
        return false;
    }
    const std::string stored = SystemToStored(RelativeProfilePath(profilePath, path));
    // Both files are added to one FileSetSave and committed together. Commit names the failing
    // file through `failed`.
    FileSetSave files;
    std::string why;
    if (!files.Add(profilePath, EncodeVesselProfile(passage.Profile), why)) {
        error = "The vessel profile could not be saved to \"" + profilePath + "\": " + why;
        return false;
    }
    if (!files.Add(path, EncodeTR2(passage, stored), why)) {
        error = "The passage could not be saved to \"" + path + "\": " + why + ". The vessel profile \"" +
                profilePath + "\" was not saved either.";
        return false;
    }
    std::string failed;
    if (!files.Commit(why, &failed)) {
        error = "\"" + failed + "\" could not be saved: " + why + ".";
        return false;
    }
    // The profile's file name changes only after the commit succeeded.
    passage.Profile.FileName = profilePath;
    return true;
}

namespace {
// The absolute path with ".", ".." and symbolic links resolved as far as the file
// system has them.
fs::path CanonicalPath(const std::string& path)
{
    // weakly_canonical resolves links for the part of the path that exists. If it fails, the
    // absolute path is normalised by name only.
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
    if (ec) p = fs::absolute(path, ec).lexically_normal();
    return p;
}
}  // namespace

int FindOpenPassage(const PassageWorkspace& ws, const std::string& path)
{
    // Passages without a file name never match. Comparing canonical paths lets a relative name, an
    // absolute name or a link find the same tab.
    if (path.empty()) return -1;
    const fs::path wanted = CanonicalPath(path);
    for (int i = 0; i < ws.PassageCount(); ++i) {
        const PassageData* p = ws.Passage(i);
        if (p && !p->FileName.empty() && CanonicalPath(p->FileName) == wanted) return i;
    }
    return -1;
}

bool OpenPassageFile(PassageWorkspace& ws, const std::string& path)
{
    // An already open file is only activated, not read again, so its unsaved edits remain.
    if (const int open = FindOpenPassage(ws, path); open >= 0) {
        ws.ActivatePassage(open);
        return true;
    }
    UserPrompts* prompts = ws.Prompts();
    // The start profile is what a new passage would get. A legacy read overwrites the fields its
    // layout holds; a TR2 read hands it to LoadVesselProfile with the file's profile path.
    const VesselProfile start = ws.NewPassageProfile();
    std::string error;
    auto p = ReadPassageFile(path, error, prompts, ws.ProgramFolder(), ws.Now(), &start);
    if (!p) {
        // Without prompts, a failed read shows nothing; only the false result reports it.
        if (prompts) prompts->Error(error);
        return false;
    }
    ws.AddPassage(std::move(p));
    return true;
}

bool WritePassageFile(PassageWorkspace& ws, const std::string& path)
{
    // Acts on the active passage only; with none open it returns false.
    PassageData* p = ws.Active();
    if (!p) return false;
    std::string error;
    if (!WriteTR2File(path, *p, error)) {
        if (ws.Prompts()) ws.Prompts()->Error(error);
        return false;
    }
    // The name and the Saved mark change only after a successful write. They go through the
    // workspace, so observers hear FileChanged and SavedChanged.
    ws.SetFileName(*p, AbsolutePath(path));
    ws.SetSaved(*p, true);
    return true;
}

namespace {

FileDialogRequest SaveRequest(const std::string& initialDir, const std::string& fileName)
{
    // Both save commands use this dialog setup: TR2 default extension and an overwrite
    // confirmation.
    FileDialogRequest q;
    q.title = "Save Passage As...";
    q.defaultExt = "tr2";
    q.initialDir = initialDir;
    q.fileName = fileName;
    q.filter = msg::SaveFilter;
    q.overwritePrompt = true;
    return q;
}

// Asks to save a never-saved profile and, on Yes, saves it and the passage again.
void OfferProfileSave(PassageWorkspace& ws, PassageCommandHost& host, PassageData& p, const std::string& path)
{
    UserPrompts* prompts = ws.Prompts();
    // Only a profile without a file name is offered for saving, and only when prompts exist.
    if (!prompts || !p.Profile.FileName.empty()) return;
    if (prompts->Question(MessageKind::Warning, msg::SaveProfileQuestion, Buttons::YesNo) != Answer::Yes) return;
    // After the profile is saved, the passage is written again, so its stored profile path
    // reflects the profile's file name as it now stands.
    if (host.SaveProfileAs(p)) WritePassageFile(ws, path);
}

// The chosen name of a save dialog: refuses other extensions, writes, remembers the folder.
bool SaveChosen(PassageWorkspace& ws, PassageCommandHost& host, const std::string& chosen)
{
    // The extension is compared in upper case, so ".tr2" and ".Tr2" pass. Anything else, including
    // no extension, is refused before writing.
    if (Upper(ExtensionOf(chosen)) != ".TR2") {
        if (ws.Prompts()) ws.Prompts()->Error(msg::MustSaveAsTR2);
        return false;
    }
    if (!WritePassageFile(ws, chosen)) return false;
    // The folder is remembered only after a successful write.
    host.SetLastDirectory(FolderOf(chosen));
    return true;
}

}  // namespace

bool OpenPassageCommand(PassageWorkspace& ws, PassageCommandHost& host)
{
    // CommandStarting runs before the prompts check, so it happens even when no dialog can be
    // shown.
    host.CommandStarting();
    if (!ws.Prompts()) return false;
    FileDialogRequest q;
    q.title = "Open Passage";
    q.defaultExt = "tr2";
    q.initialDir = host.LastDirectory();
    q.filter = msg::OpenFilter;
    q.multiSelect = true;
    q.mustExist = true;
    const auto files = ws.Prompts()->OpenFiles(q);
    if (files.empty()) return false;
    bool all = true;
    // The call comes before `&& all`, so every chosen file is opened even after one fails. The
    // result is true only when all succeeded.
    for (const auto& f : files) all = OpenPassageFile(ws, f) && all;
    // The first file's folder is remembered even when some files failed.
    host.SetLastDirectory(FolderOf(files.front()));
    return all;
}

bool SavePassageCommand(PassageWorkspace& ws, PassageCommandHost& host)
{
    UserPrompts* prompts = ws.Prompts();
    PassageData* p = ws.Active();
    if (!p) {
        if (prompts) prompts->Information(msg::NoPassagesToSave);
        return false;
    }
    host.CommandStarting();
    const std::string ext = Upper(ExtensionOf(p->FileName));
    // A passage already named .TR2 is written in place without a dialog. An unnamed or non-TR2
    // passage goes to a dialog, offered its old folder and name with .TR2.
    if (!p->FileName.empty() && ext == ".TR2") return WritePassageFile(ws, p->FileName);
    if (!prompts) return false;
    FileDialogRequest q = p->FileName.empty()
                              ? SaveRequest(host.LastDirectory(), "")
                              : SaveRequest(FolderOf(p->FileName), WithExtension(FileNameOf(p->FileName), ".TR2"));
    const auto chosen = prompts->SaveFile(q);
    // A cancelled dialog leaves the passage unsaved, so its changes are still asked about.
    if (!chosen || chosen->empty()) return false;
    if (!SaveChosen(ws, host, *chosen)) return false;
    // OfferProfileSave runs after the first write because it may write the same file again.
    OfferProfileSave(ws, host, *p, *chosen);
    // The Saved mark is set last, after any profile save.
    ws.SetSaved(*p, true);
    return true;
}

bool SavePassageAsCommand(PassageWorkspace& ws, PassageCommandHost& host)
{
    UserPrompts* prompts = ws.Prompts();
    PassageData* p = ws.Active();
    if (!p) {
        if (prompts) prompts->Information(msg::NoPassagesToSave);
        return false;
    }
    host.CommandStarting();
    if (!prompts) return false;
    // A .PSG passage counts as converted: its name is offered with .TR2, and only then is a
    // profile save offered. DecodePSG leaves such profiles without a file name.
    const bool converted = Upper(ExtensionOf(p->FileName)) == ".PSG";
    const std::string proposed =
        converted ? WithExtension(FileNameOf(p->FileName), ".TR2") : FileNameOf(p->FileName);
    // Unlike Save, this dialog always opens in the last directory.
    const auto chosen = prompts->SaveFile(SaveRequest(host.LastDirectory(), proposed));
    if (!chosen || chosen->empty()) return false;
    if (!SaveChosen(ws, host, *chosen)) return false;
    ws.SetSaved(*p, true);
    if (converted) OfferProfileSave(ws, host, *p, *chosen);
    return true;
}

namespace {
// Asks about, saves and closes the passage at `index` (made active first so that
// the Save command acts on it). False when the user cancelled or the save failed.
bool CloseWithQuestion(PassageWorkspace& ws, PassageCommandHost& host, int index)
{
    // A saved passage closes at once without being activated, so the active passage stays as it
    // was.
    PassageData* p = ws.Passage(index);
    auto addRecent = [&] {
        if (!p->FileName.empty()) host.AddRecentFile(p->FileName);
    };
    if (p->Saved) {
        addRecent();
        ws.ClosePassage(index);
        return true;
    }
    if (ws.ActiveIndex() != index) ws.ActivatePassage(index);
    const std::string name = p->FileName.empty() ? std::string(msg::UnnamedPassage) : FileNameOf(p->FileName);
    // Without prompts the answer is Cancel, so an unsaved passage is never closed unasked.
    const Answer a = ws.Prompts() ? ws.Prompts()->Question(MessageKind::Warning,
                                                           "Would you like to save the changes you made to " +
                                                               name + "?",
                                                           Buttons::YesNoCancel)
                                  : Answer::Cancel;
    if (a == Answer::Cancel) return false;
    // No closes without saving. Yes closes only when the save succeeded; a cancelled Save dialog
    // keeps the passage open.
    if (a == Answer::Yes && !SavePassageCommand(ws, host)) return false;
    addRecent();
    // The index is looked up again from the pointer before closing.
    ws.ClosePassage(ws.IndexOf(p));
    return true;
}
}  // namespace

bool ClosePassageCommand(PassageWorkspace& ws, PassageCommandHost& host)
{
    host.CommandStarting();
    // An active index of -1 means no passage is open.
    if (ws.ActiveIndex() < 0) {
        if (ws.Prompts()) ws.Prompts()->Information(msg::NoPassageToClose);
        return false;
    }
    const bool closed = CloseWithQuestion(ws, host, ws.ActiveIndex());
    // The noon refresh is scheduled whether or not the passage closed.
    host.ScheduleNoonRefresh();
    return closed;
}

bool ClosePassageCommand(PassageWorkspace& ws, PassageCommandHost& host, int tabIndex)
{
    if (!ws.Passage(tabIndex)) return false;
    // Closing the active tab goes through the plain command, which leaves activation to
    // ClosePassage.
    if (tabIndex == ws.ActiveIndex()) return ClosePassageCommand(ws, host);
    host.CommandStarting();
    // The passage shown before is remembered because CloseWithQuestion may activate the tab it
    // asks about, and closing that active tab activates a neighbour. Afterwards the remembered
    // passage is made active again if it is still open.
    const PassageData* shown = ws.Active();
    const bool closed = CloseWithQuestion(ws, host, tabIndex);
    if (const int back = ws.IndexOf(shown); back >= 0 && back != ws.ActiveIndex()) ws.ActivatePassage(back);
    host.ScheduleNoonRefresh();
    return closed;
}

bool ExitCheck(PassageWorkspace& ws, PassageCommandHost& host)
{
    // Always closes the first tab, since each close shifts the rest down. The first cancel or
    // failed save stops the loop, leaves the remaining passages open and returns false.
    while (ws.PassageCount() > 0)
        if (!CloseWithQuestion(ws, host, 0)) return false;
    return true;
}

}  // namespace tsr2
