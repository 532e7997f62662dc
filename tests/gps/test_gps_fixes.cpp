// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What the GPS receiver makes of what receivers send: one fix per receiver cycle from
// that cycle's sentences only, nothing from void or damaged data, the right date
// across midnight and the turn of a century, the same fixes whether the sentences come
// one by one or many cycles at once; and the same from gpsd.
//
// The recorded logs in data/ (written by data/make_receiver_logs.py in the manner of
// four kinds of receivers) come with the fixes each one holds, one line per cycle.
#include "gps/GpsReceiver.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>

using namespace tsr2;

namespace {

// Directory of the recorded logs and their expected-fix lists, fixed when the test is built; each
// log is read as `<name>.nmea` and `<name>.fixes` beside it.
const QString kData = QStringLiteral(TSR2_GPS_DATA_DIR);

// Wraps a sentence body as a receiver sends it: '$', the body, '*', then the XOR of every body
// byte as two upper-case hex digits, then CR LF. For example, a body of "A" (0x41) gives
// "$A*41\r\n", and a sum of 0x0A is padded to "0A".
QByteArray Sentence(const QByteArray& body)
{
    unsigned char sum = 0;
    for (char c : body) sum ^= static_cast<unsigned char>(c);
    return '$' + body + '*' + QByteArray::number(sum, 16).toUpper().rightJustified(2, '0') + "\r\n";
}

// Joins the framed sentences in the order given, with no separator beyond each one's own CR LF.
QByteArray Sentences(const QList<QByteArray>& bodies)
{
    QByteArray out;
    for (const QByteArray& b : bodies) out += Sentence(b);
    return out;
}

// A missing data file stops the whole test run through qFatal instead of failing one row.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) qFatal("cannot read %s", qPrintable(path));
    return f.readAll();
}

// True when the program is found on the search path; tests that need it skip themselves otherwise.
bool Have(const char* program) { return !QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty(); }

// "2024-12-31T23:59:53.000 43.29 5.36 5.2 148" ("-" for no date, speed or course) against a fix.
QString Mismatch(const QString& expected, const GpsFix& f)
{
    // An expectation has exactly five space-separated fields; any other count is reported as a bad
    // expectation and not as a mismatch.
    const QStringList e = expected.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Built only when something differs, so the message shows the fix in the same five-field form
    // as the expectation.
    auto text = [&] {
        return QStringLiteral("expected \"%1\", got \"%2 %3 %4 %5 %6\"")
            .arg(expected, f.utc.isValid() ? f.utc.toString(Qt::ISODateWithMs) : QStringLiteral("-"))
            .arg(f.lat, 0, 'f', 9)
            .arg(f.lon, 0, 'f', 9)
            .arg(f.speedKnots)
            .arg(f.course);
    };
    if (e.size() != 5) return QStringLiteral("bad expectation \"%1\"").arg(expected);
    QString time = e[0];
    // A trailing 'Z' is optional in the expectation; it is dropped and added back so that both
    // forms parse as UTC.
    if (time.endsWith(QLatin1Char('Z'))) time.chop(1);
    // "-" in the time field means the fix must carry no date at all, so an invalid `utc` is
    // required, not ignored.
    const bool dated = time != QLatin1String("-");
    const QDateTime want = dated ? QDateTime::fromString(time + QLatin1Char('Z'), Qt::ISODateWithMs) : QDateTime();
    if (dated && !want.isValid()) return QStringLiteral("bad time in \"%1\"").arg(expected);
    // Validity must agree first, so a dated fix against an undated expectation fails even before
    // any times are compared.
    if (want.isValid() != f.utc.isValid() || (want.isValid() && want != f.utc)) return text();
    // Positions: the text of the log read back, to far below a metre.
    if (std::fabs(e[1].toDouble() - f.lat) > 1e-7 || std::fabs(e[2].toDouble() - f.lon) > 1e-7) return text();
    // "-" requires the value to be NaN. A number requires closeness, and a NaN received against a
    // number fails because the comparison with NaN is false.
    auto value = [&](const QString& want, double got, double tolerance) {
        if (want == QLatin1String("-")) return std::isnan(got);
        return std::fabs(want.toDouble() - got) <= tolerance;
    };
    if (!value(e[3], f.speedKnots, 1e-6) || !value(e[4], f.course, 1e-6)) return text();
    // An empty string means the fix matches on all five fields.
    return {};
}

// Each fix against its line; empty when all match and none is missing or extra.
QString Compare(const QStringList& expected, const QList<GpsFix>& fixes)
{
    // Runs to the longer of the two lists so that missing and extra fixes are both caught; only
    // the first difference is returned.
    for (qsizetype i = 0; i < std::max(expected.size(), fixes.size()); ++i) {
        // Fewer fixes than lines: names the first line with no fix.
        if (i >= fixes.size()) return QStringLiteral("fix %1 missing: \"%2\"").arg(i).arg(expected[i]);
        // More fixes than lines: shows the first extra fix's time and position.
        if (i >= expected.size())
            return QStringLiteral("fix %1 extra: %2 %3 %4").arg(i).arg(fixes[i].utc.toString(Qt::ISODateWithMs)).arg(fixes[i].lat).arg(fixes[i].lon);
        const QString why = Mismatch(expected[i], fixes[i]);
        if (!why.isEmpty()) return QStringLiteral("fix %1: %2").arg(i).arg(why);
    }
    return {};
}

