// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "interchange/GpxKmlExport.h"
#include "tests/interchange/Fixtures.h"

#include <QFile>
#include <QLocale>
#include <QTimeZone>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <clocale>

using namespace tsr2;
using namespace tsr2::test;

namespace {

// A fixed clock makes the GPX <time> element, and so the whole document, the same on every run.
const QDateTime FixedNow(QDate(2024, 3, 1), QTime(14, 5, 9), Qt::UTC);

// GpxDocument takes the time to write into its metadata; KmlDocument takes none.
std::string Gpx(const PassageData& p) { return GpxDocument(p, FixedNow).toStdString(); }
std::string Kml(const PassageData& p) { return KmlDocument(p).toStdString(); }

// Texts of every element named `name`, read back with an XML parser.
std::vector<QString> ElementTexts(const std::string& doc, const QString& name)
{
    // readElementText reads up to the matching end tag and fails on a child element, so `name`
    // must only match leaf elements; the hasError check below reports that and any malformed XML.
    QXmlStreamReader r(QByteArray::fromStdString(doc));
    std::vector<QString> out;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == name) out.push_back(r.readElementText());
    }
    // A failure here is reported, but the list read so far is still returned to the caller.
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    return out;
}

}  // namespace

struct NumberCase {
    double value;
    const char* text;
};

class ExportNumberForm : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ExportNumberForm, AtMostThreeDecimalsWithPoint)
{
    // The cases below show the form: rounded to three decimals with halves away from zero,
    // trailing zeros and the point dropped, no "-0", no grouping and no exponent.
    EXPECT_EQ(FormatExportNumber(GetParam().value), GetParam().text);
}

// -179.99951 rounds to -180.000 and loses its zeros to give "-180"; 9.9995 likewise becomes "10";
// 1e20 is written in full digits.
INSTANTIATE_TEST_SUITE_P(Cases, ExportNumberForm, ::testing::Values(
    NumberCase{12.5, "12.5"},
    NumberCase{-61.0004, "-61"},
    NumberCase{10.12345, "10.123"},
    NumberCase{0.0, "0"},
    NumberCase{-0.0, "0"},
    NumberCase{-0.0004, "0"},              // rounds to zero: no "-0"
    NumberCase{0.0005, "0.001"},           // halves away from zero
    NumberCase{-0.0005, "-0.001"},
    NumberCase{1.0005, "1.001"},           // on the decimal the user typed, not the binary value
    NumberCase{9.9995, "10"},
    NumberCase{-179.99951, "-180"},
    NumberCase{45.25, "45.25"},
    NumberCase{123456.5, "123456.5"},      // no thousands separator
    NumberCase{1e-9, "0"},
    NumberCase{1e20, "100000000000000000000"},
    NumberCase{90.0, "90"}));

// Both the C library locale and Qt's default locale are set to German, to show that the export
// writes a point regardless of either.
TEST(ExportNumberForm, CommaDecimalLocaleStillWritesPoint)
{
    // The system locale may not exist here; Qt's default locale needs none.
    const char* old = std::setlocale(LC_ALL, nullptr);
    // The name returned by setlocale is copied at once because later setlocale calls may overwrite
    // the buffer it points into.
    const std::string saved = old ? old : "C";
    // Either spelling may be missing; if both are, only Qt's locale is German and the message at
    // the end says so.
    const bool haveSystemLocale = std::setlocale(LC_ALL, "de_DE.UTF-8") || std::setlocale(LC_ALL, "de_DE");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Confirms that the Qt locale took effect, so the checks below really run under a comma
    // decimal separator.
    ASSERT_EQ(QLocale().decimalPoint(), ",");

    EXPECT_EQ(FormatExportNumber(12.5), "12.5");
    const std::string gpx = Gpx(PassageWithNoon());
    const std::string kml = Kml(PassageWithNoon());
    EXPECT_NE(gpx.find("lat=\"12.5\" lon=\"-61\""), std::string::npos);
    EXPECT_NE(kml.find("<coordinates>-61.752,12.048,0</coordinates>"), std::string::npos);
    // A comma form anywhere in the document would mean the locale leaked into the output.
    EXPECT_EQ(gpx.find("12,5"), std::string::npos);

    // Restores both locales so later tests in the same process see the usual formatting.
    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_ALL, saved.c_str());
    if (!haveSystemLocale) std::cout << "(no de_DE system locale; checked under Qt's German locale)\n";
}

