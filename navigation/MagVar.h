// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Magnetic variation: the World Magnetic Model's main field, evaluated from a
// "WMM.COF" coefficient file by the classic point computation.
#pragma once

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

namespace tsr2 {

// A coefficient file that cannot be opened or read; the message names the file.
class MagVarError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The input and output values of one call of MagVar::Calculate.
struct MagVarValues {
    double latitude = 0;        // decimal degrees, north positive
    double longitude = 0;       // decimal degrees, east positive
    double altitude = 0;        // km above the ellipsoid
    double time = 0;            // decimal year; 0 selects initialisation
    double declination = 0;     // out: degrees, east positive (the magnetic variation)
    double inclination = 0;     // out: degrees, positive downwards
    double totalIntensity = 0;  // out: nT; in initialisation an input, below 0 asks for the constants
};

// One coefficient line as read from the file, before the Schmidt factor is applied.
struct MagVarCoefficient {
    int n = 0, m = 0;
    double g = 0, h = 0, gDot = 0, hDot = 0;
};

// The contents of a coefficient file.
struct MagVarCoefficientFile {
    double epoch = 0;
    std::string modelName;
    std::string releaseText;
    std::vector<MagVarCoefficient> lines;  // only degrees and orders 0 ... 12, in file order
    int highestDegree = 0;                 // one more than the largest degree kept
};

// Reads a coefficient file. The list ends at a line whose degree is 99 or at a
// line made only of nines (the published file ends with two lines of 48 nines);
// lines of degree or order outside 0 ... 12 are skipped. Throws MagVarError
// naming the file when it is missing, unreadable, damaged, has no end line or
// holds no coefficients.
MagVarCoefficientFile ReadMagVarCoefficientFile(const std::string& path);

// The decimal year of a date as the read-out uses it: Y + (D - 1 Jan Y) / (31 Dec Y - 1 Jan Y),
// so 1 January is Y and 31 December is Y + 1. dayFraction is the time of day (0 ... 1).
double MagVarDecimalYear(int year, int month, int day, double dayFraction = 0);
// The same for a date-time value in days since 1899-12-30 (NaN for a value that is no date).
double MagVarDecimalYear(double dateTime);

class MagVar {
public:
    static constexpr int kMaxDegree = 12;
    static constexpr int kSize = kMaxDegree + 1;
    using Table = std::array<std::array<double, kSize>, kSize>;  // [n][m]

    // The cached geometry: last altitude, latitude and time evaluated.
    struct CachedGeometry {
        double altitude = -500;
        double latitude = 900;
        double time = 0;
    };
    // The field of the last evaluation (nT): north, east, down, horizontal.
    struct Field {
        double bx = 0, by = 0, bz = 0, bh = 0;
        double st = 0, ct = 0;  // sine and cosine of the geocentric colatitude
        bool poleTerm = false;  // the east component came from the pole term
        bool legendreRecomputed = false;
    };

    explicit MagVar(std::string coefficientFile = {});

    // Points the model at a coefficient file; it is read at the next initialisation.
    void SetCoefficientFile(std::string path);
    const std::string& CoefficientFile() const { return coefficientFile_; }

    // The routine of both modes. time 0: initialisation (totalIntensity < 0: set the
    // constants and read the file; otherwise with longitude 0 read the file; otherwise
    // read nothing; always set the degree range and reset the cached geometry).
    // Any other time: evaluation of declination, inclination and total intensity.
    // The file is parsed once per path and its tables kept: initialisation then
    // reloads them from memory, giving the same results as a fresh read.
    // Throws MagVarError when the file cannot be read or nothing has been loaded.
    void Calculate(MagVarValues& v);

    // The read-out's two steps: full initialisation, then evaluation.
    void Initialise();
    MagVarValues Evaluate(double latitude, double longitude, double altitude, double time);

    double Epoch() const { return epoch_; }
    const std::string& ModelName() const { return modelName_; }
    const std::string& ReleaseText() const { return releaseText_; }
    int HighestDegree() const { return highestDegree_; }
    int MaxEvaluatedDegree() const { return maxord_; }
    const CachedGeometry& Cached() const { return cached_; }
    const Field& LastField() const { return field_; }
    double SchmidtFactor(int n, int m) const { return S_[n][m]; }
    // Number of times the coefficient file has actually been parsed.
    int FileReads() const { return fileReads_; }

private:
    void SetConstants();
    void ReadFile();
    void Evaluate(MagVarValues& v);

    std::string coefficientFile_;
    bool parsedValid_ = false;
    MagVarCoefficientFile parsed_;
    int fileReads_ = 0;

    // Constants.
    double a_ = 6378.137, b_ = 6356.7523142, re_ = 6371.2;
    double a2_ = 0, b2_ = 0, c2_ = 0, a4_ = 0, b4_ = 0, c4_ = 0;
    Table S_{}, k_{};
    std::array<double, kSize> fn_{}, fm_{};

    // Model.
    double epoch_ = 0;
    std::string modelName_, releaseText_;
    Table g_{}, h_{}, gDot_{}, hDot_{};
    Table gt_{}, ht_{};  // advanced to cached_.time
    int highestDegree_ = 0;
    int maxord_ = 0;

    // Cached geometry and the Legendre functions that go with it.
    CachedGeometry cached_;
    double ct_ = 0, st_ = 0, r_ = 0, ca_ = 0, sa_ = 0;
    Table P_{}, dP_{};
    std::array<double, kSize> sp_{}, cp_{}, pp_{};
    Field field_;
};

// The program's one model, shared by the main window and its read-outs.
MagVar& MagneticModel();

}  // namespace tsr2
