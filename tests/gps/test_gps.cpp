// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The GPS receiver, its sources and its window, with real peers and a recorded log of
// a short passage off Plymouth (RMC, GGA, GSA, GSV and GLL once a second, with a wrong
// checksum, a sentence cut short and a line of garbage among them).
#include "map/MapView.h"
#include "settings/Settings.h"
#include "gps/GpsController.h"
#include "gps/GpsDetector.h"
#include "gps/GpsReceiver.h"
#include "gps/GpsWindow.h"
#include "gps/NmeaLineFilter.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtTest>

#include <algorithm>
#include <cmath>

using namespace tsr2;

namespace {

// Reads the whole recorded log from the path built into the test. If the file is missing, qFatal
// ends the run at once instead of failing a single test.
QByteArray Log()
{
    QFile f(QStringLiteral(TSR2_GPS_LOG));
    if (!f.open(QIODevice::ReadOnly)) qFatal("cannot read the NMEA log");
    return f.readAll();
}

// The log's lines, one per second of the recording (all sentences of one epoch).
QList<QByteArray> Epochs()
{
    QList<QByteArray> epochs;
    for (const QByteArray& line : Log().split('\n')) {
        // A new group starts at each RMC line, so a group holds one RMC and the sentences after
        // it. Lines before the first RMC form a group of their own.
        if (line.startsWith("$GPRMC") || epochs.isEmpty()) epochs.push_back({});
        epochs.back() += line + '\n';
    }
    return epochs;
}

// True when the program is found on the search path. Tests needing outside tools skip themselves
// otherwise.
bool Have(const char* program) { return !QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty(); }

// The first fix of the log: 50°21.0000'N 004°09.0000'W at 10:30:00 UTC on 15 June 2026, 6.5 kn, 225°.
void CheckFirstFix(const GpsFix& f, bool withTime = true)
{
    // 50°21' is 50 + 21/60 = 50.35. 4°09' west is -(4 + 9/60) = -4.15, hence the plus sign in the
    // check.
    QVERIFY(std::fabs(f.lat - 50.35) < 1e-6);
    QVERIFY(std::fabs(f.lon + 4.15) < 1e-6);
    QVERIFY(std::fabs(f.speedKnots - 6.5) < 0.01);
    QVERIFY(std::fabs(f.course - 225.0) < 0.01);
    // Callers pass withTime = false to check the position, speed and course alone.
    if (withTime) QCOMPARE(f.utc, QDateTime(QDate(2026, 6, 15), QTime(10, 30, 0), Qt::UTC));
}

}  // namespace

