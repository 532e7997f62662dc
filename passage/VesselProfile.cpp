// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "passage/VesselProfile.h"

#include "fileio/FileIO.h"
#include "passage/UserPrompts.h"
#include "passage/ValueRanges.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace tsr2 {

namespace {

// Factors by force 0..12 for Beat, Close Reach, Broad Reach, Run.
constexpr float SailFactors[13][4] = {
    {0, 0, 0, 0},         {0.3f, 0.2f, 0.1f, 0.05f}, {0.6f, 0.5f, 0.4f, 0.2f}, {0.9f, 0.9f, 0.8f, 0.5f},
    {1.0f, 1.0f, 0.9f, 0.7f}, {1.0f, 1.0f, 1.0f, 0.8f}, {0.8f, 1.0f, 1.0f, 0.9f}, {0.5f, 0.9f, 1.0f, 1.0f},
    {0.1f, 0.7f, 0.9f, 1.0f}, {0, 0.5f, 0.6f, 0.8f},   {0, 0.1f, 0.2f, 0.6f},   {0, 0, 0, 0.4f},
    {0, 0, 0, 0.4f},
};
// Speed multipliers for racing hulls, indexed [force][column] like SailFactors; from force 4
// upward several exceed 1, so the table can pass the base speeds of FillSailTable.
constexpr float RacerFactors[13][4] = {
    {0, 0, 0, 0},            {0.4f, 0.3f, 0.2f, 0.1f},   {0.6f, 0.6f, 0.5f, 0.3f}, {1.0f, 1.0f, 1.0f, 0.6f},
    {1.1f, 1.1f, 1.1f, 1.0f}, {1.1f, 1.1f, 1.2f, 1.1f},  {0.9f, 1.1f, 1.2f, 1.2f}, {0.6f, 1.0f, 1.1f, 1.25f},
    {0.2f, 0.8f, 1.0f, 1.3f}, {0.1f, 0.6f, 0.7f, 1.1f},  {0.1f, 0.2f, 0.3f, 0.7f}, {0, 0.1f, 0.1f, 0.5f},
    {0, 0, 0, 0.4f},
};
// Factors by power level, force 0..12, for Ahead, From 45, From Abeam, From 135, From Aft.
constexpr float PowerFactors[3][13][5] = {
    {
        {1, 1, 1, 1, 1},
        {0.98f, 0.99f, 1, 1.01f, 1.02f},
        {0.96f, 0.98f, 1, 1.02f, 1.04f},
        {0.94f, 0.97f, 1, 1.03f, 1.06f},
        {0.92f, 0.96f, 1, 1.04f, 1.08f},
        {0.9f, 0.95f, 1, 1.05f, 1.1f},
        {0.85f, 0.9f, 0.925f, 1.025f, 1.075f},
        {0.8f, 0.85f, 0.85f, 1, 1.05f},
        {0.65f, 0.725f, 0.725f, 0.85f, 0.9f},
        {0.5f, 0.6f, 0.6f, 0.7f, 0.75f},
        {0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0},
    },
    {
        {1, 1, 1, 1, 1},
        {0.99f, 1, 1, 1.01f, 1.02f},
        {0.98f, 1, 1, 1.02f, 1.04f},
        {0.97f, 0.99f, 1, 1.03f, 1.06f},
        {0.96f, 0.98f, 1, 1.04f, 1.08f},
        {0.95f, 0.97f, 1, 1.05f, 1.1f},
        {0.9f, 0.935f, 0.95f, 1.025f, 1.075f},
        {0.85f, 0.9f, 0.9f, 1, 1.05f},
        {0.675f, 0.75f, 0.75f, 0.85f, 0.9f},
        {0.5f, 0.6f, 0.6f, 0.7f, 0.75f},
        {0.07f, 0, 0, 0, 0},
        {0.035f, 0, 0, 0, 0},
        {0, 0, 0, 0, 0},
    },
    {
        {1, 1, 1, 1, 1},
        {0.99f, 1, 1, 1.01f, 1.02f},
        {0.985f, 0.995f, 1, 1.02f, 1.04f},
        {0.98f, 0.99f, 1, 1.03f, 1.06f},
        {0.975f, 0.985f, 1, 1.04f, 1.08f},
        {0.97f, 0.98f, 1, 1.05f, 1.1f},
        {0.92f, 0.945f, 0.955f, 1.025f, 1.075f},
        {0.87f, 0.91f, 0.91f, 1, 1.05f},
        {0.685f, 0.755f, 0.755f, 0.85f, 0.9f},
        {0.5f, 0.6f, 0.6f, 0.7f, 0.75f},
        {0.1f, 0.05f, 0, 0, 0},
        {0.05f, 0.025f, 0, 0, 0},
        {0, 0, 0, 0, 0},
    },
};

// Writes the sail part of the table one-based: row f + 1 holds force f and column c + 1 holds
// point of sail c, so rows 1..13 and columns 1..4 change and row 0, column 0 and column 5 are left
// as they are.
void FillSailTable(BoatSpeedTable& table, float length, int displacementType)
{
    // Base speeds grow with the square root of the waterline length; a negative length counts as
    // 0, so the root never becomes NaN. For 50 ft the root is about 7.071, which gives bases of
    // about 5.66, 7.78, 8.49 and 8.49 knots.
    const float root = std::sqrt(std::max(length, 0.0f));
    float base[4] = {root * 0.8f, root * 1.1f, root * 1.2f, root * 1.2f};
    if (displacementType == DISP_Heavy) {
        for (float& b : base) b *= 0.95f;
    } else if (displacementType == DISP_Multihull) {
        base[0] *= 1.2f;
        base[1] *= 1.3f;
        base[2] *= 1.35f;
        base[3] *= 1.25f;
    }
    // Racers keep the unadjusted bases and change only the factors; every other code, including
    // Heavy and Multihull, uses SailFactors. Example: Light, 50 ft, force 4 close reach gives 7.78
    // × 1.0, about 7.78 knots.
    const auto& factors = displacementType == DISP_Racer ? RacerFactors : SailFactors;
    for (int f = 0; f <= 12; ++f)
        for (int c = 0; c < 4; ++c) table[f + 1][c + 1] = base[c] * factors[f][c];
}

// Divides stored speeds that include the percentage; a percentage of 0 would
// divide by zero, so such values are kept as they are.
float Unscale(float v, int percent)
{
    // Example: a version 1 value of 5 stored with 50 % reads back as 5 / 0.5 = 10.
    if (percent == 0) return v;
    return static_cast<float>(v / (percent / 100.0));
}

}  // namespace