// The order matters: failure messages print `int(how)`, and recordedLogs pairs `ways[i]` with
// receiver i.
enum class Delivery { Whole, Lines, Pieces, Bytes };

// Hands `bytes` to the receiver as a source would: all at once, line by line, in
// pieces that cut sentences anywhere, or byte by byte, letting events run in between.
void Deliver(GpsReceiver& r, const QByteArray& bytes, Delivery how)
{
    // Every case hands over the same bytes, so a receiver that depends on how its input was cut
    // gives different fixes per case.
    switch (how) {
    case Delivery::Whole:
        r.FeedBytes(bytes);
        break;
    case Delivery::Lines:
        // split drops the '\n', so it is added back. A stream ending in '\n' leaves an empty last
        // piece, which feeds a lone '\n'.
        for (const QByteArray& line : bytes.split('\n')) {
            r.FeedBytes(line + '\n');
            QCoreApplication::processEvents();
        }
        break;
    case Delivery::Pieces: {
        // A fixed seed keeps the cut points the same on every run, so a failure can be repeated.
        // bounded(1, 97) gives pieces of 1 to 96 bytes.
        QRandomGenerator random(29);
        for (qsizetype i = 0; i < bytes.size();) {
            const qsizetype n = random.bounded(1, 97);
            // mid clamps at the end, so the last piece may be shorter than n, and i passing the
            // size ends the loop.
            r.FeedBytes(bytes.mid(i, n));
            QCoreApplication::processEvents();
            i += n;
        }
        break;
    }
    case Delivery::Bytes:
        // Byte by byte with no event processing in between, so a receiver has to keep partial
        // sentences across calls without help from the event loop.
        for (char c : bytes) r.FeedBytes(QByteArray(1, c));
        break;
    }
    // One last pass lets any queued signal or deferred work from the final bytes run before the
    // caller looks at the results.
    QCoreApplication::processEvents();
}

// A stand-in for a gpsd daemon on a local port: answers a client's watch request with
// the reports it is given, one JSON object per line.
class ScriptedGpsd : public QObject {
public:
    // Listens on the loopback address at a port the system picks, which Port() reports. Each
    // client gets a VERSION object on connecting and the scripted reports once a read contains
    // "WATCH".
    explicit ScriptedGpsd(QList<QByteArray> reports) : reports_(std::move(reports))
    {
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* client = server_.nextPendingConnection();
            // Sent at once on connection, before the client asks for anything, so the client must
            // accept a greeting before its watch request is answered.
            client->write(R"({"class":"VERSION","release":"3.22","rev":"3.22","proto_major":3,"proto_minor":14})"
                          "\n");
            connect(client, &QTcpSocket::readyRead, client, [this, client] {
                // Any read that lacks "WATCH" is ignored; each read that contains it sends the
                // whole list of reports again.
                if (!client->readAll().contains("WATCH")) return;
                for (const QByteArray& r : reports_) client->write(r + '\n');
                client->flush();
            });
        });
    }
    // Valid only after the listen call in the constructor has succeeded.
    quint16 Port() const { return server_.serverPort(); }

private:
    QTcpServer server_;
    // Sent in list order, each followed by '\n', to every client that asks.
    QList<QByteArray> reports_;
};

}  // namespace