// Qt Test runs the private slots in declaration order. dir_ lives for the whole run and holds the
// settings file and the terminal links.
class GpsTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        // Settings go to a file in the temporary folder, so the window and controller tests write
        // nothing outside it.
        SetSettingsFile(dir_.filePath(QStringLiteral("TSR.ini")).toStdString());
    }

    void filterKeepsOnlyWholeGoodSentences_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("good");
        QTest::addColumn<int>("damaged");
        // The wrong-checksum and no-checksum rows are built from this sentence by changing or
        // cutting its last three characters.
        const QByteArray rmc = "$GPRMC,103000.00,A,5021.0000,N,00409.0000,W,6.5,225.0,150626,1.5,W,A*38";
        QTest::newRow("one sentence") << rmc + "\r\n" << 1 << 0;
        QTest::newRow("lower-case checksum") << QByteArray("$GPGSA,A,3,02,05,12,15,18,21,25,29,,,,,1.6,0.9,1.3*38\n") << 1 << 0;
        QTest::newRow("wrong checksum") << QByteArray(rmc).replace("*38", "*39") + "\r\n" << 0 << 1;
        QTest::newRow("no checksum") << QByteArray(rmc).left(rmc.size() - 3) + "\r\n" << 0 << 1;
        // The cut piece and the full sentence share one line. The filter must count the piece as
        // damaged and still pass the sentence that follows it.
        QTest::newRow("cut short, next one good") << rmc.left(30) + rmc + "\r\n" << 1 << 1;
        QTest::newRow("garbage line") << QByteArray("\x01\x02 hello\r\n") + rmc + "\n" << 1 << 1;
        // 100000 bytes without a line end count as one damaged line, and the sentence after them
        // must still pass.
        QTest::newRow("endless line") << QByteArray(100000, 'A') + "\n" + rmc + "\n" << 1 << 1;
        QTest::newRow("control character inside") << QByteArray("$GPGLL,5021.0000,N,\x07") + "*00\n" << 0 << 1;
        // Empty lines count as neither good nor damaged.
        QTest::newRow("blank lines") << QByteArray("\r\n\r\n\n") << 0 << 0;
    }
    void filterKeepsOnlyWholeGoodSentences()
    {
        QFETCH(QByteArray, input);
        QFETCH(int, good);
        QFETCH(int, damaged);
        int passed = 0;
        // The sink checks each sentence it is handed, so a passed sentence with a bad checksum
        // fails inside the callback.
        NmeaLineFilter filter([&](std::string_view s) {
            QVERIFY(NmeaLineFilter::ChecksumValid(s));
            ++passed;
        });
        // Byte by byte and in one piece: the same result.
        for (char c : input) filter.Feed(&c, 1);
        QCOMPARE(static_cast<int>(filter.Good()), good);
        QCOMPARE(static_cast<int>(filter.Damaged()), damaged);
        // A second filter takes the whole input in one Feed and must reach the same good count.
        // The sink's tally must also equal it.
        NmeaLineFilter whole([](std::string_view) {});
        whole.Feed(input.constData(), static_cast<std::size_t>(input.size()));
        QCOMPARE(static_cast<int>(whole.Good()), good);
        QCOMPARE(passed, good);
    }

    void sourcesParse()
    {
        GpsSettings s;
        // A serial source carries the device, then the baud rate after '@'.
        QVERIFY(ParseGpsSource(QStringLiteral("serial:/dev/ttyUSB0@4800"), s, nullptr));
        QCOMPARE(s.device, QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(s.baud, 4800);
        // Bare gpsd falls back to localhost and port 2947.
        QVERIFY(ParseGpsSource(QStringLiteral("gpsd"), s, nullptr));
        QCOMPARE(s.host, QStringLiteral("localhost"));
        QCOMPARE(s.port, 2947);
        QVERIFY(ParseGpsSource(QStringLiteral("gpsd:boat.local:3000"), s, nullptr));
        QCOMPARE(s.port, 3000);
        QVERIFY(ParseGpsSource(QStringLiteral("tcp:10.10.10.1:10110"), s, nullptr));
        QVERIFY(ParseGpsSource(QStringLiteral("udp:10110"), s, nullptr));
        QCOMPARE(s.source, GpsSettings::Source::Udp);
        QString error;
        // Each must be refused: empty text, an unknown scheme, no port, port 0, a port above
        // 65535, a non-numeric port and a non-numeric speed.
        for (const char* bad : {"", "usb", "serial:", "tcp:host", "tcp:host:0", "udp:70000", "gpsd:h:x", "serial:/dev/x@fast"})
            QVERIFY2(!ParseGpsSource(QString::fromLatin1(bad), s, &error), bad);
    }

    // Bytes handed over directly: what is decoded, and how bad input is taken.
    void decodesTheLogAndSurvivesGarbage()
    {
        GpsReceiver r;
        QList<GpsFix> fixes;
        QList<GpsSatellite> sats;
        connect(&r, &GpsReceiver::positionReceived, this, [&](const GpsFix& f) { fixes << f; });
        connect(&r, &GpsReceiver::satellitesReceived, this, [&](const QList<GpsSatellite>& s) { sats = s; });
        r.FeedBytes(Log());
        // QTRY_VERIFY processes events until the condition holds or times out, so fixes delivered
        // later through the event loop are counted.
        QTRY_VERIFY(fixes.size() >= 25);
        CheckFirstFix(fixes.front());
        // The last satellites signal replaces sats, and that view must list 8 satellites, all 8
        // marked in use.
        QCOMPARE(sats.size(), 8);
        int used = 0;
        for (const auto& s : sats) used += s.inUse;
        QCOMPARE(used, 8);
        // Three damaged lines, matching the three faults planted in the log.
        QCOMPARE(static_cast<int>(r.Status().damaged), 3);
        // Noise: random bytes and a megabyte without a newline change nothing.
        QByteArray noise(200000, '\0');
        for (auto& c : noise) c = static_cast<char>(QRandomGenerator::global()->bounded(256));
        const int before = fixes.size();
        r.FeedBytes(noise);
        // 1 << 20 bytes of 'X' form one overlong line that only the following newline ends.
        r.FeedBytes(QByteArray(1 << 20, 'X'));
        r.FeedBytes("\n");
        QCOMPARE(fixes.size(), before);
        QVERIFY(r.Status().damaged > 3);
    }

    void timeOutClearsThePosition()
    {
        GpsReceiver r;
        QSignalSpy timeouts(&r, &GpsReceiver::timedOut);
        GpsSettings s;
        s.source = GpsSettings::Source::Udp;
        s.port = 0;  // any free port
        // After a single epoch nothing more arrives, so timedOut must fire within the 3000 ms wait
        // and the position must be cleared.
        s.timeoutMs = 300;
        QVERIFY(r.Start(s));
        // The epoch is fed directly and nothing is sent to the UDP port, so the receiver hears
        // nothing more and must time out.
        r.FeedBytes(Epochs().value(1));
        QTRY_VERIFY(r.HasPosition());
        QVERIFY(timeouts.wait(3000));
        QVERIFY(!r.HasPosition());
        r.Stop();
    }

    void serialPortThroughAPseudoTerminal()
    {
        if (!Have("socat")) QSKIP("socat is not installed (scripts/setup.sh installs it)");
        const QString receiverEnd = dir_.filePath(QStringLiteral("gps0")), feedEnd = dir_.filePath(QStringLiteral("feed"));
        QProcess socat;
        // Two linked pseudo-terminals: the receiver opens one end and the test writes the log into
        // the other.
        socat.start(QStringLiteral("socat"), {QStringLiteral("pty,raw,echo=0,link=") + receiverEnd,
                                              QStringLiteral("pty,raw,echo=0,link=") + feedEnd});
        QVERIFY(socat.waitForStarted());
        // The links appear only once the tool has set them up, so the test waits for both before
        // opening them.
        QTRY_VERIFY(QFile::exists(receiverEnd) && QFile::exists(feedEnd));

        GpsReceiver r;
        QList<GpsFix> fixes;
        QStringList events;
        connect(&r, &GpsReceiver::positionReceived, this, [&](const GpsFix& f) { fixes << f; });
        connect(&r, &GpsReceiver::connected, this, [&] { events << QStringLiteral("Connected"); });
        connect(&r, &GpsReceiver::disconnected, this, [&] { events << QStringLiteral("Disconnected"); });
        connect(&r, &GpsReceiver::timedOut, this, [&] { events << QStringLiteral("GPS Time-out"); });
        GpsSettings s;
        QVERIFY(ParseGpsSource(QStringLiteral("serial:") + receiverEnd + QStringLiteral("@4800"), s, nullptr));
        // The short time-out lets the position be dropped well within the 15 s waits after the
        // feeder goes.
        s.timeoutMs = 1500;
        QVERIFY2(r.Start(s), qPrintable(r.LastError()));
        QFile feed(feedEnd);
        QVERIFY(feed.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        // At 4800 baud a second of this log takes about 0.8 s on the wire: send it in
        // 480-byte pieces every 100 ms, cutting sentences anywhere.
        const QByteArray log = Log();
        // The log is written in 480-byte slices; the last may be shorter.
        for (qsizetype i = 0; i < log.size(); i += 480) {
            feed.write(log.mid(i, 480));
            QTest::qWait(20);
        }
        // Up to 10 s is allowed for 25 fixes to cross the serial link.
        QTRY_VERIFY_WITH_TIMEOUT(fixes.size() >= 25, 10000);
        // What the detector's feed left in the terminal's buffer may come first: look
        // for the log's first second among the fixes.
        const auto first = std::find_if(fixes.begin(), fixes.end(), [](const GpsFix& f) {
            return f.utc == QDateTime(QDate(2026, 6, 15), QTime(10, 30, 0), Qt::UTC);
        });
        QVERIFY(first != fixes.end());
        CheckFirstFix(*first);
        // Connected must be the first event, before any disconnect or time-out.
        QCOMPARE(events.value(0), QStringLiteral("Connected"));
        // At least the log's three damaged lines. Leftover bytes ahead of the log can add more.
        QVERIFY(r.Status().damaged >= 3);
        // The receiver is unplugged: the feeder goes away.
        feed.close();
        socat.kill();
        socat.waitForFinished();
        // Either a disconnect or a time-out passes. The events seen so far are printed if neither
        // comes within 15 s.
        QTRY_VERIFY2_WITH_TIMEOUT(events.contains(QStringLiteral("Disconnected")) ||
                                      events.contains(QStringLiteral("GPS Time-out")),
                                  qPrintable(events.join(QLatin1Char(','))), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!r.HasPosition(), 15000);
    }

    // The detector finds a receiver behind a pseudo-terminal at 4800 baud (a pair of its
    // own, so that what the detector was fed never reaches the receiver test).
    void detectorFindsTheReceiver()
    {
        if (!Have("socat")) QSKIP("socat is not installed (scripts/setup.sh installs it)");
        const QString receiverEnd = dir_.filePath(QStringLiteral("det0")), feedEnd = dir_.filePath(QStringLiteral("detfeed"));
        QProcess socat;
        socat.start(QStringLiteral("socat"), {QStringLiteral("pty,raw,echo=0,link=") + receiverEnd,
                                              QStringLiteral("pty,raw,echo=0,link=") + feedEnd});
        QVERIFY(socat.waitForStarted());
        QTRY_VERIFY(QFile::exists(receiverEnd) && QFile::exists(feedEnd));
        {
            // The block ends the detector, the feed file and the pump timer before the tool is
            // killed.
            GpsDetector detector;
            // A missing port comes first, then the receiver. One speed per port gives the two
            // attempts checked below.
            detector.SetPorts({dir_.filePath(QStringLiteral("nothing-here")), receiverEnd});
            detector.SetSpeeds({4800});
            detector.SetPollInterval(100);
            QSignalSpy attempts(&detector, &GpsDetector::attempt);
            QSignalSpy done(&detector, &GpsDetector::finished);
            QFile feed(feedEnd);
            QVERIFY(feed.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            QTimer pump;
            int at = 0;
            const auto epochs = Epochs();
            // Every 50 ms the next epoch is written, wrapping round with at % size, so the stream
            // never runs dry while the detector listens.
            connect(&pump, &QTimer::timeout, this, [&] { feed.write(epochs.value(at++ % epochs.size())); });
            pump.start(50);
            detector.Start();
            QVERIFY(done.wait(10000));
            // finished carries success, the port and the speed as its three arguments.
            QCOMPARE(done.front().at(0).toBool(), true);
            QCOMPARE(done.front().at(1).toString(), receiverEnd);
            QCOMPARE(done.front().at(2).toInt(), 4800);
            QCOMPARE(attempts.size(), 2);
        }

        socat.kill();
        socat.waitForFinished();
    }

    void gpsdThroughGpsfake()
    {
        if (!Have("gpsfake") || !QFile::exists(QStringLiteral("/usr/sbin/gpsd")))
            QSKIP("gpsd / gpsfake are not installed (scripts/setup.sh installs gpsd and gpsd-clients)");
        // pid % 20000 + 20000 gives a port from 20000 to 39999, so runs with different process ids
        // usually get different ports.
        const int port = 20000 + static_cast<int>(QCoreApplication::applicationPid() % 20000);
        QProcess fake;
        // gpsfake runs a gpsd of its own: end it politely so that it takes its gpsd along.
        struct Stopper {
            QProcess& p;
            // Runs on every return from the slot, including the early return of a failed QVERIFY,
            // so the fake is never left running.
            ~Stopper()
            {
                if (p.state() == QProcess::NotRunning) return;
                p.terminate();
                // Three seconds to exit after terminate, then kill.
                if (!p.waitForFinished(3000)) p.kill();
                p.waitForFinished();
            }
        } stopper{fake};
        // Output and errors are merged, so the failure message below can show everything the tool
        // printed.
        fake.setProcessChannelMode(QProcess::MergedChannels);
        fake.start(QStringLiteral("gpsfake"), {QStringLiteral("-q"), QStringLiteral("-c"),
                                               QStringLiteral("0.1"), QStringLiteral("-P"), QString::number(port),
                                               QStringLiteral(TSR2_GPS_LOG)});
        QVERIFY(fake.waitForStarted());
        GpsReceiver r;
        QList<GpsFix> fixes;
        QList<GpsSatellite> sats;
        connect(&r, &GpsReceiver::positionReceived, this, [&](const GpsFix& f) { fixes << f; });
        connect(&r, &GpsReceiver::satellitesReceived, this, [&](const QList<GpsSatellite>& s) { sats = s; });
        GpsSettings s;
        QVERIFY(ParseGpsSource(QStringLiteral("gpsd:127.0.0.1:") + QString::number(port), s, nullptr));
        // gpsfake needs a moment before its gpsd listens.
        bool started = false;
        // Up to 50 tries, 100 ms apart, about five seconds in all, for the server to start
        // listening.
        for (int i = 0; i < 50 && !started; ++i) {
            started = r.Start(s);
            if (!started) QTest::qWait(100);
        }
        QVERIFY2(started, qPrintable(r.LastError() + QString::fromLocal8Bit(fake.readAll())));
        QTRY_VERIFY_WITH_TIMEOUT(fixes.size() >= 3, 20000);
        // gpsd reports what the log says: the passage off Plymouth, heading 225 at 6.5 kn
        // (the first report of a cycle may come before its RMC, without speed and course).
        QTRY_VERIFY_WITH_TIMEOUT(std::isfinite(fixes.back().speedKnots) && std::isfinite(fixes.back().course), 10000);
        const GpsFix f = fixes.back();
        const QString got = QStringLiteral("%1 %2 %3 kn %4").arg(f.lat).arg(f.lon).arg(f.speedKnots).arg(f.course);
        // The tolerances are looser than CheckFirstFix: 0.02 degrees of position, 0.05 kn and half
        // a degree of course, on the latest report rather than the first.
        QVERIFY2(std::fabs(f.lat - 50.35) < 0.02, qPrintable(got));
        QVERIFY2(std::fabs(f.lon + 4.15) < 0.02, qPrintable(got));
        QVERIFY2(std::fabs(f.speedKnots - 6.5) < 0.05, qPrintable(got));
        QVERIFY2(std::fabs(f.course - 225.0) < 0.5, qPrintable(got));
        QCOMPARE(f.utc.date(), QDate(2026, 6, 15));
        // The satellite view may arrive after the position, so it gets its own wait.
        QTRY_VERIFY_WITH_TIMEOUT(sats.size() == 8, 10000);
        r.Stop();
    }

    void tcpFromAMultiplexer()
    {
        // Listening on LocalHost without a port picks a free one, which the source text then
        // names.
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        GpsReceiver r;
        QList<GpsFix> fixes;
        QSignalSpy lost(&r, &GpsReceiver::disconnected);
        connect(&r, &GpsReceiver::positionReceived, this, [&](const GpsFix& f) { fixes << f; });
        GpsSettings s;
        QVERIFY(ParseGpsSource(QStringLiteral("tcp:127.0.0.1:") + QString::number(server.serverPort()), s, nullptr));
        QVERIFY(r.Start(s));
        // The receiver connects out, so the test must accept that connection before writing to it.
        QVERIFY(server.waitForNewConnection(5000));
        QTcpSocket* peer = server.nextPendingConnection();
        const QByteArray log = Log();
        for (qsizetype i = 0; i < log.size(); i += 97) {  // pieces that cut sentences anywhere
            peer->write(log.mid(i, 97));
            peer->flush();
            // qWait(1) turns the event loop between pieces, so they can reach the receiver as
            // separate reads.
            QTest::qWait(1);
        }
        QTRY_VERIFY_WITH_TIMEOUT(fixes.size() >= 25, 10000);
        CheckFirstFix(fixes.front());
        peer->disconnectFromHost();  // the plotter goes off
        QVERIFY(lost.wait(5000));
        // Losing the peer must clear the position and stop the receiver.
        QVERIFY(!r.HasPosition());
        QVERIFY(!r.Running());
    }

    void udpBroadcast()
    {
        // Binding port 0 and closing again finds a port that was free a moment ago, for the
        // receiver to bind.
        QUdpSocket probe;
        QVERIFY(probe.bind(QHostAddress::LocalHost, 0));
        const quint16 port = probe.localPort();
        probe.close();
        GpsReceiver r;
        QList<GpsFix> fixes;
        connect(&r, &GpsReceiver::positionReceived, this, [&](const GpsFix& f) { fixes << f; });
        GpsSettings s;
        QVERIFY(ParseGpsSource(QStringLiteral("udp:") + QString::number(port), s, nullptr));
        QVERIFY2(r.Start(s), qPrintable(r.LastError()));
        QUdpSocket sender;
        // Each epoch goes as one datagram, so no sentence is split across datagrams.
        for (const QByteArray& epoch : Epochs()) sender.writeDatagram(epoch, QHostAddress::LocalHost, port);
        // 20 fixes suffice here, fewer than the 25 asked of the stream sources.
        QTRY_VERIFY_WITH_TIMEOUT(fixes.size() >= 20, 10000);
        CheckFirstFix(fixes.front());
    }

    void unreachableSourcesSayWhy()
    {
        GpsReceiver r;
        GpsSettings s;
        // A path in the temporary folder that does not exist. The error must name it.
        s.device = dir_.filePath(QStringLiteral("no-such-port"));
        QVERIFY(!r.Start(s));
        QVERIFY(r.LastError().contains(QStringLiteral("no-such-port")));
        // Port 1 on localhost, where no listener is expected. The error must mention gpsd.
        QVERIFY(ParseGpsSource(QStringLiteral("gpsd:127.0.0.1:1"), s, nullptr));
        QVERIFY(!r.Start(s));
        QVERIFY(r.LastError().contains(QStringLiteral("gpsd")));
    }

    void windowSettingsAndFields()
    {
        // Written before the window is built, and the checks below expect the window to have read
        // them on construction.
        WriteInteger("GPSComSpeed", 19200);
        WriteInteger("GPSParity", 9);  // outside its set: the list keeps its value
        WriteString("GPSComPort", "3"); // a legacy port number
        GpsWindow w;
        // The third combo box in child order is taken as the speed list.
        auto* speed = w.findChildren<QComboBox*>().value(2);
        QVERIFY(speed);
        QCOMPARE(speed->currentText(), QStringLiteral("19200 Baud"));
        QCOMPARE(w.CurrentSettings().baud, 19200);
        // With 9 outside the list, parity keeps the list's own value, which reads as 1.
        QCOMPARE(w.CurrentSettings().parity, 1);
        // The legacy port number 3 becomes /dev/ttyS2.
        QCOMPARE(w.CurrentSettings().device, QStringLiteral("/dev/ttyS2"));
        w.SetSpeedInKnots(false);
        w.Receiver().FeedBytes(Epochs().value(0));
        QTRY_VERIFY(!w.FieldText(QStringLiteral("Latitude")).isEmpty());
        QVERIFY(w.FieldText(QStringLiteral("Latitude")).contains(QStringLiteral("N")));
        QVERIFY(w.FieldText(QStringLiteral("Longitude")).contains(QStringLiteral("W")));
        // 6.5 × 1.852 = 12.038, shown with two decimals.
        QCOMPARE(w.FieldText(QStringLiteral("Speed")), QStringLiteral("12.04"));  // 6.5 kn in km/h
        QCOMPARE(w.FieldText(QStringLiteral("Course")), QStringLiteral("225.00"));
        QVERIFY(w.FieldText(QStringLiteral("DateTime")).endsWith(QStringLiteral(" UTC")));
        w.close();  // writes the settings back
        QCOMPARE(ReadInteger("GPSComSpeed", 0), 19200);
        // The port is saved back as the device path, no longer as the legacy number.
        QCOMPARE(ReadString("GPSComPort", ""), std::string("/dev/ttyS2"));
    }

    // The warning as the user meets it: it names the program, and "I Agree" closes it.
    void warningNamesTheProgram()
    {
        QString text;
        QTimer poll;
        // AskGpsWarning is called after the timer starts. The timer must therefore find and answer
        // the modal box while that call is still open.
        connect(&poll, &QTimer::timeout, this, [&] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box) return;
            // The timer stops at the first modal box found, so the labels are read and the button
            // clicked once.
            poll.stop();
            for (const QLabel* l : box->findChildren<QLabel*>()) text += l->text();
            for (QPushButton* b : box->findChildren<QPushButton*>())
                if (b->text() == QLatin1String("I Agree")) QTest::mouseClick(b, Qt::LeftButton);
        });
        poll.start(20);
        const GpsWarningAnswer answer = AskGpsWarning(nullptr);
        QVERIFY(answer.agreed);
        QVERIFY2(text.startsWith(QStringLiteral("The GPS interface in Tessaroute 2 (TSR2) should NOT be used for navigation.")),
                 qPrintable(text));
    }

    void warningAndMarker()
    {
        // Cleared first, so the controller asks for the warning.
        WriteBool("NoGPSWarning", false);
        QWidget parent;
        MapView map(&parent);
        GpsController c(&map, &parent);
        int asked = 0;
        GpsWarningAnswer answer{false, false};
        // The warning hook counts its calls and returns whatever answer the test has set.
        c.askWarning = [&] {
            ++asked;
            return answer;
        };
        QSignalSpy released(&c, &GpsController::locationButtonReleased);
        c.SetLocationShown(true);  // "I Disagree": nothing opens, the button goes back up
        QCOMPARE(asked, 1);
        QCOMPARE(released.size(), 1);
        QVERIFY(!c.Window());
        // With both fields true the interface opens and NoGPSWarning is saved, so the next open
        // asks nothing.
        answer = {true, true};
        QVERIFY(c.OpenInterface());
        QCOMPARE(asked, 2);
        QVERIFY(ReadBool("NoGPSWarning", false));
        QVERIFY(c.OpenInterface());  // the second time: no warning
        QCOMPARE(asked, 2);

        // No position: the marker stays hidden even while started.
        QVERIFY(c.MarkerLayer());
        c.MarkerTick();
        QVERIFY(!c.MarkerLayer()->isVisible());
        // The window's receiver gets the first epoch directly, giving the controller a position to
        // show.
        c.Window()->Receiver().FeedBytes(Epochs().value(0));
        QTRY_VERIFY(c.Window()->Receiver().HasPosition());
        c.SetLocationShown(true);
        // With a position, showing the location starts the marker timer and shows the layer at the
        // fix's latitude.
        QVERIFY(c.MarkerTimerRunning());
        QVERIFY(c.MarkerLayer()->isVisible());
        QVERIFY(std::fabs(c.MarkerLayer()->point(0).lat - 50.35) < 1e-6);
        c.SetLocationShown(false);
        QVERIFY(!c.MarkerLayer()->isVisible());
        QVERIFY(!c.MarkerTimerRunning());
        // Shutdown must drop the receiver's position while the window object remains.
        c.Shutdown();
        QVERIFY(!c.Window()->Receiver().HasPosition());
    }
};

// QTEST_MAIN creates the application object that the widget tests need and runs every slot. The
// moc include supplies the Q_OBJECT code for a class defined in a .cpp file.
QTEST_MAIN(GpsTest)
#include "test_gps.moc"