// Column 0 and any column outside 0..5 give "", and so does sail column 5. Any vessel type other
// than VT_Power gets the sail captions.
const char* SpeedColumnName(int vesselType, int column)
{
    static const char* const sail[] = {"", "Beat", "Close Reach", "Broad Reach", "Run", ""};
    static const char* const power[] = {"", "Ahead", "From 45\xC2\xB0", "From Abeam", "From 135\xC2\xB0", "From Aft"};
    if (column < 0 || column > 5) return "";
    return vesselType == VT_Power ? power[column] : sail[column];
}

void SetDefaultVesselProfile(VesselProfile& profile)
{
    profile.FileName.clear();
    profile.VesselName = "NoName";
    profile.ExtraText1.clear();
    profile.Created = NowDateTime();
    profile.WaterlineLength = 50;
    profile.DisplacementType = DISP_Light;
    profile.VesselType = VT_Sail;
    profile.SpeedPercent = 100;
    // The length and displacement type passed here match the WaterlineLength and DisplacementType
    // set around it, so the default table is the one GenerateSpeedTable would build for these
    // defaults.
    FillSailTable(profile.SpeedTable, 50.0f, DISP_Light);
    profile.CruisingSpeed = 10;
    profile.ExtraText2.clear();
    profile.FuelRate = 1;
    profile.PowerLevel = PL_Medium;
    profile.MinimumSpeed = 1;
    profile.ExtraValue = 1;
    profile.Displacement = 100;
}