// Exact expected GPX: tab indentation, the route named after the passage file without its folder,
// and one rtept per waypoint in passage order, each named by its waypoint number, the noon
// position (-99) included with an empty desc.
TEST(GpxExport, DocumentLayout)
{
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<gpx version=\"1.1\" creator=\"Tessaroute 2 - https://www.kelpforge.com\" "
        "xmlns=\"http://www.topografix.com/GPX/1/1\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 http://www.topografix.com/GPX/1/1/gpx.xsd\">\n"
        "\t<metadata>\n"
        "\t\t<link href=\"https://www.kelpforge.com\">\n"
        "\t\t\t<text>Kelpforge</text>\n"
        "\t\t</link>\n"
        "\t\t<time>2024-03-01T14:05:09Z</time>\n"
        "\t</metadata>\n"
        "\t<rte>\n"
        "\t\t<name>GRENADA.TR2</name>\n"
        "\t\t<desc>Bequia to Grenada</desc>\n"
        "\t\t<rtept lat=\"12.5\" lon=\"-61\">\n"
        "\t\t\t<name>1</name>\n"
        "\t\t\t<desc>Admiralty Bay</desc>\n"
        "\t\t</rtept>\n"
        "\t\t<rtept lat=\"12.25\" lon=\"-61.5\">\n"
        "\t\t\t<name>-99</name>\n"
        "\t\t\t<desc></desc>\n"
        "\t\t</rtept>\n"
        "\t\t<rtept lat=\"12.048\" lon=\"-61.752\">\n"
        "\t\t\t<name>2</name>\n"
        "\t\t\t<desc>St. George's</desc>\n"
        "\t\t</rtept>\n"
        "\t</rte>\n"
        "</gpx>\n";
    EXPECT_EQ(Gpx(PassageWithNoon()), expected);
}

// The clock may carry any offset; only its UTC form is written.
TEST(GpxExport, MetadataTimeIsUtc)
{
    // 14:05 at UTC+2 is 12:05 UTC.
    const QDateTime local(QDate(2024, 3, 1), QTime(14, 5, 9), QTimeZone(2 * 3600));
    const std::string gpx = GpxDocument(PassageWithNoon(), local).toStdString();
    EXPECT_NE(gpx.find("<time>2024-03-01T12:05:09Z</time>"), std::string::npos);
}

// Exact expected KML: a Waypoints folder with one Placemark per point, coordinates written
// lon,lat,0; then a Tracks folder with a single LineString through every point, each vertex
// followed by a space.
TEST(KmlExport, DocumentLayout)
{
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n"
        "\t<Document>\n"
        "\t\t<name>GRENADA.TR2</name>\n"
        "\t\t<description>Bequia to Grenada</description>\n"
        "\t\t<Folder id=\"Waypoints\">\n"
        "\t\t\t<name>Waypoints</name>\n"
        "\t\t\t<visibility>1</visibility>\n"
        "\t\t\t<Placemark>\n"
        "\t\t\t\t<name>1</name>\n"
        "\t\t\t\t<description>Admiralty Bay</description>\n"
        "\t\t\t\t<Point>\n"
        "\t\t\t\t\t<altitudeMode>clampToGround</altitudeMode>\n"
        "\t\t\t\t\t<coordinates>-61,12.5,0</coordinates>\n"
        "\t\t\t\t</Point>\n"
        "\t\t\t</Placemark>\n"
        "\t\t\t<Placemark>\n"
        "\t\t\t\t<name>-99</name>\n"
        "\t\t\t\t<description></description>\n"
        "\t\t\t\t<Point>\n"
        "\t\t\t\t\t<altitudeMode>clampToGround</altitudeMode>\n"
        "\t\t\t\t\t<coordinates>-61.5,12.25,0</coordinates>\n"
        "\t\t\t\t</Point>\n"
        "\t\t\t</Placemark>\n"
        "\t\t\t<Placemark>\n"
        "\t\t\t\t<name>2</name>\n"
        "\t\t\t\t<description>St. George's</description>\n"
        "\t\t\t\t<Point>\n"
        "\t\t\t\t\t<altitudeMode>clampToGround</altitudeMode>\n"
        "\t\t\t\t\t<coordinates>-61.752,12.048,0</coordinates>\n"
        "\t\t\t\t</Point>\n"
        "\t\t\t</Placemark>\n"
        "\t\t</Folder>\n"
        "\t\t<Folder id=\"Tracks\">\n"
        "\t\t\t<name>Tracks</name>\n"
        "\t\t\t<visibility>1</visibility>\n"
        "\t\t\t<Placemark>\n"
        "\t\t\t\t<LineString>\n"
        "\t\t\t\t\t<tessellate>1</tessellate>\n"
        "\t\t\t\t\t<altitudeMode>clampToGround</altitudeMode>\n"
        "\t\t\t\t\t<coordinates>-61,12.5,0 -61.5,12.25,0 -61.752,12.048,0 </coordinates>\n"
        "\t\t\t\t</LineString>\n"
        "\t\t\t</Placemark>\n"
        "\t\t</Folder>\n"
        "\t</Document>\n"
        "</kml>\n";
    EXPECT_EQ(Kml(PassageWithNoon()), expected);
}

