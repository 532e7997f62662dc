// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "interchange/GpxImport.h"

#include "fileio/Encoding.h"
#include "fileio/FileIO.h"
#include "passage/Passage.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <queue>
#include <unistd.h>

namespace tsr2 {

namespace {

// Notes longer than this are cut: a passage file counts a text in 16 bits.
constexpr std::size_t MaxNotesBytes = 4000;

// pointIndex is 0-based and the label is 1-based. ReadPoint passes the count of points already
// read, so the fourth point of a route is "route point 4".
std::string PointLabel(const GpxPointList& list, std::size_t pointIndex)
{
    const char* kind = list.kind == GpxPointList::Kind::Route   ? "route point"
                       : list.kind == GpxPointList::Kind::Track ? "track point"
                                                                : "waypoint";
    return std::string(kind) + " " + std::to_string(pointIndex + 1);
}

// Reads the lat/lon attributes of a point element.
std::string ReadPoint(QXmlStreamReader& x, const GpxPointList& list, GpxPoint& p)
{
    const auto attrs = x.attributes();
    // The label and line number are built before any check, so every error names the point that
    // caused it.
    const std::string where = PointLabel(list, list.points.size()) + " (line " + std::to_string(x.lineNumber()) + ")";
    // Returns the empty string when the point is good, else a reason that ParseGpx passes on
    // unchanged.
    if (!attrs.hasAttribute("lat") || !attrs.hasAttribute("lon")) return where + " has no lat or lon attribute";
    bool okLat = false, okLon = false;
    // Spaces around the numbers are accepted. The finiteness checks below also turn away
    // infinities or NaN that the conversion may accept.
    p.lat = attrs.value("lat").trimmed().toDouble(&okLat);
    p.lon = attrs.value("lon").trimmed().toDouble(&okLon);
    if (!okLat || !std::isfinite(p.lat)) return where + " has a latitude that is not a number";
    if (!okLon || !std::isfinite(p.lon)) return where + " has a longitude that is not a number";
    // Range checks run only after both numbers parsed. The message quotes the attribute as
    // written, not the parsed value.
    if (p.lat < -90 || p.lat > 90) return where + " has the latitude " + attrs.value("lat").toString().toStdString() + ", outside -90 to 90";
    if (p.lon < -180 || p.lon > 180) return where + " has the longitude " + attrs.value("lon").toString().toStdString() + ", outside -180 to 180";
    return {};
}

// The text of a simple element (name, desc, cmt); skips anything nested.
std::string ElementText(QXmlStreamReader& x)
{
    // Text of nested elements is skipped, while the element's own text is kept and trimmed.
    return x.readElementText(QXmlStreamReader::SkipChildElements).trimmed().toStdString();
}

// Reads the children of a point element up to its end.
void ReadPointChildren(QXmlStreamReader& x, GpxPoint& p)
{
    // Returns false at the point element's end tag. The caller then carries on with the point's
    // siblings.
    while (x.readNextStartElement()) {
        const auto n = x.name();
        if (n == QLatin1String("name"))
            p.name = ElementText(x);
        else if (n == QLatin1String("desc"))
            p.desc = ElementText(x);
        else if (n == QLatin1String("cmt") && p.desc.empty())
            p.desc = ElementText(x);
        else
            x.skipCurrentElement();
    }
}

}  // namespace

std::string ParseGpx(const QByteArray& bytes, GpxContent& content)
{
    // Built locally. The caller's content is replaced only on success, so on any error it keeps
    // what it held.
    GpxContent out;
    QXmlStreamReader x(bytes);
    if (!x.readNextStartElement()) {
        if (x.hasError())
            return "it is not an XML file (" + x.errorString().toStdString() + " at line " +
                   std::to_string(x.lineNumber()) + ")";
        // No start element and no XML error, for example a file with only a declaration or white
        // space.
        return "it is empty";
    }
    // name() is the local name, so a namespace prefix on the root does not matter.
    if (x.name() != QLatin1String("gpx")) return "it is not a GPX file (its first element is <" + x.name().toString().toStdString() + ">)";

    // Shared by the lambda and the outer loop. Once it is set, every loop stops reading.
    std::string error;
    // Reads the children of one rte or trk. With segments true, points are taken only inside
    // trkseg elements, and all segments are appended into one list. With segments false, points
    // are taken directly under the element.
    auto readList = [&](GpxPointList& list, QLatin1String pointName, bool segments) {
        while (error.empty() && x.readNextStartElement()) {
            const auto n = x.name();
            if (n == QLatin1String("name")) {
                list.name = ElementText(x);
            } else if (n == QLatin1String("desc")) {
                list.desc = ElementText(x);
            } else if (segments && n == QLatin1String("trkseg")) {
                // Runs to the end of one trkseg. Children other than the point element are
                // skipped.
                while (error.empty() && x.readNextStartElement()) {
                    if (x.name() != pointName) {
                        x.skipCurrentElement();
                        continue;
                    }
                    GpxPoint p;
                    error = ReadPoint(x, list, p);
                    // Leaves the lambda with error set. The reader stays inside the point element,
                    // which no longer matters because nothing more is read.
                    if (!error.empty()) return;
                    ReadPointChildren(x, p);
                    list.points.push_back(std::move(p));
                }
            } else if (!segments && n == pointName) {
                GpxPoint p;
                error = ReadPoint(x, list, p);
                if (!error.empty()) return;
                ReadPointChildren(x, p);
                list.points.push_back(std::move(p));
            } else {
                x.skipCurrentElement();
            }
        }
    };

    // Walks the children of gpx. It stops at the end of gpx, at an XML error, or at the first bad
    // point.
    while (error.empty() && x.readNextStartElement()) {
        const auto n = x.name();
        if (n == QLatin1String("rte")) {
            GpxPointList r{GpxPointList::Kind::Route, {}, {}, {}};
            readList(r, QLatin1String("rtept"), false);
            // A route or track with no points is dropped, so no listed choice is ever empty.
            if (!r.points.empty()) out.routes.push_back(std::move(r));
        } else if (n == QLatin1String("trk")) {
            GpxPointList t{GpxPointList::Kind::Track, {}, {}, {}};
            readList(t, QLatin1String("trkpt"), true);
            if (!t.points.empty()) out.tracks.push_back(std::move(t));
        } else if (n == QLatin1String("wpt")) {
            GpxPoint p;
            error = ReadPoint(x, out.waypoints, p);
            if (!error.empty()) break;
            ReadPointChildren(x, p);
            out.waypoints.points.push_back(std::move(p));
        } else {
            x.skipCurrentElement();
        }
    }
    // A bad point is reported before any XML error, because reading stops at the bad point and
    // later parts are never reached.
    if (!error.empty()) return error;
    // readNextStartElement also returns false on malformed XML. hasError tells that case apart
    // from the normal end of gpx.
    if (x.hasError())
        return "it is not well-formed XML (" + x.errorString().toStdString() + " at line " +
               std::to_string(x.lineNumber()) + ")";
    // Routes, tracks or waypoints without points, or names alone, count as nothing.
    if (out.routes.empty() && out.tracks.empty() && out.waypoints.points.empty())
        return "it holds no route, track or waypoint";
    content = std::move(out);
    return {};
}

std::string ReadGpxFile(const std::string& path, GpxContent& content)
{
    const std::string name = "The GPX file " + path + " could not be imported: ";
    // Checked, then opened by its bytes: a name that is not UTF-8 would not survive QString.
    std::string why;
    int fd = -1;
    // Short-circuits, so the file is opened only after CheckReadableFile passes. why holds the
    // reason from whichever step failed.
    if (!CheckReadableFile(path, why) || (fd = OpenRegularFile(path, why)) < 0)
        return name + why + ".";
    QFile file;
    // With AutoCloseHandle the QFile closes fd itself. If open fails, nothing owns fd, so it is
    // closed here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return name + file.errorString().toStdString() + ".";
    }
    // Refuses a large file by its reported size before reading any of it.
    if (file.size() > static_cast<qint64>(MaxGpxFileBytes))
        return name + "it is larger than " + std::to_string(MaxGpxFileBytes / (1024 * 1024)) + " MB.";
    // Reads at most one byte more than the limit. A file whose content turns out larger than its
    // reported size is then caught by the check below. For example, 64 MiB + 1 bytes read is
    // refused.
    const QByteArray data = file.read(std::min(file.size(), static_cast<qint64>(MaxGpxFileBytes)) + 1);
    if (file.error() != QFileDevice::NoError) return name + file.errorString().toStdString() + ".";
    if (data.size() > static_cast<qsizetype>(MaxGpxFileBytes))
        return name + "it is larger than " + std::to_string(MaxGpxFileBytes / (1024 * 1024)) + " MB.";
    // Error texts from ParseGpx have no final period, so it is added here.
    if (std::string error = ParseGpx(data, content); !error.empty()) return name + error + ".";
    return {};
}

