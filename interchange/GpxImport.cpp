#include "interchange/GpxImport.h"

#include "passage/Encoding.h"
#include "passage/FileIO.h"
#include "passage/Passage.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <unistd.h>

namespace tsr2 {

namespace {

// Notes longer than this are cut: a passage file counts a text in 16 bits.
constexpr std::size_t MaxNotesBytes = 4000;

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
    const std::string where = PointLabel(list, list.points.size()) + " (line " + std::to_string(x.lineNumber()) + ")";
    if (!attrs.hasAttribute("lat") || !attrs.hasAttribute("lon")) return where + " has no lat or lon attribute";
    bool okLat = false, okLon = false;
    p.lat = attrs.value("lat").trimmed().toDouble(&okLat);
    p.lon = attrs.value("lon").trimmed().toDouble(&okLon);
    if (!okLat || !std::isfinite(p.lat)) return where + " has a latitude that is not a number";
    if (!okLon || !std::isfinite(p.lon)) return where + " has a longitude that is not a number";
    if (p.lat < -90 || p.lat > 90) return where + " has the latitude " + attrs.value("lat").toString().toStdString() + ", outside -90 to 90";
    if (p.lon < -180 || p.lon > 180) return where + " has the longitude " + attrs.value("lon").toString().toStdString() + ", outside -180 to 180";
    return {};
}

// The text of a simple element (name, desc, cmt); skips anything nested.
std::string ElementText(QXmlStreamReader& x)
{
    return x.readElementText(QXmlStreamReader::SkipChildElements).trimmed().toStdString();
}

// Reads the children of a point element up to its end.
void ReadPointChildren(QXmlStreamReader& x, GpxPoint& p)
{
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
    GpxContent out;
    QXmlStreamReader x(bytes);
    if (!x.readNextStartElement()) {
        if (x.hasError())
            return "it is not an XML file (" + x.errorString().toStdString() + " at line " +
                   std::to_string(x.lineNumber()) + ")";
        return "it is empty";
    }
    if (x.name() != QLatin1String("gpx")) return "it is not a GPX file (its first element is <" + x.name().toString().toStdString() + ">)";

    std::string error;
    auto readList = [&](GpxPointList& list, QLatin1String pointName, bool segments) {
        while (error.empty() && x.readNextStartElement()) {
            const auto n = x.name();
            if (n == QLatin1String("name")) {
                list.name = ElementText(x);
            } else if (n == QLatin1String("desc")) {
                list.desc = ElementText(x);
            } else if (segments && n == QLatin1String("trkseg")) {
                while (error.empty() && x.readNextStartElement()) {
                    if (x.name() != pointName) {
                        x.skipCurrentElement();
                        continue;
                    }
                    GpxPoint p;
                    error = ReadPoint(x, list, p);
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

    while (error.empty() && x.readNextStartElement()) {
        const auto n = x.name();
        if (n == QLatin1String("rte")) {
            GpxPointList r{GpxPointList::Kind::Route, {}, {}, {}};
            readList(r, QLatin1String("rtept"), false);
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
    if (!error.empty()) return error;
    if (x.hasError())
        return "it is not well-formed XML (" + x.errorString().toStdString() + " at line " +
               std::to_string(x.lineNumber()) + ")";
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
    if (!CheckReadableFile(path, why) || (fd = OpenRegularFile(path, why)) < 0)
        return name + why + ".";
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return name + file.errorString().toStdString() + ".";
    }
    if (file.size() > static_cast<qint64>(MaxGpxFileBytes))
        return name + "it is larger than " + std::to_string(MaxGpxFileBytes / (1024 * 1024)) + " MB.";
    const QByteArray data = file.read(std::min(file.size(), static_cast<qint64>(MaxGpxFileBytes)) + 1);
    if (file.error() != QFileDevice::NoError) return name + file.errorString().toStdString() + ".";
    if (data.size() > static_cast<qsizetype>(MaxGpxFileBytes))
        return name + "it is larger than " + std::to_string(MaxGpxFileBytes / (1024 * 1024)) + " MB.";
    if (std::string error = ParseGpx(data, content); !error.empty()) return name + error + ".";
    return {};
}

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

std::vector<GpxPoint> ThinTrack(const std::vector<GpxPoint>& points, std::size_t maxPoints)
{
    maxPoints = std::max<std::size_t>(maxPoints, 2);
    if (points.size() <= maxPoints) return points;
    // Distances in nautical miles on a local flat projection of each span: tracks are
    // dense, so a span is short enough for it. Longitudes are unwrapped across ±180.
    std::vector<double> ys(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) ys[i] = points[i].lat * 60.0;
    double lonShift = 0;
    std::vector<double> lon(points.size());
    lon[0] = points[0].lon;
    for (std::size_t i = 1; i < points.size(); ++i) {
        double step = points[i].lon - points[i - 1].lon;
        if (step > 180) lonShift -= 360;
        if (step < -180) lonShift += 360;
        lon[i] = points[i].lon + lonShift;
    }
    auto offLine = [&](std::size_t a, std::size_t b, std::size_t i) {
        const double cosLat = std::cos((points[a].lat + points[b].lat) / 2 * M_PI / 180.0);
        const double ax = lon[a] * 60 * cosLat, ay = ys[a];
        const double bx = lon[b] * 60 * cosLat, by = ys[b];
        const double px = lon[i] * 60 * cosLat, py = ys[i];
        const double dx = bx - ax, dy = by - ay;
        const double len2 = dx * dx + dy * dy;
        if (len2 == 0) return std::hypot(px - ax, py - ay);
        const double t = std::clamp(((px - ax) * dx + (py - ay) * dy) / len2, 0.0, 1.0);
        return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
    };
    // The largest deviation of every point from its span, once (Douglas-Peucker):
    // thinning at a tolerance then keeps the points whose deviation exceeds it.
    std::vector<double> deviation(points.size(), 0);
    deviation.front() = deviation.back() = INFINITY;
    struct Span {
        std::size_t a, b;
        double parent;  // the deviation of the point that made this span
    };
    std::vector<Span> spans{{0, points.size() - 1, INFINITY}};
    while (!spans.empty()) {
        const auto [a, b, parent] = spans.back();
        spans.pop_back();
        if (b <= a + 1) continue;
        std::size_t worst = a + 1;
        double worstD = -1;
        for (std::size_t i = a + 1; i < b; ++i) {
            const double d = offLine(a, b, i);
            if (d > worstD) {
                worstD = d;
                worst = i;
            }
        }
        // Capped by the parent's: a point kept at a tolerance then has its span ends kept too.
        deviation[worst] = std::min(worstD, parent);
        spans.push_back({a, worst, deviation[worst]});
        spans.push_back({worst, b, deviation[worst]});
    }
    // The tolerance that keeps maxPoints points.
    std::vector<double> sorted = deviation;
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    // Nothing closer than about 20 metres to the line is worth a waypoint.
    const double tolerance = std::max(sorted[maxPoints - 1], 0.01);
    std::vector<GpxPoint> out;
    for (std::size_t i = 0; i < points.size(); ++i)
        if (deviation[i] > tolerance || i == 0 || i + 1 == points.size()) out.push_back(points[i]);
    return out;
}

std::vector<PassagePoint> GpxListToRecords(const GpxPointList& list)
{
    const std::vector<GpxPoint> pts =
        list.kind == GpxPointList::Kind::Track ? ThinTrack(list.points) : list.points;
    std::vector<PassagePoint> records;
    records.reserve(pts.size());
    for (const GpxPoint& p : pts) {
        PassagePoint r;
        r.Lat = p.lat;
        r.Lon = p.lon;
        r.WPNum = static_cast<std::int32_t>(records.size() + 1);
        bool numeric = !p.name.empty();
        for (std::size_t i = 0; i < p.name.size(); ++i)
            if (!(std::isdigit(static_cast<unsigned char>(p.name[i])) || (i == 0 && p.name[i] == '-'))) numeric = false;
        std::string notes = numeric ? std::string() : p.name;
        if (!p.desc.empty() && p.desc != p.name) notes += (notes.empty() ? "" : " - ") + p.desc;
        r.Notes = Utf8ToCp1252(notes);
        if (r.Notes.size() > MaxNotesBytes) r.Notes.resize(MaxNotesBytes);
        records.push_back(std::move(r));
    }
    return records;
}

std::string ImportGpxFile(PassageWorkspace& workspace, const std::string& path, std::optional<int> choice,
                          const GpxChooser& chooser, bool* cancelled)
{
    if (cancelled) *cancelled = false;
    GpxContent content;
    if (std::string error = ReadGpxFile(path, content); !error.empty()) return error;
    const auto choices = GpxImportChoices(content);
    int index = 0;
    if (choice) {
        if (*choice < 0 || *choice >= static_cast<int>(choices.size()))
            return "The GPX file " + path + " holds " + std::to_string(choices.size()) +
                   (choices.size() == 1 ? " route" : " routes") + "; there is no number " +
                   std::to_string(*choice + 1) + ".";
        index = *choice;
    } else if (choices.size() > 1 && chooser) {
        std::vector<std::string> captions;
        for (std::size_t i = 0; i < choices.size(); ++i)
            captions.push_back(GpxChoiceCaption(*choices[i], static_cast<int>(i)));
        const auto picked = chooser(captions);
        if (!picked || *picked < 0 || *picked >= static_cast<int>(choices.size())) {
            if (cancelled) *cancelled = true;
            return {};
        }
        index = *picked;
    }
    const GpxPointList& list = *choices[static_cast<std::size_t>(index)];
    std::vector<PassagePoint> records = GpxListToRecords(list);
    if (records.size() > static_cast<std::size_t>(MaxPassageRecords))
        return "The GPX file " + path + " could not be imported: its route has " + std::to_string(records.size()) +
               " points; " + msg::PassageFull;
    PassageData& passage = workspace.NewPassage();
    std::string description = list.name;
    if (!list.desc.empty()) description += (description.empty() ? "" : " - ") + list.desc;
    passage.Description = Utf8ToCp1252(description);
    workspace.ReplaceRecords(passage, std::move(records));
    return {};
}

}  // namespace tsr2