void GenerateSpeedTable(VesselProfile& profile)
{
    if (profile.VesselType == VT_Power) {
        // A power level code read from a file may lie outside PL_Low..PL_High. Clamping it keeps
        // it usable as the first index of PowerFactors.
        const int level = std::clamp<int>(profile.PowerLevel, PL_Low, PL_High);
        const float v = profile.CruisingSpeed;
        for (int f = 0; f <= 12; ++f)
            for (int c = 0; c < 5; ++c) profile.SpeedTable[f + 1][c + 1] = v * PowerFactors[level][f][c];
    } else {
        FillSailTable(profile.SpeedTable, profile.WaterlineLength, profile.DisplacementType);
    }
}

double BoatSpeed(int force, double angle, const VesselProfile& profile)
{
    force = std::clamp(force, 0, 12);
    // Row force + 1 matches the one-based rows written by FillSailTable and GenerateSpeedTable,
    // and the lambda reads its columns one-based as well.
    const auto& row = profile.SpeedTable[force + 1];
    auto T = [&](int c) { return static_cast<double>(row[c]); };
    // A NaN or infinite angle (from a degenerate course) would index outside the row.
    double a = std::isfinite(angle) ? std::fmod(angle, 360.0) : 0.0;
    // The angle is folded into 0..180 so that port and starboard match. For example, -90 becomes
    // 270 after the fmod and the addition, and then 360 - 270 = 90.
    if (a < 0) a += 360.0;
    if (a > 180) a = 360 - a;
    double speed;
    if (profile.VesselType == VT_Power) {
        // Power columns 1..5 sit at 0, 45, 90, 135 and 180 degrees. For example, 60 degrees gives
        // seg 1 and t = 1/3, which lands a third of the way from column 2 to column 3.
        const int seg = std::min(static_cast<int>(a / 45.0), 3);  // 0..3; 180 falls in the last
        const double t = (a - seg * 45.0) / 45.0;
        speed = T(seg + 1) + (T(seg + 2) - T(seg + 1)) * t;
    } else if (a <= 45) {
        speed = T(1);
    } else {
        const int seg = std::min(static_cast<int>((a - 45.0) / 45.0), 2);  // 0..2
        const double t = (a - 45.0 - seg * 45.0) / 45.0;
        speed = T(seg + 1) + (T(seg + 2) - T(seg + 1)) * t;
    }
    // Version 2 tables hold unscaled speeds, so the percentage is applied here on every lookup.
    // For example, 80 % turns 10 knots into 8.
    return speed * profile.SpeedPercent / 100.0;
}

std::string EncodeVesselProfile(const VesselProfile& p)
{
    ByteWriter w;
    // The field order below must match DecodeVesselProfile's version 2 branch field for field. The
    // whole table is written, including row 0 and column 0.
    w.S16(2);
    w.String32(p.VesselName);
    w.String32(p.ExtraText1);
    w.F64(p.Created);
    w.F32(p.WaterlineLength);
    w.S16(p.DisplacementType);
    w.S16(p.VesselType);
    w.S16(p.SpeedPercent);
    for (const auto& row : p.SpeedTable)
        for (float v : row) w.F32(v);
    w.F32(p.CruisingSpeed);
    w.String32(p.ExtraText2);
    w.F32(p.FuelRate);
    w.S16(p.PowerLevel);
    w.F32(p.MinimumSpeed);
    w.F32(p.ExtraValue);
    w.F32(p.Displacement);
    return w.Take();
}