// Notes and description go through the same conversion: Windows-1252 bytes become Unicode, the
// characters that need it are escaped (the XML parser reading them back proves it), the control
// byte is dropped and surrounding whitespace is trimmed.
TEST(Export, NotesAreEscapedConvertedFromWindows1252AndTrimmed)
{
    // 0x80 euro sign, 0x93/0x94 curly quotes, 0xE9 e-acute, 0x01 has no XML form.
    const std::string notes = " \t<Anchor> & \"fuel\" \x80" "5 \x93quai\x94 caf\xE9\x01 \r\n";
    const std::string description = "Route \xE0 l'\xEEle & <back>  ";
    auto p = MakePassage("/tmp/R.TR2", description, {Point(1, 2, 1, notes)});
    const QString wantNotes = QString::fromUtf8("<Anchor> & \"fuel\" \u20AC5 \u201Cquai\u201D caf\u00E9");
    const QString wantDesc = QString::fromUtf8("Route \u00E0 l'\u00EEle & <back>");

    const std::string gpx = Gpx(p);
    // The route's description comes first, then one desc per point in order.
    EXPECT_EQ(ElementTexts(gpx, "desc"), (std::vector<QString>{wantDesc, wantNotes}));
    const std::string kml = Kml(p);
    EXPECT_EQ(ElementTexts(kml, "description"), (std::vector<QString>{wantDesc, wantNotes}));
}

TEST(Export, NoonPositionIsARoutePointAndATrackVertex)
{
    const std::string gpx = Gpx(PassageWithNoon());
    // The noon point's name -99 sits between points 1 and 2, so it is exported as an ordinary
    // route point.
    EXPECT_EQ(ElementTexts(gpx, "name"),
              (std::vector<QString>{"GRENADA.TR2", "1", "-99", "2"}));
    const std::string kml = Kml(PassageWithNoon());
    const auto coords = ElementTexts(kml, "coordinates");
    // Three placemark coordinates come first, so index 3 is the track's coordinate list.
    ASSERT_EQ(coords.size(), 4u);
    // The track has three vertices, the noon position among them, and keeps the trailing space
    // after the last one.
    EXPECT_EQ(coords[3].split(' ', Qt::SkipEmptyParts).size(), 3);
    EXPECT_TRUE(coords[3].endsWith(' '));
}

TEST(Export, UnsavedPassageHasEmptyName)
{
    auto p = MakePassage("", "", {Point(1, 2, 1)});
    EXPECT_EQ(ExportPassageName(p), "");
    EXPECT_EQ(ElementTexts(Gpx(p), "name").front(), "");
    // A backslash path is still cut to its last component, so a name saved under Windows gives the
    // same result here.
    EXPECT_EQ(ExportPassageName(MakePassage("C:\\Routes\\A.TR2", "", {})), "A.TR2");
}

struct FileNameCase {
    const char* passageFile;
    ExportFormat format;
    const char* proposed;
};

class ProposedName : public ::testing::TestWithParam<FileNameCase> {};

