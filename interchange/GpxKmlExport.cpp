// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "interchange/GpxKmlExport.h"

#include "fileio/Encoding.h"
#include "fileio/FileIO.h"
#include "passage/ValueRanges.h"

#include <QBuffer>
#include <QFileInfo>
#include <QString>
#include <QXmlStreamWriter>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace tsr2 {

namespace {

// Written raw by DocumentWriter rather than by the stream writer.
constexpr const char* XmlDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
constexpr const char* GpxNamespace = "http://www.topografix.com/GPX/1/1";
constexpr const char* GpxSchemaLocation = "http://www.topografix.com/GPX/1/1/gpx.xsd";
constexpr const char* XsiNamespace = "http://www.w3.org/2001/XMLSchema-instance";
constexpr const char* KmlNamespace = "http://www.opengis.net/kml/2.2";

// Removes leading and trailing blanks and control characters, as the notes are
// shown trimmed everywhere else.
std::string TrimBytes(const std::string& s)
{
    // Strips bytes up to and including space (0x00 to 0x20) from both ends. Bytes from 0x80 up
    // count as text, because of the unsigned cast. A text of only blanks becomes empty.
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return s.substr(b, e - b);
}

// Passage text (Windows-1252 bytes) as XML character data. XML 1.0 has no way to
// write the C0 controls other than tab, line feed and carriage return, so they go.
QString PassageText(const std::string& bytes)
{
    // Trimmed while still Windows-1252, then converted to UTF-8 for QString.
    const QString text = QString::fromStdString(Cp1252ToUtf8(TrimBytes(bytes)));
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // Only C0 controls other than tab, LF and CR are dropped. DEL and everything above it
        // stay.
        if (u < 0x20 && u != '\t' && u != '\n' && u != '\r') continue;
        out.append(c);
    }
    return out;
}

QString Num(double v) { return QString::fromStdString(FormatExportNumber(v)); }

// A longitude as written: GPX allows -180 up to but not including 180, so the
// antimeridian (also a value that rounds to it) is written as -180.
QString LongitudeText(double lon)
{
    // Values beyond ±180 are wrapped into -180 to 180, so 190 becomes -170. NaN and infinities
    // pass through unchanged.
    if (std::isfinite(lon) && (lon > 180 || lon < -180)) lon = std::remainder(lon, 360.0);
    const std::string text = FormatExportNumber(lon);
    // Compared after formatting, so a value such as 179.9996, which rounds to "180", also becomes
    // "-180".
    return QString::fromStdString(text == "180" ? "-180" : text);
}

// Collects one document in memory: the constructor writes the declaration, callers write through
// xml(), and Finish closes the document and returns its bytes.
class DocumentWriter {
public:
    DocumentWriter()
    {
        buffer_.open(QIODevice::WriteOnly);
        // Written by hand: the stream writer would spell the encoding "UTF-8".
        buffer_.write(XmlDeclaration);
        // The writer's device is set only after the declaration is in the buffer, so its output
        // follows it. writeStartDocument is never called, so the declaration appears once.
        xml_.setDevice(&buffer_);
        xml_.setAutoFormatting(true);
        xml_.setAutoFormattingIndent(-1);  // one tab per level
    }
    QXmlStreamWriter& xml() { return xml_; }
    QByteArray Finish()
    {
        // Closes any elements still open before the bytes are taken.
        xml_.writeEndDocument();
        return buffer_.data();
    }

private:
    QBuffer buffer_;
    QXmlStreamWriter xml_;
};

std::string FileErrorText(const std::string& fileName, const std::string& reason)
{
    return "Cannot write " + fileName + ": " + reason;
}

// A number no reader would pass on makes the whole file worthless.
std::string CheckValues(const PassageData& passage)
{
    // An empty problem means the passage can be exported, and the empty string is returned as
    // success.
    const std::string problem = PassageValuesProblem(passage);
    return problem.empty() ? problem : "The passage can not be exported: " + problem + ".";
}

std::string SaveDocument(const QByteArray& document, const std::string& fileName)
{
    // Written under the exact bytes of the name (QString would replace those that are
    // not UTF-8), through a temporary file and a rename.
    std::string why;
    // An error names the file, with the reason from WriteFileAtomically.
    if (!WriteFileAtomically(fileName, std::string_view(document.constData(), static_cast<std::size_t>(document.size())), why))
        return FileErrorText(fileName, why);
    return {};
}

}  // namespace

const char* ExportDefaultExtension(ExportFormat format)
{
    // Each of these three picks the GPX text for Gpx and the KML text for any other format.
    return format == ExportFormat::Gpx ? GpxDefaultExtension : KmlDefaultExtension;
}