// The pointers point into content and stay valid while content lives unchanged. Routes shadow
// tracks, and tracks shadow waypoints, so every choice has the same kind.
std::vector<const GpxPointList*> GpxImportChoices(const GpxContent& content)
{
    std::vector<const GpxPointList*> c;
    if (!content.routes.empty()) {
        for (const auto& r : content.routes) c.push_back(&r);
    } else if (!content.tracks.empty()) {
        for (const auto& t : content.tracks) c.push_back(&t);
    } else if (!content.waypoints.points.empty()) {
        c.push_back(&content.waypoints);
    }
    return c;
}

// index is 0-based and shown 1-based. Example: the second track with one point gives "Track 2 (1
// point)"; a name, when present, follows after a colon.
std::string GpxChoiceCaption(const GpxPointList& list, int index)
{
    const char* kind = list.kind == GpxPointList::Kind::Route   ? "Route"
                       : list.kind == GpxPointList::Kind::Track ? "Track"
                                                                : "Waypoints";
    std::string s = std::string(kind) + " " + std::to_string(index + 1);
    if (!list.name.empty()) s += ": " + list.name;
    s += " (" + std::to_string(list.points.size()) + (list.points.size() == 1 ? " point)" : " points)");
    return s;
}

std::vector<GpxPoint> ThinTrack(const std::vector<GpxPoint>& points, std::size_t maxPoints, double* withinNm)
{
    // Set first, so that a return with nothing dropped reports a bound of 0.
    if (withinNm) *withinNm = 0;
    // Both ends are always kept, so a budget below 2 is raised to 2.
    maxPoints = std::max<std::size_t>(maxPoints, 2);
    if (points.size() <= 2) return points;
    // Points as unit vectors: distances to the great circles the passage will sail
    // between the points kept, the same anywhere on the globe and across the date line.
    struct Vec {
        double x, y, z;
    };
    auto dot = [](const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
    auto cross = [](const Vec& a, const Vec& b) {
        return Vec{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    };
    std::vector<Vec> v(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double lat = points[i].lat * M_PI / 180.0, lon = points[i].lon * M_PI / 180.0;
        // Latitude and longitude become a point on the unit sphere. z points to the north pole and
        // x to latitude 0, longitude 0.
        v[i] = {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
    }
    // Pi radians are 180 degrees, or 10800 minutes of arc, and one NM is one minute of arc.
    constexpr double kNmPerRadian = 10800.0 / M_PI;
    // The angle between two unit vectors, from atan2 of the sizes of their cross and dot products.
    // Unlike acos of the dot product, it stays accurate for very small and nearly opposite angles.
    auto apart = [&](const Vec& a, const Vec& b) { return std::atan2(std::sqrt(dot(cross(a, b), cross(a, b))), dot(a, b)); };
    // NM from point i to the great-circle arc a-b (to the nearer end beyond its ends).
    auto offArc = [&](std::size_t a, std::size_t b, std::size_t i) {
        const Vec& A = v[a];
        const Vec& B = v[b];
        const Vec& P = v[i];
        // n is the normal of the plane of the great circle through A and B.
        Vec n = cross(A, B);
        const double len = std::sqrt(dot(n, n));
        // For identical or antipodal ends, no single great circle is defined, so the distance to A
        // is used.
        if (len < 1e-12) return apart(P, A) * kNmPerRadian;  // the same point (or opposite ones)
        n = {n.x / len, n.y / len, n.z / len};
        // P lies between A and B along the arc when A×P and P×B both point the way n does. The
        // distance to the circle is then the angle from its plane, asin |P·n|. min guards against
        // rounding above 1.
        if (dot(cross(A, P), n) >= 0 && dot(cross(P, B), n) >= 0)
            return std::asin(std::min(1.0, std::fabs(dot(P, n)))) * kNmPerRadian;
        return std::min(apart(P, A), apart(P, B)) * kNmPerRadian;
    };
    // Douglas-Peucker refined from the top: the span whose farthest point lies farthest
    // from its arc is split at that point, again and again, until maxPoints are kept or
    // everything left lies within 20 metres of the route. Taking one point at a time
    // keeps points that lie equally far off (every tack of a beat) instead of dropping
    // them together, and the farthest point left is the bound the result keeps.
    struct Span {
        double worst;  // NM of its farthest inner point from its arc
        std::size_t a, b, at;
        // priority_queue puts the largest first, so the top is the span with the largest worst. On
        // equal worst, the span starting earlier in the track comes first.
        bool operator<(const Span& o) const { return worst < o.worst || (worst == o.worst && a > o.a); }
    };
    auto span = [&](std::size_t a, std::size_t b) {
        // worst -1 marks a span with no inner point, such as b == a + 1. at then stays a and is
        // never used.
        Span s{-1, a, b, a};
        for (std::size_t i = a + 1; i < b; ++i)
            if (const double d = offArc(a, b, i); d > s.worst) {
                s.worst = d;
                s.at = i;
            }
        return s;
    };
    // 0.01 NM × 1852 m = 18.52 m.
    constexpr double kWorthAWaypointNm = 0.01;  // about 20 metres
    std::vector<bool> keep(points.size(), false);
    keep.front() = keep.back() = true;
    std::priority_queue<Span> spans;
    spans.push(span(0, points.size() - 1));
    std::size_t kept = 2;
    while (!spans.empty()) {
        const Span s = spans.top();
        // The top has the largest worst of all spans. So once it lies within tolerance, or has no
        // inner point (worst -1), every span does and thinning ends. The budget check stops it
        // earlier.
        if (s.b <= s.a + 1 || s.worst <= kWorthAWaypointNm || kept >= maxPoints) break;
        spans.pop();
        keep[s.at] = true;
        ++kept;
        // Each inner point not yet kept belongs to exactly one pending span. The two halves are
        // rescanned on their own arcs.
        spans.push(span(s.a, s.at));
        spans.push(span(s.at, s.b));
    }
    // Example: three points with the middle one 0.5 NM off. With maxPoints 2 the loop stops at
    // once and the bound is 0.5. With 250 the middle point is kept, only spans with worst -1
    // remain, and max turns that into 0.
    if (withinNm && !spans.empty()) *withinNm = std::max(0.0, spans.top().worst);
    std::vector<GpxPoint> out;
    out.reserve(kept);
    // Kept points come out in their track order.
    for (std::size_t i = 0; i < points.size(); ++i)
        if (keep[i]) out.push_back(points[i]);
    return out;
}

std::string GpxListNoun(const GpxPointList& list, bool plural)
{
    const char* noun = list.kind == GpxPointList::Kind::Route   ? "route"
                       : list.kind == GpxPointList::Kind::Track ? "track"
                                                                : "waypoint list";
    return std::string(noun) + (plural ? "s" : "");
}

std::vector<PassagePoint> GpxListToRecords(const GpxPointList& list, double* withinNm)
{
    if (withinNm) *withinNm = 0;
    const std::vector<GpxPoint> pts =
        list.kind == GpxPointList::Kind::Track ? ThinTrack(list.points, MaxTrackPoints, withinNm) : list.points;
    std::vector<PassagePoint> records;
    records.reserve(pts.size());
    for (const GpxPoint& p : pts) {
        PassagePoint r;
        r.Lat = p.lat;
        r.Lon = p.lon;
        // Numbered by position after thinning. Names in the file play no part in the numbering.
        r.WPNum = static_cast<std::int32_t>(records.size() + 1);
        // A name of digits with an optional leading '-', such as "12" or "-3", is treated as a
        // number and left out of the notes.
        bool numeric = !p.name.empty();
        for (std::size_t i = 0; i < p.name.size(); ++i)
            if (!(std::isdigit(static_cast<unsigned char>(p.name[i])) || (i == 0 && p.name[i] == '-'))) numeric = false;
        std::string notes = numeric ? std::string() : p.name;
        // Example: name "Buoy", desc "Red" gives "Buoy - Red"; name "7", desc "Red" gives "Red";
        // name and desc both "Buoy" give "Buoy".
        if (!p.desc.empty() && p.desc != p.name) notes += (notes.empty() ? "" : " - ") + p.desc;
        r.Notes = Utf8ToCp1252(notes);
        // The limit is applied to the converted bytes, the form the passage stores.
        if (r.Notes.size() > MaxNotesBytes) r.Notes.resize(MaxNotesBytes);
        records.push_back(std::move(r));
    }
    return records;
}

std::string ImportGpxFile(PassageWorkspace& workspace, const std::string& path, std::optional<int> choice,
                          const GpxChooser& chooser, bool* cancelled, std::string* notice)
{
    // Reset first, so neither output holds anything stale on any return.
    if (cancelled) *cancelled = false;
    if (notice) notice->clear();
    GpxContent content;
    if (std::string error = ReadGpxFile(path, content); !error.empty()) return error;
    const auto choices = GpxImportChoices(content);
    int index = 0;
    // An explicit choice wins over the chooser. Example: two routes and choice 5 give "... holds 2
    // routes; there is no number 6.".
    if (choice) {
        if (*choice < 0 || *choice >= static_cast<int>(choices.size()))
            return "The GPX file " + path + " holds " + std::to_string(choices.size()) + " " +
                   (choices.empty() ? std::string("routes") : GpxListNoun(*choices.front(), choices.size() != 1)) +
                   "; there is no number " + std::to_string(*choice + 1) + ".";
        index = *choice;
    } else if (choices.size() > 1 && chooser) {
        std::vector<std::string> captions;
        for (std::size_t i = 0; i < choices.size(); ++i)
            captions.push_back(GpxChoiceCaption(*choices[i], static_cast<int>(i)));
        const auto picked = chooser(captions);
        // A cancel or an out-of-range answer returns success with *cancelled set, and the
        // workspace stays untouched.
        if (!picked || *picked < 0 || *picked >= static_cast<int>(choices.size())) {
            if (cancelled) *cancelled = true;
            return {};
        }
        index = *picked;
    }
    const GpxPointList& list = *choices[static_cast<std::size_t>(index)];
    double withinNm = 0;
    std::vector<PassagePoint> records = GpxListToRecords(list, &withinNm);
    // Checked before NewPassage, so an oversized list leaves the workspace as it was.
    if (records.size() > static_cast<std::size_t>(MaxPassageRecords))
        return "The GPX file " + path + " could not be imported: its " + GpxListNoun(list, false) + " has " +
               std::to_string(records.size()) + " points; " + msg::PassageFull;
    // Written only when thinning dropped points, with the bound given to two decimals.
    if (notice && records.size() < list.points.size()) {
        char within[32];
        std::snprintf(within, sizeof within, "%.2f", withinNm);
        *notice = "The track's " + std::to_string(list.points.size()) + " points were thinned to " +
                  std::to_string(records.size()) + ", all within " + within + " NM of the route.";
    }
    // The passage is created only after every check has passed.
    PassageData& passage = workspace.NewPassage();
    std::string description = list.name;
    // The description is "name - desc", or whichever of the two is not empty.
    if (!list.desc.empty()) description += (description.empty() ? "" : " - ") + list.desc;
    passage.Description = Utf8ToCp1252(description);
    workspace.ReplaceRecords(passage, std::move(records));
    return {};
}

}  // namespace tsr2