ProfileDecode DecodeVesselProfile(std::string_view bytes, VesselProfile& profile, std::string& error)
{
    ByteReader r(bytes);
    // All reading goes into the copy p. The caller's profile changes only on the final Ok path,
    // which keeps `profile` untouched on BadVersion, on Damaged and on a failed range check.
    VesselProfile p = profile;
    try {
        const std::int16_t version = r.S16();
        if (version != 1 && version != 2) {
            error = "its version " + std::to_string(version) + " is not a vessel profile version this program reads";
            return ProfileDecode::BadVersion;
        }
        p.VesselName = r.String32();
        p.ExtraText1 = r.String32();
        p.Created = r.F64();
        if (version == 1) {
            const std::int16_t feet = r.S16();
            const std::int16_t inches = r.S16();
            // Version 1 stores the length as whole feet plus inches. For example, 30 ft 6 in
            // becomes 30 + 6/12 = 30.5.
            p.WaterlineLength = static_cast<float>(feet + inches / 12.0);
        } else {
            p.WaterlineLength = r.F32();
        }
        p.DisplacementType = r.S16();
        p.VesselType = r.S16();
        p.SpeedPercent = r.S16();
        for (auto& row : p.SpeedTable)
            for (float& v : row) v = version == 1 ? Unscale(r.F32(), p.SpeedPercent) : r.F32();
        p.CruisingSpeed = r.F32();
        p.ExtraText2 = r.String32();
        p.FuelRate = r.F32();
        p.PowerLevel = r.S16();
        p.MinimumSpeed = r.F32();
        p.ExtraValue = r.F32();
        p.Displacement = r.F32();
    } catch (const DecodeError& e) {
        error = e.what;
        return ProfileDecode::Damaged;
    }
    // A file that decodes but carries numbers outside the shared ranges counts as Damaged, the
    // same as a short or broken one.
    if (std::string problem = VesselProfileProblem(p); !problem.empty()) {
        error = problem;
        return ProfileDecode::Damaged;
    }
    profile = std::move(p);
    return ProfileDecode::Ok;
}

namespace {
// The largest file ReadWholeFile may read for a profile: 16 << 20, which is 16777216 bytes.
constexpr std::size_t MaxProfileFileSize = 16u << 20;

bool IsFile(const std::string& path)
{
    std::error_code ec;
    // The error_code overload of is_regular_file keeps a filesystem failure from throwing, and
    // such a failure reads as "no file".
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}
}  // namespace

ProfileLoad LoadVesselProfile(const std::string& path, VesselProfile& profile, UserPrompts* prompts,
                              const std::string& programFolder)
{
    if (!IsFile(path)) {
        SetDefaultVesselProfile(profile);
        return ProfileLoad::Defaulted;
    }
    std::string data, error;
    // When the read itself fails, result stays Damaged and `error` holds the reader's message, so
    // it takes the Failed path below.
    ProfileDecode result = ProfileDecode::Damaged;
    VesselProfile read = profile;
    if (ReadWholeFile(path, MaxProfileFileSize, data, error)) result = DecodeVesselProfile(data, read, error);
    if (result == ProfileDecode::Ok) {
        profile = std::move(read);
        profile.FileName = path;
        return ProfileLoad::Loaded;
    }
    if (result == ProfileDecode::BadVersion) {
        // The damaged file stays on disk as it is; the profile takes the contents of the
        // program's replacement profile (built-in defaults when that can not be read).
        if (prompts) prompts->Information(BadProfileVersionMessage);
        VesselProfile replacement;
        SetDefaultVesselProfile(replacement);
        std::string noName, ignored;
        // The outcome of decoding NoName.VP is ignored. A failed decode leaves `replacement` at
        // the built-in defaults, because the decoder does not touch its target unless it returns
        // Ok.
        if (ReadWholeFile(programFolder + "NoName.VP", MaxProfileFileSize, noName, ignored))
            DecodeVesselProfile(noName, replacement, ignored);
        profile = std::move(replacement);
        profile.FileName = path;
        return ProfileLoad::Replaced;
    }
    if (prompts)
        prompts->Error("The vessel profile \"" + path + "\" can not be read: " + error +
                       ". Default values are used instead.");
    // SetDefaultVesselProfile clears FileName, so the profile no longer points at the unreadable
    // file.
    SetDefaultVesselProfile(profile);
    return ProfileLoad::Failed;
}

bool WriteVesselProfileFile(const std::string& path, VesselProfile& profile, std::string& error)
{
    // Never write a file that the reader would refuse.
    std::string why = VesselProfileProblem(profile);
    // The short-circuit skips the write whenever the range check fails. Otherwise
    // WriteFileAtomically puts its own message into `why`, so either cause ends up in the same
    // error text.
    if (!why.empty() || !WriteFileAtomically(path, EncodeVesselProfile(profile), why)) {
        error = "The vessel profile could not be saved to \"" + path + "\": " + why;
        return false;
    }
    profile.FileName = path;
    return true;
}

}  // namespace tsr2