const char* ExportFileFilter(ExportFormat format)
{
    return format == ExportFormat::Gpx ? GpxFileFilter : KmlFileFilter;
}

const char* ExportExtensionMessage(ExportFormat format)
{
    return format == ExportFormat::Gpx ? GpxExtensionMessage : KmlExtensionMessage;
}

// Rounds to at most three decimals, half away from zero, on the shortest decimal digits of the
// value rather than its binary form, without an exponent or trailing zeros.
std::string FormatExportNumber(double value)
{
    // NaN and infinities get fixed tokens, since they have no digits to round. Exports refuse them
    // earlier through CheckValues.
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";

    // Shortest decimal form: digits d1 d2 ... dn and exponent e, value = d1.d2...dn × 10^e.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    const std::string sci(buf, res.ptr);
    const bool negative = sci[0] == '-';
    const size_t ePos = sci.find('e');
    std::string digits;
    for (size_t i = negative ? 1 : 0; i < ePos; ++i)
        if (sci[i] != '.') digits += sci[i];
    // Example: 2.0005 gives "2.0005e+00", so digits "20005" and exponent 0.
    const int exponent = std::atoi(sci.c_str() + ePos + 1);

    // Thousandths as a whole number: digits × 10^shift, rounded half away from zero.
    const int shift = exponent - static_cast<int>(digits.size()) + 1 + 3;
    std::string thousandths;
    if (shift >= 0) {
        thousandths = digits + std::string(static_cast<size_t>(shift), '0');
    } else {
        const int drop = -shift;
        const int keep = static_cast<int>(digits.size()) - drop;
        std::string kept = keep > 0 ? digits.substr(0, static_cast<size_t>(keep)) : std::string();
        // The first dropped digit decides the rounding. For 2.0005, "2000" with a dropped '5'
        // becomes "2001". keep is negative when all digits lie past the third decimal, as for
        // 1e-7, which then gives "0".
        if (keep >= 0 && digits[static_cast<size_t>(keep)] >= '5') {
            size_t i = kept.size();
            while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
            if (i == 0) kept = "1" + kept;
            else ++kept[i - 1];
        }
        thousandths = kept.empty() ? std::string("0") : kept;
    }
    const size_t nz = thousandths.find_first_not_of('0');
    // Everything rounded away, so a small negative such as -0.0004 gives "0" without a sign.
    if (nz == std::string::npos) return "0";
    thousandths.erase(0, nz);
    // Padded to at least four digits so there is a whole part. For 0.0005, "1" becomes "0001",
    // which gives "0.001".
    if (thousandths.size() < 4) thousandths.insert(0, 4 - thousandths.size(), '0');

    std::string whole = thousandths.substr(0, thousandths.size() - 3);
    std::string fraction = thousandths.substr(thousandths.size() - 3);
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    std::string out = negative ? "-" : "";
    out += whole;
    if (!fraction.empty()) out += "." + fraction;
    return out;
}

std::string ExportPassageName(const PassageData& passage)
{
    const std::string& f = passage.FileName;
    // Either separator counts, so Windows and POSIX paths both give the bare file name.
    const size_t slash = f.find_last_of("/\\");
    return slash == std::string::npos ? f : f.substr(slash + 1);
}

std::string ProposedExportFileName(const std::string& passageFileName, ExportFormat format)
{
    const size_t slash = passageFileName.find_last_of("/\\");
    std::string name = slash == std::string::npos ? passageFileName : passageFileName.substr(slash + 1);
    // Only a final ".TR2", in any case, is swapped for the default extension of the format. Any
    // other name is returned as its bare file name.
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) {
        std::string ext = name.substr(dot);
        for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (ext == ".TR2") return name.substr(0, dot) + "." + ExportDefaultExtension(format);
    }
    return name;
}

bool HasExportExtension(const std::string& fileName, ExportFormat format)
{
    const std::string want = format == ExportFormat::Gpx ? ".GPX" : ".KML";
    // The extension is matched in any case. A name that is only ".gpx" also matches.
    if (fileName.size() < want.size()) return false;
    for (size_t i = 0; i < want.size(); ++i) {
        const char c = fileName[fileName.size() - want.size() + i];
        if (std::toupper(static_cast<unsigned char>(c)) != want[i]) return false;
    }
    return true;
}

