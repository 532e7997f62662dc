#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the receiver logs of tests/gps/data and, beside each, the fixes it holds.

Each log follows the output of one family of receivers: the order of sentences in a
cycle, the talker, the number of decimals, what it sends while it has no fix. The
fixes file lists, one line per cycle that has a fix, what a reader must make of it:

    UTC-time latitude longitude speed-knots course     ("-" where the cycle gives none)

The values are read back from the very text written into the log, so the list is the
log's content and not the track it was made from. Run it again only to change the logs.
"""
import datetime as dt
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def sentence(body):
    sum_ = 0
    for c in body:
        sum_ ^= ord(c)
    return "$%s*%02X" % (body, sum_)


def angle(value, degree_digits, decimals, pos, neg):
    a = abs(value)
    deg = int(a)
    minutes = round((a - deg) * 60.0, decimals)
    if minutes >= 60.0:
        deg += 1
        minutes = 0.0
    text = "%0*d%0*.*f" % (degree_digits, deg, decimals + 3, decimals, minutes)
    return text, (pos if value >= 0 else neg)


def read_angle(text, hemi, neg):
    whole = text.split(".")[0]
    deg = int(whole[:-2]) if len(whole) > 2 else 0
    v = deg + float(text[len(whole) - 2:]) / 60.0
    return -v if hemi == neg else v


def hms(t, decimals):
    s = t.strftime("%H%M%S")
    if decimals:
        s += "." + ("%06d" % t.microsecond)[:decimals]
    return s


class Track:
    def __init__(self, lat, lon, speed, course):
        self.lat, self.lon, self.speed, self.course = lat, lon, speed, course

    def step(self, seconds):
        nm = self.speed * seconds / 3600.0
        c = math.radians(self.course)
        self.lat += nm * math.cos(c) / 60.0
        self.lon += nm * math.sin(c) / 60.0 / math.cos(math.radians(self.lat))


class Log:
    def __init__(self, name):
        self.name = name
        self.lines = []
        self.fixes = []

    def add(self, body):
        self.lines.append(sentence(body) if not body.startswith("#") else body[1:])

    def fix(self, t, lat_text, ns, lon_text, ew, speed, course):
        lat = read_angle(lat_text, ns, "S")
        lon = read_angle(lon_text, ew, "W")
        self.fixes.append("%s.%03dZ %.9f %.9f %s %s" % (
            t.strftime("%Y-%m-%dT%H:%M:%S"), t.microsecond // 1000, lat, lon,
            speed if speed != "" else "-", course if course != "" else "-"))

    def write(self):
        with open(os.path.join(HERE, self.name + ".nmea"), "w", newline="") as f:
            f.write("".join(line + "\r\n" for line in self.lines))
        with open(os.path.join(HERE, self.name + ".fixes"), "w") as f:
            f.write("".join(line + "\n" for line in self.fixes))


def gsv(talker, sats):
    out = []
    pages = (len(sats) + 3) // 4 or 1
    for p in range(pages):
        body = "%sGSV,%d,%d,%02d" % (talker, pages, p + 1, len(sats))
        for s in sats[p * 4:p * 4 + 4]:
            body += ",%02d,%02d,%03d,%s" % s
        out.append(body)
    return out


GPS_SATS = [(2, 45, 120, "42"), (5, 30, 60, "38"), (12, 70, 200, "45"), (15, 15, 300, "30"),
            (18, 55, 10, "40"), (21, 10, 250, "25"), (25, 35, 170, "36"), (29, 60, 90, "44")]
GLONASS_SATS = [(65, 40, 80, "35"), (66, 65, 150, "41"), (72, 20, 310, "28"), (81, 50, 220, "37")]


def ublox_new_year():
    """A multi-constellation receiver (GN talker) over the turn of 2024 to 2025: RMC
    first, then VTG, GGA, GSA, GSV and GLL; five decimals of a minute. No fix for the
    first three seconds, a second under a bridge whose void sentences still carry the
    last position, and a second with empty speed and course fields."""
    log = Log("ublox_new_year")
    t = dt.datetime(2024, 12, 31, 23, 59, 50)
    track = Track(43.2916, 5.3650, 5.2, 148.0)
    for n in range(23):
        ts, date = hms(t, 2), t.strftime("%d%m%y")
        lat, ns = angle(track.lat, 2, 5, "N", "S")
        lon, ew = angle(track.lon, 3, 5, "E", "W")
        spd, crs = "%.3f" % track.speed, "%.2f" % track.course
        kmh = "%.3f" % (track.speed * 1.852)
        if n < 3:
            log.add("GNRMC,%s,V,,,,,,,%s,,,N" % (ts, date))
            log.add("GNVTG,,,,,,,,,N")
            log.add("GNGGA,%s,,,,,0,00,99.99,,,,,," % ts)
            log.add("GNGSA,A,1,,,,,,,,,,,,,99.99,99.99,99.99")
            log.add("GPGSV,1,1,00")
            log.add("GNGLL,,,,,%s,V,N" % ts)
        elif n == 12:
            # Under a bridge: the receiver repeats its last position but says it is void.
            log.add("GNRMC,%s,V,%s,%s,%s,%s,%s,%s,%s,,,N" % (ts, last[0], last[1], last[2], last[3], spd, crs, date))
            log.add("GNVTG,,,,,,,,,N")
            log.add("GNGGA,%s,%s,%s,%s,%s,0,03,4.20,3.0,M,49.5,M,," % (ts, last[0], last[1], last[2], last[3]))
            log.add("GNGSA,A,1,02,12,29,,,,,,,,,,5.10,4.20,2.90")
            for body in gsv("GP", GPS_SATS[:5]):
                log.add(body)
            log.add("GNGLL,%s,%s,%s,%s,%s,V,N" % (last[0], last[1], last[2], last[3], ts))
        else:
            if n == 15:
                spd = crs = kmh = ""  # almost at rest: no speed or course this second
            log.add("GNRMC,%s,A,%s,%s,%s,%s,%s,%s,%s,,,A" % (ts, lat, ns, lon, ew, spd, crs, date))
            log.add("GNVTG,%s,T,,M,%s,N,%s,K,A" % (crs, spd, kmh))
            log.add("GNGGA,%s,%s,%s,%s,%s,1,11,0.95,3.2,M,49.5,M,," % (ts, lat, ns, lon, ew))
            log.add("GNGSA,A,3,02,05,12,15,18,21,25,29,,,,,1.62,0.95,1.31")
            log.add("GNGSA,A,3,65,66,72,,,,,,,,,,1.62,0.95,1.31")
            for body in gsv("GP", GPS_SATS) + gsv("GL", GLONASS_SATS):
                log.add(body)
            log.add("GNGLL,%s,%s,%s,%s,%s,A,A" % (lat, ns, lon, ew, ts))
            log.fix(t, lat, ns, lon, ew, spd, crs)
            last = (lat, ns, lon, ew)
        t += dt.timedelta(seconds=1)
        track.step(1)
        track.speed = max(0.0, track.speed + 0.137 * math.sin(n))
        track.course = (track.course + 1.7) % 360
    log.write()


def sirf_gga_first():
    """A receiver that starts each second with GGA and sends RMC after the satellite
    sentences, over the turn of 1999 to 2000 (two-digit years 99 and 00), south and
    east of Greenwich, turning 10 degrees and speeding up 0.3 kn every second so that a
    value from the wrong second shows."""
    log = Log("sirf_gga_first")
    t = dt.datetime(1999, 12, 31, 23, 59, 52)
    track = Track(-33.905, 18.4183, 4.0, 300.0)
    for n in range(16):
        ts, date = hms(t, 3), t.strftime("%d%m%y")
        lat, ns = angle(track.lat, 2, 4, "N", "S")
        lon, ew = angle(track.lon, 3, 4, "E", "W")
        spd, crs = "%.2f" % track.speed, "%.2f" % track.course
        if n < 2:
            log.add("GPGGA,%s,,,,,0,00,,,M,0.0,M,,0000" % ts)
            log.add("GPGSA,A,1,,,,,,,,,,,,,,,")
            log.add("GPGSV,1,1,00")
            log.add("GPRMC,%s,V,,,,,,,%s,,,N" % (ts, date))
            log.add("GPVTG,,T,,M,,N,,K,N")
        else:
            vspd, vcrs = spd, crs
            rspd = spd
            if n == 9:
                rspd = ""  # RMC without speed this second; VTG has it
            log.add("GPGGA,%s,%s,%s,%s,%s,1,08,1.0,21.4,M,32.1,M,,0000" % (ts, lat, ns, lon, ew))
            log.add("GPGSA,A,3,02,05,12,15,18,21,25,29,,,,,1.8,1.0,1.5")
            for body in gsv("GP", GPS_SATS):
                log.add(body)
            log.add("GPRMC,%s,A,%s,%s,%s,%s,%s,%s,%s,,,A" % (ts, lat, ns, lon, ew, rspd, crs, date))
            log.add("GPVTG,%s,T,,M,%s,N,%s,K,A" % (vcrs, vspd, "%.1f" % (track.speed * 1.852)))
            log.fix(t, lat, ns, lon, ew, spd, crs)
        t += dt.timedelta(seconds=1)
        track.step(1)
        if n >= 2:
            track.speed += 0.3
            track.course = (track.course + 10.0) % 360
    log.write()


def mtk_cold_start_5hz():
    """A receiver at five cycles a second (GGA, GSA, RMC, VTG; GSV once a second) that
    starts cold: its clock counts from 00:00:12.800 on 6 January 1980 (written 060180)
    until it has GPS time, and some of its void sentences carry zeros or 90 degrees
    north where there is no position."""
    log = Log("mtk_cold_start_5hz")
    t = dt.datetime(1980, 1, 6, 0, 0, 12, 800000)
    for n in range(4):
        ts = hms(t, 3)
        if n == 2:
            log.add("GPGGA,%s,0000.0000,N,00000.0000,E,0,0,,,M,,M,," % ts)
            log.add("GPGSA,A,1,,,,,,,,,,,,,,,")
            log.add("GPRMC,%s,V,0000.0000,N,00000.0000,E,0.00,0.00,060180,,,N" % ts)
            log.add("GPVTG,0.00,T,,M,0.00,N,0.00,K,N")
        elif n == 3:
            log.add("GPGGA,%s,9000.0000,N,00000.0000,E,0,0,,,M,,M,," % ts)
            log.add("GPGSA,A,1,,,,,,,,,,,,,,,")
            log.add("GPRMC,%s,V,9000.0000,N,00000.0000,E,,,060180,,,N" % ts)
            log.add("GPVTG,,T,,M,,N,,K,N")
        else:
            log.add("GPGGA,%s,,,,,0,0,,,M,,M,," % ts)
            log.add("GPGSA,A,1,,,,,,,,,,,,,,,")
            log.add("GPRMC,%s,V,,,,,0.00,0.00,060180,,,N" % ts)
            log.add("GPVTG,0.00,T,,M,0.00,N,0.00,K,N")
        log.add("GPGSV,1,1,00")
        t += dt.timedelta(seconds=1)
    t = dt.datetime(2026, 3, 8, 14, 22, 31)
    track = Track(38.98, -76.4817, 7.0, 95.0)
    for n in range(12):
        ts, date = hms(t, 3), t.strftime("%d%m%y")
        lat, ns = angle(track.lat, 2, 4, "N", "S")
        lon, ew = angle(track.lon, 3, 4, "E", "W")
        spd, crs = "%.2f" % track.speed, "%.2f" % track.course
        log.add("GPGGA,%s,%s,%s,%s,%s,2,09,0.92,4.1,M,-34.2,M,," % (ts, lat, ns, lon, ew))
        log.add("GPGSA,A,3,02,05,12,15,18,21,25,29,,,,,1.21,0.92,0.79")
        log.add("GPRMC,%s,A,%s,%s,%s,%s,%s,%s,%s,,,D" % (ts, lat, ns, lon, ew, spd, crs, date))
        log.add("GPVTG,%s,T,,M,%s,N,%s,K,D" % (crs, spd, "%.2f" % (track.speed * 1.852)))
        if n % 5 == 0:
            for body in gsv("GP", GPS_SATS):
                log.add(body)
        log.fix(t, lat, ns, lon, ew, spd, crs)
        t += dt.timedelta(milliseconds=200)
        track.step(0.2)
        track.speed += 0.05
        track.course += 0.5
    log.write()


def marine_gga_zda():
    """An older marine receiver without RMC: GGA, GLL and VTG in the short form
    (course true, course magnetic, knots, km/h, no letters), a fix every 2 seconds, ZDA
    for the date only every fourth second, and proprietary sentences between. The date
    of a cycle without ZDA comes from the last one, a day on after midnight."""
    log = Log("marine_gga_zda")
    t = dt.datetime(2026, 7, 1, 23, 59, 54)
    track = Track(60.1583, 24.95, 12.3, 270.0)
    for n in range(10):
        ts = hms(t, 2)
        lat, ns = angle(track.lat, 2, 3, "N", "S")
        lon, ew = angle(track.lon, 3, 3, "E", "W")
        spd, crs = "%05.1f" % track.speed, "%05.1f" % track.course
        log.add("GPGGA,%s,%s,%s,%s,%s,1,07,1.2,8.0,M,17.5,M,," % (ts, lat, ns, lon, ew))
        log.add("PGRME,15.0,M,45.0,M,25.0,M")
        log.add("GPGLL,%s,%s,%s,%s,%s,A" % (lat, ns, lon, ew, ts))
        log.add("GPVTG,%s,%s,%s,%s" % (crs, "%05.1f" % ((track.course - 8.5) % 360), spd, "%05.1f" % (track.speed * 1.852)))
        if n % 2 == 0:
            log.add("GPZDA,%s,%s,%s,%s,00,00" % (ts, t.strftime("%d"), t.strftime("%m"), t.strftime("%Y")))
        log.fix(t, lat, ns, lon, ew, spd, crs)
        t += dt.timedelta(seconds=2)
        track.step(2)
        track.speed += 0.4
        track.course -= 6.0
    log.write()


if __name__ == "__main__":
    ublox_new_year()
    sirf_gga_first()
    mtk_cold_start_5hz()
    marine_gga_zda()
