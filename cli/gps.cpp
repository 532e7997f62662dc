// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// tsr2 gps: reads a GPS receiver (serial NMEA, gpsd, or NMEA over TCP/UDP) and prints
// the fixes it sends, for checking a set-up without the window; --detect looks for a
// receiver on the serial ports.
#include "cli/Command.h"
#include "gps/GpsDetector.h"
#include "gps/GpsReceiver.h"
#include "navigation/CoordText.h"

#include <QCoreApplication>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <sstream>

namespace {

using tsr2::cli::CommandError;
using tsr2::cli::Fixed;
using tsr2::cli::JsonNumber;
using tsr2::cli::JsonString;
using tsr2::cli::ShownMessage;
using tsr2::cli::ShownValue;
using tsr2::cli::UsageError;

std::string Position(double v, bool lat)
{
    const double a = std::fabs(v);
    int deg = static_cast<int>(a);
    double min = (a - deg) * 60.0;
    if (min >= 59.9995) {
        min = 0;
        ++deg;
    }
    char buf[40];
    std::snprintf(buf, sizeof buf, lat ? "%02d\xC2\xB0%06.3f'%c" : "%03d\xC2\xB0%06.3f'%c", deg, min,
                  lat ? (v < 0 ? 'S' : 'N') : (v < 0 ? 'W' : 'E'));
    return buf;
}

// Speed and course may be non-finite, and JSON has no NaN or infinity, so such values are written
// as null.
std::string Num(double v, int decimals) { return std::isfinite(v) ? JsonNumber(v, decimals) : "null"; }

int RunGps(const std::vector<std::string>& args)
{
    tsr2::cli::ArgParser p(
        "tsr2 gps --source SOURCE [--count N] [--timeout SECONDS] [--json] | tsr2 gps --detect",
        "Reads a GPS receiver and prints the positions it sends: UTC time, latitude, longitude, speed over ground "
        "and course. SOURCE is serial:DEVICE@BAUD (an NMEA 0183 receiver, e.g. serial:/dev/ttyUSB0@4800), "
        "gpsd[:HOST[:PORT]] (the gpsd daemon, default localhost:2947), tcp:HOST:PORT (NMEA from a multiplexer or "
        "chart plotter) or udp:PORT (NMEA broadcast on the network). Sentences with a wrong checksum are counted "
        "and skipped. --detect tries every serial port at every speed and prints what it found.");
    p.Option("source", "SOURCE", "where the receiver is");
    p.Option("count", "N", "stop after N positions", "5");
    p.Option("timeout", "SECONDS", "give up when no position came for this long", "15");
    p.Flag("detect", "look for a receiver on the serial ports");
    p.Flag("json", "print JSON");
    p.Epilog("Examples:\n  tsr2 gps --source serial:/dev/ttyUSB0@4800\n  tsr2 gps --source gpsd --count 1 --json\n"
             "  tsr2 gps --source tcp:192.168.1.10:10110\n  tsr2 gps --detect");
    if (!p.Parse(args)) return 0;
    const bool json = p.Has("json");

    // QCoreApplication keeps references to argc and argv, so both are static and outlive app.
    static int argc = 1;
    static char name[] = "tsr2";
    static char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    if (p.Has("detect")) {
        tsr2::GpsDetector detector;
        bool found = false;
        QString device;
        int speed = 0;
        // Each port and speed tried goes to stderr, and only in text mode, so JSON output on
        // stdout stays a single object.
        QObject::connect(&detector, &tsr2::GpsDetector::attempt, [&](const QString& d, int s) {
            if (!json) std::cerr << "Detecting Port: " << ShownValue(d.toStdString()) << " BaudRate: " << s << "\n";
        });
        // The outcome is kept for printing after the loop, and quit ends app.exec(); the fourth
        // argument is ignored.
        QObject::connect(&detector, &tsr2::GpsDetector::finished, [&](bool f, const QString& d, int s, bool) {
            found = f;
            device = d;
            speed = s;
            app.quit();
        });
        // A zero-delay singleShot makes Start run inside the event loop that app.exec() enters, so
        // the detector's signals arrive while the loop is running.
        QTimer::singleShot(0, &detector, &tsr2::GpsDetector::Start);
        app.exec();
        if (json)
            std::cout << "{\"detected\": " << (found ? "true" : "false") << ", \"device\": "
                      << (found ? JsonString(device.toStdString()) : "null") << ", \"baud\": " << speed << "}\n";
        else if (found)
            std::cout << "Detected: " << ShownValue(device.toStdString()) << " BaudRate = " << speed << "\n";
        else
            std::cout << "No GPS detected.\n";
        // Exit status 1 tells scripts that no receiver was found, even though the output was
        // printed normally.
        return found ? 0 : 1;
    }

    if (!p.Has("source")) throw UsageError{"--source is needed (or --detect)"};
    tsr2::GpsSettings settings;
    QString error;
    if (!tsr2::ParseGpsSource(QString::fromStdString(p.Get("source")), settings, &error))
        throw UsageError{"--source: " + error.toStdString()};
    // --count accepts 1 to 1,000,000 and --timeout 1 to 86400 seconds. The timeout is handed to
    // the receiver in milliseconds, so the default 15 becomes 15000.
    const int count = p.GetInt("count", 1, 1000000);
    const int timeout = p.GetInt("timeout", 1, 86400);
    settings.timeoutMs = timeout * 1000;

    tsr2::GpsReceiver receiver;
    std::vector<tsr2::GpsFix> fixes;
    QList<tsr2::GpsSatellite> satellites;
    std::vector<std::string> events;
    // The value stays "count" unless the disconnect or timeout handler overwrites it, and it is
    // reported as "ended" in JSON.
    std::string ending = "count";
    // Every event is kept for the JSON "events" array; in text mode it is also echoed to stderr at
    // once.
    auto event = [&](const std::string& e) {
        events.push_back(e);
        if (!json) std::cerr << ShownMessage(e) << "\n";
    };
    QObject::connect(&receiver, &tsr2::GpsReceiver::connected, [&] { event("Connected"); });
    QObject::connect(&receiver, &tsr2::GpsReceiver::idle, [&] { event("Idle"); });
    QObject::connect(&receiver, &tsr2::GpsReceiver::disconnected, [&] {
        const QString why = receiver.LastError();
        event(why.isEmpty() ? std::string("Disconnected") : "Disconnected: " + why.toStdString());
        ending = "disconnected";
        // exit(3) makes app.exec() return 3, which RunGps passes on as the command's exit status.
        app.exit(3);
    });
    QObject::connect(&receiver, &tsr2::GpsReceiver::timedOut, [&] {
        event("GPS Time-out");
        ending = "timeout";
        app.exit(3);
    });
    QObject::connect(&receiver, &tsr2::GpsReceiver::satellitesReceived,
                     [&](const QList<tsr2::GpsSatellite>& s) { satellites = s; });
    QObject::connect(&receiver, &tsr2::GpsReceiver::positionReceived, [&](const tsr2::GpsFix& f) {
        fixes.push_back(f);
        if (!json) {
            std::cout << (f.utc.isValid() ? f.utc.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toStdString() + " UTC"
                                          : std::string("(no time)          "))
                      << "  " << Position(f.lat, true) << " " << Position(f.lon, false) << "  "
                      << (std::isfinite(f.speedKnots) ? Fixed(f.speedKnots, 2) + " kn" : std::string("- kn")) << "  "
                      << (std::isfinite(f.course) ? Fixed(f.course, 1) + "\xC2\xB0" : std::string("-")) << "\n"
                      << std::flush;
        }
        // The loop stops with status 0 once count fixes are collected; with --count 1 it stops at
        // the first position.
        if (static_cast<int>(fixes.size()) >= count) app.exit(0);
    });
    // If Start fails, the error is thrown before the event loop is entered, so no JSON is printed.
    if (!receiver.Start(settings)) throw CommandError{receiver.LastError().toStdString()};
    const int status = app.exec();
    // The status is read before Stop is called, and its good and damaged sentence counts feed both
    // the JSON and the text summary.
    const tsr2::GpsReceiverStatus st = receiver.Status();
    receiver.Stop();

    if (json) {
        std::ostringstream o;
        o << "{\n  \"source\": " << JsonString(p.Get("source")) << ",\n  \"ended\": " << JsonString(ending)
          << ",\n  \"fixes\": [";
        for (std::size_t i = 0; i < fixes.size(); ++i) {
            const auto& f = fixes[i];
            o << (i ? "," : "") << "\n    {\"utc\": "
              << (f.utc.isValid() ? JsonString(f.utc.toString(Qt::ISODate).toStdString()) : "null")
              << ", \"latitude\": " << JsonNumber(f.lat, 6) << ", \"longitude\": " << JsonNumber(f.lon, 6)
              << ", \"speedKnots\": " << Num(f.speedKnots, 2) << ", \"course\": " << Num(f.course, 1) << "}";
        }
        // The closing bracket goes on its own indented line only after at least one fix; with no
        // fixes the array prints as "[]".
        o << (fixes.empty() ? "" : "\n  ") << "],\n  \"satellites\": [";
        for (qsizetype i = 0; i < satellites.size(); ++i) {
            const auto& s = satellites[i];
            o << (i ? ", " : "") << "{\"id\": " << s.id << ", \"elevation\": " << JsonNumber(s.elevation, 0)
              << ", \"azimuth\": " << JsonNumber(s.azimuth, 0) << ", \"snr\": " << JsonNumber(s.snr, 0)
              << ", \"inUse\": " << (s.inUse ? "true" : "false") << "}";
        }
        o << "],\n  \"sentences\": " << st.good << ",\n  \"damaged\": " << st.damaged << ",\n  \"events\": [";
        for (std::size_t i = 0; i < events.size(); ++i) o << (i ? ", " : "") << JsonString(events[i]);
        o << "]\n}\n";
        std::cout << o.str();
    } else {
        std::cerr << st.good << " sentences, " << st.damaged << " damaged, " << satellites.size() << " satellites in view\n";
    }
    // This is app.exec()'s result: 0 when the count was reached, 3 after a disconnect or timeout.
    return status;
}

tsr2::cli::Registrar reg{"gps", "read a GPS receiver (serial, gpsd, TCP or UDP NMEA) and print its positions", RunGps};

}  // namespace