// Only a .TR2 extension, in any case, is replaced by the format's lower-case extension; any other
// extension, none, or an empty name pass through unchanged, and the folder is always dropped.
TEST_P(ProposedName, ChangesOnlyTR2Extensions)
{
    EXPECT_EQ(ProposedExportFileName(GetParam().passageFile, GetParam().format), GetParam().proposed);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProposedName, ::testing::Values(
    FileNameCase{"/home/s/My Passages/ATLANTIC.TR2", ExportFormat::Gpx, "ATLANTIC.gpx"},
    FileNameCase{"/home/s/atlantic.tr2", ExportFormat::Kml, "atlantic.kml"},
    FileNameCase{"C:\\Routes\\OLD.PSG", ExportFormat::Gpx, "OLD.PSG"},
    FileNameCase{"/home/s/noext", ExportFormat::Kml, "noext"},
    FileNameCase{"", ExportFormat::Gpx, ""}));

// Only the final extension counts and case is ignored; a bare "gpx" with no dot has no extension.
TEST(Export, ExtensionCheckIgnoresCase)
{
    EXPECT_TRUE(HasExportExtension("/x/route.gpx", ExportFormat::Gpx));
    EXPECT_TRUE(HasExportExtension("/x/ROUTE.Gpx", ExportFormat::Gpx));
    EXPECT_FALSE(HasExportExtension("/x/route.kml", ExportFormat::Gpx));
    EXPECT_FALSE(HasExportExtension("/x/route.gpx.bak", ExportFormat::Gpx));
    EXPECT_FALSE(HasExportExtension("gpx", ExportFormat::Gpx));
    EXPECT_TRUE(HasExportExtension("R.KML", ExportFormat::Kml));
}

// ExportPassage returns an empty string on success and a message otherwise; each refusal must
// leave the earlier file as it was and create nothing.
TEST(ExportFile, WritesReplacesAndRefusesWithoutTouchingThePreviousFile)
{
    QTemporaryDir dir;
    const std::string gpx = WriteBytes(dir, "out.gpx", "previous");
    const std::string kml = WriteBytes(dir, "out.kml", "previous");
    const auto p = PassageWithNoon();

    // Wrong extension: nothing is written.
    EXPECT_EQ(ExportPassage(p, gpx + ".txt", ExportFormat::Gpx), GpxExtensionMessage);
    EXPECT_EQ(ExportPassage(p, gpx, ExportFormat::Kml), KmlExtensionMessage);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(gpx + ".txt")));
    EXPECT_EQ(ReadBytes(gpx), "previous");

    // A position no reader passes on: refused naming the record and the range, the old file stays.
    auto broken = p;
    // The message counts records from 1, so Waypoints[1] is "record 2", and it quotes the bad
    // value as written.
    broken.Waypoints[1].Lat = std::nan("");
    EXPECT_NE(ExportPassage(broken, gpx, ExportFormat::Gpx)
                  .find("(record 2): Latitude must be between -90 and 90 degrees (got nan)"),
              std::string::npos);
    broken.Waypoints[1].Lat = 91;
    // The same range check guards KML, and an out-of-range number is quoted as given.
    EXPECT_NE(ExportPassage(broken, kml, ExportFormat::Kml).find("(got 91)"), std::string::npos);
    EXPECT_EQ(ReadBytes(kml), "previous");
    EXPECT_EQ(ReadBytes(gpx), "previous");

    // An unwritable place: the error names the file.
    const std::string nowhere = QDir(dir.path()).filePath("no/such/folder/x.kml").toStdString();
    // The parent folders do not exist, so the file cannot be opened; the error contains the full
    // path.
    EXPECT_NE(ExportPassage(p, nowhere, ExportFormat::Kml).find(nowhere), std::string::npos);

    // Both existing files are now replaced with fresh documents.
    EXPECT_EQ(ExportPassage(p, gpx, ExportFormat::Gpx), "");
    EXPECT_EQ(ExportPassage(p, kml, ExportFormat::Kml), "");
    EXPECT_EQ(ReadBytes(kml), Kml(p));
    // ExportPassage takes no clock, so only the leading bytes, which hold the XML declaration and
    // the start of the gpx tag and come before the time, can be compared with the fixed-clock
    // document.
    EXPECT_EQ(ReadBytes(gpx).substr(0, 60), Gpx(p).substr(0, 60));
    // Only the two documents remain: no temporary files left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}