// Runs its tests against GpsReceiver fed directly, through a pseudo-terminal pair made by socat,
// through a scripted gpsd on a local socket and through gpsd run by gpsfake. `dir_` holds the
// pseudo-terminal links so that they vanish with the test object.
class GpsFixesTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    // Streams of sentences and the fixes they hold. A void sentence at 12:34:56.789
    // ends each stream so that its last cycle is complete.
    void sentenceStreams_data()
    {
        // Each row is a list of sentence bodies, framed and checksummed only in the test, and the
        // five-field lines of the fixes expected from them.
        QTest::addColumn<QList<QByteArray>>("stream");
        QTest::addColumn<QStringList>("fixes");
        // Two consecutive seconds. 5021.0000,N is 50 + 21/60 = 50.35 degrees and 00409.0000,W is
        // -(4 + 9/60) = -4.15; 5020.9987 gives 50 + 20.9987/60 = 50.349978333. The RMC date 150626
        // is read as day, month, two-digit year, giving 2026-06-15.
        const QByteArray gga1 = "GPGGA,103000.00,5021.0000,N,00409.0000,W,1,08,0.9,12.0,M,52.0,M,,";
        const QByteArray gga2 = "GPGGA,103001.00,5020.9987,N,00409.0020,W,1,08,0.9,12.0,M,52.0,M,,";
        const QByteArray rmc1 = "GPRMC,103000.00,A,5021.0000,N,00409.0000,W,6.5,225.0,150626,1.5,W,A";
        const QByteArray rmc2 = "GPRMC,103001.00,A,5020.9987,N,00409.0020,W,7.1,231.5,150626,1.5,W,A";
        const QString fix1 = QStringLiteral("2026-06-15T10:30:00.000 50.35 -4.15 6.5 225");
        const QString fix2 = QStringLiteral("2026-06-15T10:30:01.000 50.349978333 -4.150033333 7.1 231.5");
        // The stream is taken by value, so appending the closing sentence changes only this row's
        // copy.
        auto row = [](const char* name, QList<QByteArray> stream, QStringList fixes) {
            // The closing sentence has quality 0 and no position, so it cannot add a fix of its
            // own.
            stream.push_back("GPGGA,123456.789,,,,,0,00,,,M,,M,,");
            QTest::newRow(name) << stream << fixes;
        };
        row("RMC then GGA", {rmc1, gga1, rmc2, gga2}, {fix1, fix2});
        // With the GGA first, the expected fixes still carry the speed and course from the RMC of
        // the same second.
        row("GGA before RMC: speed and course of the same second", {gga1, rmc1, gga2, rmc2}, {fix1, fix2});
        // An RMC with status V yields nothing, even with a latitude field of 9000.0000 and a date.
        row("RMC status V is no fix, whatever its fields say",
            {"GPRMC,000015.800,V,9000.0000,N,00000.0000,E,0.00,0.00,060180,,,N"}, {});
        row("GGA quality 0 is no fix", {"GPGGA,103000.00,5021.0000,N,00409.0000,W,0,03,4.2,12.0,M,52.0,M,,"}, {});
        // Qualities 6, 7 and 8 each come with a position and still yield no fix.
        row("GGA dead reckoning, manual and simulated are no fix",
            {"GPGGA,103000.00,5021.0000,N,00409.0000,W,6,00,,,M,,M,,",
             "GPGGA,103001.00,5021.0000,N,00409.0000,W,7,00,,,M,,M,,",
             "GPGGA,103002.00,5021.0000,N,00409.0000,W,8,00,,,M,,M,,"},
            {});
        row("RMC mode N is no fix", {"GPRMC,103000.00,A,5021.0000,N,00409.0000,W,6.5,225.0,150626,,,N"}, {});
        row("GLL status V is no fix", {"GPGLL,5021.0000,N,00409.0000,W,103000.00,V,N"}, {});
        // Both sentences carry 103000.00; the void GGA keeps the valid RMC of that second from
        // giving a fix.
        row("a void GGA voids its second's RMC", {"GPGGA,103000.00,5021.0000,N,00409.0000,W,0,03,4.2,12.0,M,52.0,M,,", rmc1}, {});
        // Second 10:30:01 is void in both sentences. 10:30:02 has only a GGA, so its fix has no
        // speed or course, yet it is dated 2026-06-15 from the RMC date seen earlier.
        row("a void second between fixes passes on nothing",
            {rmc1, gga1, "GPRMC,103001.00,V,5021.0000,N,00409.0000,W,6.5,225.0,150626,,,N",
             "GPGGA,103001.00,5021.0000,N,00409.0000,W,0,03,4.2,12.0,M,52.0,M,,",
             "GPGGA,103002.00,5020.9974,N,00409.0040,W,1,08,0.9,12.0,M,52.0,M,,"},
            {fix1, QStringLiteral("2026-06-15T10:30:02.000 50.349956667 -4.150066667 - -")});
        row("an empty speed or course field gives none",
            {rmc1, "GPRMC,103001.00,A,5020.9987,N,00409.0020,W,,231.5,150626,1.5,W,A",
             "GPRMC,103002.00,A,5020.9974,N,00409.0040,W,7.2,,150626,1.5,W,A"},
            {fix1, QStringLiteral("2026-06-15T10:30:01.000 50.349978333 -4.150033333 - 231.5"),
             QStringLiteral("2026-06-15T10:30:02.000 50.349956667 -4.150066667 7.2 -")});
        // Speeds of 1e30, -3.5, 1e24, inf and NaN are dropped, as are courses of 1e308, -10, 360.5
        // and NaN, while the position stays. A course of exactly 360.0 is kept and read as 0.
        row("speeds and courses out of range are left out",
            {"GPRMC,103000.00,A,5021.0000,N,00409.0000,W,1e30,1e308,150626,,,A",
             "GPRMC,103001.00,A,5021.0000,N,00409.0000,W,-3.5,-10.0,150626,,,A",
             "GPRMC,103002.00,A,5021.0000,N,00409.0000,W,1000000000000000000000000.0,360.5,150626,,,A",
             "GPRMC,103003.00,A,5021.0000,N,00409.0000,W,inf,nan,150626,,,A",
             "GPRMC,103004.00,A,5021.0000,N,00409.0000,W,12.25,360.0,150626,,,A"},
            {QStringLiteral("2026-06-15T10:30:00.000 50.35 -4.15 - -"), QStringLiteral("2026-06-15T10:30:01.000 50.35 -4.15 - -"),
             QStringLiteral("2026-06-15T10:30:02.000 50.35 -4.15 - -"), QStringLiteral("2026-06-15T10:30:03.000 50.35 -4.15 - -"),
             QStringLiteral("2026-06-15T10:30:04.000 50.35 -4.15 12.25 0")});
        // 9100 gives 91 degrees; 60 minutes is out of range; the hemisphere is missing; 18100
        // gives 181 degrees; the latitude is negative; the hemisphere is "X"; 9000.0001 is just
        // over 90. None of these seconds yields a fix.
        row("positions out of range are no fix",
            {"GPRMC,103000.00,A,9100.0000,N,00409.0000,W,6.5,225.0,150626,,,A",
             "GPRMC,103001.00,A,5060.0000,N,00409.0000,W,6.5,225.0,150626,,,A",
             "GPRMC,103002.00,A,5021.0000,,00409.0000,W,6.5,225.0,150626,,,A",
             "GPRMC,103003.00,A,5021.0000,N,18100.0000,W,6.5,225.0,150626,,,A",
             "GPRMC,103004.00,A,-5021.0000,N,00409.0000,W,6.5,225.0,150626,,,A",
             "GPRMC,103005.00,A,5021.0000,X,00409.0000,W,6.5,225.0,150626,,,A",
             "GPGGA,103006.00,9000.0001,N,00409.0000,W,1,08,0.9,12.0,M,52.0,M,,"},
            {});
        // Two-digit years 80 to 99 become 1980 to 1999, and 00 to 79 become 2000 to 2079: 060180
        // gives 1980-01-06 and 311279 gives 2079-12-31.
        row("two-digit years are 1980 to 2079",
            {"GPRMC,000000.00,A,0100.0000,S,00100.0000,E,1.0,10.0,060180,,,A",
             "GPRMC,000001.00,A,0100.0000,S,00100.0000,E,1.0,10.0,311299,,,A",
             "GPRMC,000002.00,A,0100.0000,S,00100.0000,E,1.0,10.0,010100,,,A",
             "GPRMC,000003.00,A,0100.0000,S,00100.0000,E,1.0,10.0,311279,,,A"},
            {QStringLiteral("1980-01-06T00:00:00.000 -1 1 1 10"), QStringLiteral("1999-12-31T00:00:01.000 -1 1 1 10"),
             QStringLiteral("2000-01-01T00:00:02.000 -1 1 1 10"), QStringLiteral("2079-12-31T00:00:03.000 -1 1 1 10")});
        // After an RMC dated 1999-12-31 at 23:59:59, a GGA at 00:00:00 rolls over to 2000-01-01.
        // The next RMC's date, 2026-06-15, then replaces the carried date for the seconds after
        // it.
        row("a date follows the sentences, not the first one seen",
            {"GPRMC,235959.00,A,0100.0000,N,00100.0000,W,1.0,10.0,311299,,,A",
             "GPGGA,000000.00,0100.0000,N,00100.0000,W,1,08,0.9,12.0,M,52.0,M,,",
             "GPGGA,000001.00,0100.0000,N,00100.0000,W,1,08,0.9,12.0,M,52.0,M,,",
             "GPRMC,000002.00,A,0100.0000,N,00100.0000,W,1.0,10.0,150626,,,A",
             "GPGGA,000003.00,0100.0000,N,00100.0000,W,1,08,0.9,12.0,M,52.0,M,,"},
            {QStringLiteral("1999-12-31T23:59:59.000 1 -1 1 10"), QStringLiteral("2000-01-01T00:00:00.000 1 -1 - -"),
             QStringLiteral("2000-01-01T00:00:01.000 1 -1 - -"), QStringLiteral("2026-06-15T00:00:02.000 1 -1 1 10"),
             QStringLiteral("2026-06-15T00:00:03.000 1 -1 - -")});
        // 310226 would be 31 February 2026; the fix keeps its position, speed and course but
        // carries no date.
        row("an impossible date is no date",
            {"GPRMC,103000.00,A,5021.0000,N,00409.0000,W,6.5,225.0,310226,,,A"},
            {QStringLiteral("- 50.35 -4.15 6.5 225")});
        // The first VTG gives 225 degrees and 6.5 knots. The second has only km/h, so 13.15 /
        // 1.852 = 7.100432 knots and no course. The third, with mode N, adds nothing, so its GGA
        // second has neither. VTG carries no date, so all three fixes are undated.
        row("VTG gives speed and course to a GGA second",
            {gga1, "GPVTG,225.0,T,226.5,M,6.5,N,12.0,K,A", gga2, "GPVTG,,T,,M,,N,13.15,K,A", 
             "GPGGA,103002.00,5020.9974,N,00409.0040,W,1,08,0.9,12.0,M,52.0,M,,", "GPVTG,230.0,,,,7.0,N,13.0,K,N"},
            {QStringLiteral("- 50.35 -4.15 6.5 225"), QStringLiteral("- 50.349978333 -4.150033333 7.100432 -"),
             QStringLiteral("- 50.349956667 -4.150066667 - -")});
        // The ZDA comes after the 10:30:01 cycle was already given out, so that fix stays undated,
        // and the 10:30:02 fix carries its date.
        row("a ZDA after its cycle was complete dates the next cycles",
            {gga1, "GPVTG,225.0,T,,M,6.5,N,12.0,K,A", gga2, "GPVTG,231.5,T,,M,7.1,N,13.1,K,A", "GPZDA,103001.00,15,06,2026,00,00",
             "GPGGA,103002.00,5020.9974,N,00409.0040,W,1,08,0.9,12.0,M,52.0,M,,", "GPVTG,235.0,T,,M,7.2,N,13.3,K,A"},
            {QStringLiteral("- 50.35 -4.15 6.5 225"), QStringLiteral("- 50.349978333 -4.150033333 7.1 231.5"),
             QStringLiteral("2026-06-15T10:30:02.000 50.349956667 -4.150066667 7.2 235")});
        // Both ZDAs arrive in void cycles, so the later good GGA is still undated.
        row("the clock of a void cycle dates nothing",
            {"GPGGA,000012.80,,,,,0,00,,,M,,M,,", "GPGGA,000013.80,,,,,0,00,,,M,,M,,", "GPZDA,000013.80,06,01,1980,00,00",
             "GPGGA,000014.80,,,,,0,00,,,M,,M,,", "GPZDA,000014.80,06,01,1980,00,00", gga1},
            {QStringLiteral("- 50.35 -4.15 - -")});
        // Here the ZDA shares gga1's second, so it dates that fix; section keeps only the time and
        // position fields of fix1, and GGA gives no speed or course.
        row("ZDA dates a GGA second", {gga1, "GPZDA,103000.00,15,06,2026,00,00"}, {fix1.section(' ', 0, 2) + " - -"});
        // Times 0.2 s apart form separate cycles, and the milliseconds reach the fix: 103000.20
        // gives 10:30:00.200.
        row("five cycles a second",
            {"GPRMC,103000.00,A,5021.0000,N,00409.0000,W,6.5,225.0,150626,,,A",
             "GPRMC,103000.20,A,5020.9997,N,00409.0004,W,6.6,225.5,150626,,,A",
             "GPRMC,103000.40,A,5020.9995,N,00409.0008,W,6.7,226.0,150626,,,A"},
            {fix1, QStringLiteral("2026-06-15T10:30:00.200 50.349995 -4.150006667 6.6 225.5"),
             QStringLiteral("2026-06-15T10:30:00.400 50.349991667 -4.150013333 6.7 226")});
        // An hour of 24 in 246000.00 and a time field of only "1030" both give no fix.
        row("a time out of range places nothing",
            {"GPRMC,246000.00,A,5021.0000,N,00409.0000,W,6.5,225.0,150626,,,A",
             "GPGGA,1030,5021.0000,N,00409.0000,W,1,08,0.9,12.0,M,52.0,M,,"},
            {});
    }
    void sentenceStreams()
    {
        QFETCH(QList<QByteArray>, stream);
        QFETCH(QStringList, fixes);
        // Pieces is left out here; the streams are short, and the recorded logs cover random cuts.
        // Each delivery gets a fresh receiver so that no state carries over between them.
        for (Delivery how : {Delivery::Whole, Delivery::Lines, Delivery::Bytes}) {
            GpsReceiver r;
            QList<GpsFix> got;
            connect(&r, &GpsReceiver::positionReceived, this, [&](const GpsFix& f) { got << f; });
            Deliver(r, Sentences(stream), how);
            // Gives the receiver time to emit anything it holds back, so that late extra fixes
            // fail the comparison as well.
            QTest::qWait(20);
            const QString why = Compare(fixes, got);
            QVERIFY2(why.isEmpty(), qPrintable(QStringLiteral("delivery %1: %2").arg(int(how)).arg(why)));
        }
    }

    // The sky view gets only satellites it can place: a damaged elevation or azimuth
    // leaves the satellite out, a damaged signal strength reads as none.
    void satellitesAreRangeChecked()
    {
        GpsReceiver r;
        QList<GpsSatellite> sats;
        connect(&r, &GpsReceiver::satellitesReceived, this, [&](const QList<GpsSatellite>& s) { sats = s; });
        // In the GSV, satellite 05 has elevation 95 and 12 has azimuth 400, so both are dropped.
        // Satellite 15 has signal strength 120, which is read as 0. Only 02 is left untouched.
        r.FeedBytes(Sentences({"GPGSA,A,3,02,05,12,15,,,,,,,,,1.6,0.9,1.3",
                               "GPGSV,1,1,04,02,45,120,42,05,95,060,38,12,70,400,45,15,15,300,120"}));
        QTRY_VERIFY(!sats.isEmpty());
        QStringList got;
        // Numbers print without leading zeros, so id "02" shows as 2.
        for (const GpsSatellite& s : sats) got << QStringLiteral("%1 %2 %3 %4").arg(s.id).arg(s.elevation).arg(s.azimuth).arg(s.snr);
        QCOMPARE(got, (QStringList{QStringLiteral("2 45 120 42"), QStringLiteral("15 15 300 0")}));
    }

    // The recorded logs, delivered in every way at once: the fixes listed beside each.
    void recordedLogs_data()
    {
        QTest::addColumn<QString>("log");
        // Each name must have both a .nmea and a .fixes file in the data directory.
        for (const char* log : {"ublox_new_year", "sirf_gga_first", "mtk_cold_start_5hz", "marine_gga_zda"})
            QTest::newRow(log) << QString::fromLatin1(log);
    }
    void recordedLogs()
    {
        QFETCH(QString, log);
        const QByteArray bytes = ReadFile(kData + QLatin1Char('/') + log + QStringLiteral(".nmea"));
        const QStringList expected =
            QString::fromLatin1(ReadFile(kData + QLatin1Char('/') + log + QStringLiteral(".fixes"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Each way of delivery gets its own receiver, and all four are fed before any waiting, so
        // they run side by side through the same waits.
        const Delivery ways[] = {Delivery::Whole, Delivery::Lines, Delivery::Pieces, Delivery::Bytes};
        GpsReceiver receivers[4];
        QList<GpsFix> got[4];
        for (int i = 0; i < 4; ++i) {
            // `i` is captured by value, so each lambda keeps appending to its own list after the
            // loop has moved on.
            connect(&receivers[i], &GpsReceiver::positionReceived, this, [&got, i](const GpsFix& f) { got[i] << f; });
            Deliver(receivers[i], bytes, ways[i]);
        }
        // A last cycle that may still lack a sentence is given out after a pause.
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(std::begin(got), std::end(got), [&](const auto& g) { return g.size() >= expected.size(); }), 5000);
        // Waiting past the point where all lists are long enough catches fixes beyond the expected
        // count.
        QTest::qWait(1500);
        for (int i = 0; i < 4; ++i) {
            const QString why = Compare(expected, got[i]);
            QVERIFY2(why.isEmpty(), qPrintable(QStringLiteral("delivery %1: %2").arg(i).arg(why)));
        }
    }

    // Through a serial line (a pseudo-terminal pair): paced a cycle at a time, and a
    // backlog of the whole log at once, as after the program was busy.
    void recordedLogsThroughASerialLine_data()
    {
        QTest::addColumn<QString>("log");
        QTest::addColumn<bool>("paced");
        QTest::newRow("GGA first, paced") << QStringLiteral("sirf_gga_first") << true;
        QTest::newRow("GGA first, in a burst") << QStringLiteral("sirf_gga_first") << false;
        QTest::newRow("cold start, paced") << QStringLiteral("mtk_cold_start_5hz") << true;
        QTest::newRow("new year, in a burst") << QStringLiteral("ublox_new_year") << false;
    }
    void recordedLogsThroughASerialLine()
    {
        // socat makes the two linked pseudo-terminals; without it the row is skipped.
        if (!Have("socat")) QSKIP("socat is not installed (scripts/setup.sh installs it)");
        QFETCH(QString, log);
        QFETCH(bool, paced);
        const QByteArray bytes = ReadFile(kData + QLatin1Char('/') + log + QStringLiteral(".nmea"));
        const QStringList expected =
            QString::fromLatin1(ReadFile(kData + QLatin1Char('/') + log + QStringLiteral(".fixes"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The receiver opens the "-rx" end, and the test writes the log into the "-tx" end.
        const QString receiverEnd = dir_.filePath(log + QStringLiteral("-rx")), feedEnd = dir_.filePath(log + QStringLiteral("-tx"));
        QProcess socat;
        socat.start(QStringLiteral("socat"), {QStringLiteral("pty,raw,echo=0,link=") + receiverEnd,
                                              QStringLiteral("pty,raw,echo=0,link=") + feedEnd});
        QVERIFY(socat.waitForStarted());
        // socat creates the links only after it starts, so the test waits for both to exist before
        // opening them.
        QTRY_VERIFY(QFile::exists(receiverEnd) && QFile::exists(feedEnd));
        GpsReceiver r;
        QList<GpsFix> got;
        connect(&r, &GpsReceiver::positionReceived, this, [&](const GpsFix& f) { got << f; });
        GpsSettings s;
        // "@4800" after the device path is part of the source text that ParseGpsSource reads into
        // the settings.
        QVERIFY(ParseGpsSource(QStringLiteral("serial:") + receiverEnd + QStringLiteral("@4800"), s, nullptr));
        QVERIFY2(r.Start(s), qPrintable(r.LastError()));
        QFile feed(feedEnd);
        // Unbuffered, so each write reaches the pseudo-terminal when it is made, and the 30 ms
        // gaps between cycles survive.
        QVERIFY(feed.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        if (paced) {
            // A cycle starts with the sentence that carries the cycle's first time stamp.
            QByteArray cycle;
            QByteArray lastTime;
            for (const QByteArray& line : bytes.split('\n')) {
                // Field 1 of a GGA or RMC line is its time, so for "$GPRMC,103001.00,..."
                // `f.value(1)` is "103001.00". value returns an empty array for a line with no
                // comma.
                const QList<QByteArray> f = line.split(',');
                const bool timed = line.startsWith("$GPGGA") || line.startsWith("$GPRMC") || line.startsWith("$GNRMC");
                // A new time sends the lines gathered so far, for example an RMC and a GGA both at
                // 103000.00, then waits before the next cycle.
                if (timed && f.value(1) != lastTime && !cycle.isEmpty()) {
                    feed.write(cycle);
                    cycle.clear();
                    QTest::qWait(30);
                }
                if (timed) lastTime = f.value(1);
                // Splitting on '\n' keeps any '\r', so lines leave with their original CR LF;
                // empty lines are dropped.
                if (!line.isEmpty()) cycle += line + '\n';
            }
            // The last cycle has no later time stamp to trigger its send, so it is written here.
            feed.write(cycle);
        } else {
            feed.write(bytes);
        }
        // A longer time-out than recordedLogs, since the bytes pass through the pseudo-terminal
        // and the receiver's serial reading.
        QTRY_VERIFY_WITH_TIMEOUT(got.size() >= expected.size(), 10000);
        QTest::qWait(1500);
        const QString why = Compare(expected, got);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        // The feed is closed and socat stopped only after the checks pass.
        feed.close();
        socat.kill();
        socat.waitForFinished();
    }

    // The receiver's end of a serial line goes away: "Disconnected", and the port is let go.
    void serialPeerGoingAwayIsADisconnection()
    {
        if (!Have("socat")) QSKIP("socat is not installed (scripts/setup.sh installs it)");
        const QString receiverEnd = dir_.filePath(QStringLiteral("gone-rx")), feedEnd = dir_.filePath(QStringLiteral("gone-tx"));
        QProcess socat;
        socat.start(QStringLiteral("socat"), {QStringLiteral("pty,raw,echo=0,link=") + receiverEnd,
                                              QStringLiteral("pty,raw,echo=0,link=") + feedEnd});
        QVERIFY(socat.waitForStarted());
        QTRY_VERIFY(QFile::exists(receiverEnd) && QFile::exists(feedEnd));
        GpsReceiver r;
        QStringList events;
        connect(&r, &GpsReceiver::connected, this, [&] { events << QStringLiteral("Connected"); });
        connect(&r, &GpsReceiver::disconnected, this, [&] { events << QStringLiteral("Disconnected"); });
        connect(&r, &GpsReceiver::timedOut, this, [&] { events << QStringLiteral("GPS Time-out"); });
        GpsSettings s;
        QVERIFY(ParseGpsSource(QStringLiteral("serial:") + receiverEnd + QStringLiteral("@4800"), s, nullptr));
        // A time-out this long keeps "GPS Time-out" from firing during the test.
        s.timeoutMs = 600000;  // only the line's end can say "Disconnected" here
        QVERIFY2(r.Start(s), qPrintable(r.LastError()));
        {
            QFile feed(feedEnd);
            QVERIFY(feed.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            // 2000 bytes of a recorded log are enough for the receiver to report "Connected".
            feed.write(ReadFile(kData + QStringLiteral("/sirf_gga_first.nmea")).left(2000));
            QTRY_VERIFY(events.contains(QStringLiteral("Connected")));
        }
        socat.terminate();
        QVERIFY(socat.waitForFinished());
        // The recorded events are printed if "Disconnected" does not show within ten seconds.
        QTRY_VERIFY2_WITH_TIMEOUT(events.contains(QStringLiteral("Disconnected")), qPrintable(events.join(QLatin1Char(','))), 10000);
        QVERIFY(!r.Running());
        // Positions were received before the line went away, yet none may be held afterwards.
        QVERIFY(!r.HasPosition());
        // Exactly one "Disconnected", so the end of the line is reported once.
        QCOMPARE(events.count(QStringLiteral("Disconnected")), 1);
    }

    // gpsd passes on what a receiver says, damaged values too: each report is checked.
    void gpsdReportsAreRangeChecked_data()
    {
        QTest::addColumn<QList<QByteArray>>("reports");
        QTest::addColumn<QStringList>("fixes");
        // Every report names the same device; only the fields passed in vary.
        auto tpv = [](const char* fields) {
            return QByteArray(R"({"class":"TPV","device":"/dev/ttyUSB0",)") + fields + "}";
        };
        const QString good = QStringLiteral("2026-06-15T10:30:00.000 50.35 -4.15 6.5 225");
        // gpsd gives speed in metres per second: 3.343889 × 3600 / 1852 = 6.5 knots, the speed in
        // `good`.
        const QByteArray goodTpv = tpv(R"("mode":3,"time":"2026-06-15T10:30:00.000Z","lat":50.35,"lon":-4.15,"speed":3.343889,"track":225.0)");
        QTest::newRow("a good report") << QList<QByteArray>{goodTpv} << QStringList{good};
        // Both out-of-range reports are passed over, and only the good one that follows becomes a
        // fix.
        QTest::newRow("latitude 95 and longitude 200 are no position")
            << QList<QByteArray>{tpv(R"("mode":3,"time":"2026-06-15T10:30:01.000Z","lat":95.0,"lon":-4.15,"speed":3.0,"track":225.0)"),
                                 tpv(R"("mode":3,"time":"2026-06-15T10:30:02.000Z","lat":50.35,"lon":200.0,"speed":3.0,"track":225.0)"),
                                 goodTpv}
            << QStringList{good};
        // In gpsd's TPV reports, mode 1 means no fix, so a report with that mode yields nothing
        // even with a latitude and longitude.
        QTest::newRow("no fix") << QList<QByteArray>{tpv(R"("mode":1,"time":"2026-06-15T10:30:01.000Z","lat":50.35,"lon":-4.15)"), goodTpv}
                                << QStringList{good};
        QTest::newRow("speed and course out of range")
            << QList<QByteArray>{tpv(R"("mode":3,"time":"2026-06-15T10:30:00.000Z","lat":50.35,"lon":-4.15,"speed":1e30,"track":1e308)"),
                                 tpv(R"("mode":3,"time":"2026-06-15T10:30:01.000Z","lat":50.35,"lon":-4.15,"speed":-1.5,"track":-10.0)")}
            << QStringList{QStringLiteral("2026-06-15T10:30:00.000 50.35 -4.15 - -"),
                           QStringLiteral("2026-06-15T10:30:01.000 50.35 -4.15 - -")};
        // A mode 2 report with no speed or track still gives a position, with both values empty.
        QTest::newRow("a report without speed has none")
            << QList<QByteArray>{goodTpv, tpv(R"("mode":2,"time":"2026-06-15T10:30:01.000Z","lat":50.35,"lon":-4.15)")}
            << QStringList{good, QStringLiteral("2026-06-15T10:30:01.000 50.35 -4.15 - -")};
    }
    void gpsdReportsAreRangeChecked()
    {
        QFETCH(QList<QByteArray>, reports);
        QFETCH(QStringList, fixes);
        // Serves the row's reports to the receiver when it sends its watch request.
        ScriptedGpsd gpsd(reports);
        GpsReceiver r;
        QList<GpsFix> got;
        QSignalSpy connected(&r, &GpsReceiver::connected);
        connect(&r, &GpsReceiver::positionReceived, this, [&](const GpsFix& f) { got << f; });
        GpsSettings s;
        QVERIFY(ParseGpsSource(QStringLiteral("gpsd:127.0.0.1:") + QString::number(gpsd.Port()), s, nullptr));
        QVERIFY2(r.Start(s), qPrintable(r.LastError()));
        // Waits for every expected fix and for exactly one "connected" signal.
        QTRY_VERIFY(got.size() >= fixes.size() && connected.size() == 1);
        // A short wait so that extra fixes also show up in the comparison.
        QTest::qWait(200);
        const QString why = Compare(fixes, got);
        QVERIFY2(why.isEmpty(), qPrintable(why));
    }

    // A real gpsd reading a recorded log from its own pseudo-terminal (gpsfake): every
    // fix that comes through gpsd is one that the log holds, none from its void seconds.
    void gpsdReadingARecordedLog()
    {
        // gpsfake starts gpsd from the fixed path checked here; without either, the test is
        // skipped.
        if (!Have("gpsfake") || !QFile::exists(QStringLiteral("/usr/sbin/gpsd")))
            QSKIP("gpsd / gpsfake are not installed (scripts/setup.sh installs gpsd and gpsd-clients)");
        const QString log = kData + QStringLiteral("/ublox_new_year.nmea");
        const QStringList expected = QString::fromLatin1(ReadFile(kData + QStringLiteral("/ublox_new_year.fixes"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // A port from 20000 to 39999 derived from the process id: pid 12345 gives 20000 + 12352 %
        // 20000 = 32352. This lets runs in different processes tend to use different ports.
        const int port = 20000 + static_cast<int>((QCoreApplication::applicationPid() + 7) % 20000);
        QProcess fake;
        // Stops gpsfake on every way out of the test, including a failed QVERIFY returning early.
        // It asks the process to end first and kills it if it has not finished within three
        // seconds.
        struct Stopper {
            QProcess& p;
            ~Stopper()
            {
                if (p.state() == QProcess::NotRunning) return;
                p.terminate();
                if (!p.waitForFinished(3000)) p.kill();
                p.waitForFinished();
            }
        } stopper{fake};
        // Output and errors are merged so that a failed start can show all of gpsfake's output at
        // once.
        fake.setProcessChannelMode(QProcess::MergedChannels);
        // Quiet output, the log fed in 0.05 s steps, served on `port`.
        fake.start(QStringLiteral("gpsfake"), {QStringLiteral("-q"), QStringLiteral("-c"), QStringLiteral("0.05"),
                                               QStringLiteral("-P"), QString::number(port), log});
        QVERIFY(fake.waitForStarted());
        GpsReceiver r;
        QList<GpsFix> got;
        connect(&r, &GpsReceiver::positionReceived, this, [&](const GpsFix& f) { got << f; });
        GpsSettings s;
        QVERIFY(ParseGpsSource(QStringLiteral("gpsd:127.0.0.1:") + QString::number(port), s, nullptr));
        bool started = false;
        // gpsd may not be listening yet, so Start is retried up to 50 times at 100 ms intervals,
        // about five seconds in all.
        for (int i = 0; i < 50 && !started; ++i) {
            started = r.Start(s);
            if (!started) QTest::qWait(100);
        }
        QVERIFY2(started, qPrintable(r.LastError() + QString::fromLocal8Bit(fake.readAll())));
        // Stops waiting early if gpsfake has finished, then requires at least 12 fixes either way.
        QTRY_VERIFY_WITH_TIMEOUT(fake.state() == QProcess::NotRunning || got.size() >= 12, 30000);
        QVERIFY2(got.size() >= 12, qPrintable(QString::number(got.size())));
        // gpsd may send a cycle's position before the cycle's time stamp, and works out a
        // speed from the positions where the receiver gave none: a fix is matched by its
        // time or else by its position, and speed and course are compared where the log has them.
        for (const GpsFix& f : got) {
            const auto match = std::find_if(expected.begin(), expected.end(), [&](const QString& e) {
                // The format matches the .fixes lines, which have no 'Z', so a time is found as a
                // prefix of its line.
                if (f.utc.isValid()) return e.startsWith(f.utc.toString(QStringLiteral("yyyy-MM-ddThh:mm:ss.zzz")));
                const QStringList v = e.split(QLatin1Char(' '));
                return std::fabs(v[1].toDouble() - f.lat) < 1e-7 && std::fabs(v[2].toDouble() - f.lon) < 1e-7;
            });
            const QString seen = QStringLiteral("%1 %2 %3").arg(f.utc.toString(Qt::ISODateWithMs)).arg(f.lat, 0, 'f', 9).arg(f.lon, 0, 'f', 9);
            QVERIFY2(match != expected.end(), qPrintable(QStringLiteral("not in the log: ") + seen));
            const QStringList e = match->split(QLatin1Char(' '));
            // Even when the match is by time, the position must match the line to 1e-7 degrees.
            QVERIFY2(std::fabs(e[1].toDouble() - f.lat) < 1e-7 && std::fabs(e[2].toDouble() - f.lon) < 1e-7, qPrintable(*match + " / " + seen));
            // Speed is compared only where both the log line and the fix have one; a speed gpsd
            // derived for a line with "-" is not checked.
            if (e[3] != QLatin1String("-") && std::isfinite(f.speedKnots))
                QVERIFY2(std::fabs(e[3].toDouble() - f.speedKnots) < 0.01, qPrintable(*match + " / " + seen));
            if (e[4] != QLatin1String("-") && std::isfinite(f.course))
                QVERIFY2(std::fabs(e[4].toDouble() - f.course) < 0.01, qPrintable(*match + " / " + seen));
        }
        // Stopping the receiver before gpsfake is stopped.
        r.Stop();
    }
};

// Creates the application object that the event loops, sockets and processes need, then runs each
// private slot, feeding each test from its _data slot.
QTEST_MAIN(GpsFixesTest)
#include "test_gps_fixes.moc"