QByteArray GpxDocument(const PassageData& passage, const QDateTime& now)
{
    DocumentWriter doc;
    QXmlStreamWriter& x = doc.xml();
    x.writeStartElement("gpx");
    // Attributes by hand, in this order; namespace declarations included.
    x.writeAttribute("version", "1.1");
    x.writeAttribute("creator", QStringLiteral("Tessaroute 2 - ") + MakerWebSite);
    x.writeAttribute("xmlns", GpxNamespace);
    x.writeAttribute("xmlns:xsi", XsiNamespace);
    x.writeAttribute("xsi:schemaLocation", QString(GpxNamespace) + " " + GpxSchemaLocation);

    x.writeStartElement("metadata");
    x.writeStartElement("link");
    x.writeAttribute("href", MakerWebSite);
    x.writeTextElement("text", "Kelpforge");
    x.writeEndElement();
    // GPX times are UTC, so the clock is converted before it is marked "Z".
    x.writeTextElement("time", now.toUTC().toString("yyyy-MM-ddTHH:mm:ss") + "Z");
    x.writeEndElement();

    x.writeStartElement("rte");
    // The route is named after the passage's file name.
    x.writeTextElement("name", QString::fromStdString(ExportPassageName(passage)));
    x.writeTextElement("desc", PassageText(passage.Description));
    for (const PassagePoint& r : passage.Waypoints) {
        x.writeStartElement("rtept");
        x.writeAttribute("lat", Num(r.Lat));
        x.writeAttribute("lon", LongitudeText(r.Lon));
        // The waypoint number goes into name, which the import leaves out of the notes again
        // because it is numeric.
        x.writeTextElement("name", QString::number(r.WPNum));
        x.writeTextElement("desc", PassageText(r.Notes));
        x.writeEndElement();
    }
    // Closes rte, then gpx.
    x.writeEndElement();
    x.writeEndElement();
    return doc.Finish();
}

QByteArray KmlDocument(const PassageData& passage)
{
    DocumentWriter doc;
    QXmlStreamWriter& x = doc.xml();
    x.writeStartElement("kml");
    x.writeAttribute("xmlns", KmlNamespace);
    x.writeStartElement("Document");
    x.writeTextElement("name", QString::fromStdString(ExportPassageName(passage)));
    x.writeTextElement("description", PassageText(passage.Description));

    x.writeStartElement("Folder");
    x.writeAttribute("id", "Waypoints");
    x.writeTextElement("name", "Waypoints");
    x.writeTextElement("visibility", "1");
    for (const PassagePoint& r : passage.Waypoints) {
        x.writeStartElement("Placemark");
        x.writeTextElement("name", QString::number(r.WPNum));
        x.writeTextElement("description", PassageText(r.Notes));
        x.writeStartElement("Point");
        x.writeTextElement("altitudeMode", "clampToGround");
        // KML writes longitude first, then latitude and altitude.
        x.writeTextElement("coordinates", LongitudeText(r.Lon) + "," + Num(r.Lat) + ",0");
        x.writeEndElement();
        x.writeEndElement();
    }
    x.writeEndElement();

    x.writeStartElement("Folder");
    x.writeAttribute("id", "Tracks");
    x.writeTextElement("name", "Tracks");
    x.writeTextElement("visibility", "1");
    x.writeStartElement("Placemark");
    x.writeStartElement("LineString");
    // The KML schema's order: extrude, tessellate, altitudeMode, coordinates.
    x.writeTextElement("tessellate", "1");
    x.writeTextElement("altitudeMode", "clampToGround");
    QString track;
    // Every waypoint in order as space-separated lon,lat,alt tuples, with a trailing space.
    for (const PassagePoint& r : passage.Waypoints) track += LongitudeText(r.Lon) + "," + Num(r.Lat) + ",0 ";
    x.writeTextElement("coordinates", track);
    x.writeEndElement();
    x.writeEndElement();
    // Closes LineString, then the Placemark, then the Tracks folder.
    x.writeEndElement();

    // Closes Document, then kml.
    x.writeEndElement();
    x.writeEndElement();
    return doc.Finish();
}

std::string WriteGpxFile(const PassageData& passage, const std::string& fileName)
{
    // The values are checked before the document is built, so a refused passage writes no file.
    if (std::string err = CheckValues(passage); !err.empty()) return err;
    return SaveDocument(GpxDocument(passage, QDateTime::currentDateTime()), fileName);
}

std::string WriteKmlFile(const PassageData& passage, const std::string& fileName)
{
    if (std::string err = CheckValues(passage); !err.empty()) return err;
    return SaveDocument(KmlDocument(passage), fileName);
}

std::string ExportPassage(const PassageData& passage, const std::string& fileName,
                          ExportFormat format)
{
    // A name with the wrong extension gets the format's message, and nothing is written.
    if (!HasExportExtension(fileName, format)) return ExportExtensionMessage(format);
    return format == ExportFormat::Gpx ? WriteGpxFile(passage, fileName)
                                       : WriteKmlFile(passage, fileName);
}

}  // namespace tsr2
