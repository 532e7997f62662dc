// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "interchange/ListTexts.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace tsr2 {

namespace {
// Day zero of the date-time values: the integer part of a value counts days from it, and the
// fraction is the time of day.
const QDate kEpoch(1899, 12, 30);

// Two-digit years are read as 1900-1999; a passage is planned now, so take them as 20xx.
QDateTime TwoDigitYear(QDateTime dt, const QString& form)
{
    // A form without "yyyy" that gave a year before 2000 is moved on a century: "6/1/26" read as
    // "M/d/yy" gives 1926 and is returned as 2026. Four-digit forms keep the year as typed.
    if (!form.contains(QLatin1String("yyyy")) && dt.date().year() < 2000) dt = dt.addYears(100);
    return dt;
}
}

QDateTime SerialToDateTime(SerialDateTime value)
{
    // Floor, not truncation, so a value before day zero still has a positive fraction: -0.25 gives
    // day -1 and 18:00, which is 1899-12-29 18:00.
    const double days = std::floor(value);
    qint64 ms = std::llround((value - days) * 86400000.0);
    QDate d = kEpoch.addDays(static_cast<qint64>(days));
    // Rounding the fraction can reach a whole day (0.9999999999 of a day rounds to 86400000 ms);
    // it is carried into the next date because QTime ends at 23:59:59.999.
    if (ms >= 86400000) {
        d = d.addDays(1);
        ms -= 86400000;
    }
    return QDateTime(d, QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}

SerialDateTime DateTimeToSerial(const QDateTime& value)
{
    // The inverse of SerialToDateTime: 1900-01-01 12:00 gives 2 + 0.5 = 2.5. Only the date and
    // wall-clock fields count, not the time spec.
    return static_cast<double>(kEpoch.daysTo(value.date())) + value.time().msecsSinceStartOfDay() / 86400000.0;
}

QString LongTimeFormat()
{
    QString f = QLocale().timeFormat(QLocale::LongFormat);
    // Removes each run of "t" letters that stands as a word, with the blanks around it: "h:mm:ss
    // AP t" becomes "h:mm:ss AP".
    f.remove(QRegularExpression(QStringLiteral("\\s*\\bt+\\b\\s*")));
    return f.trimmed();
}

std::string ListDateText(SerialDateTime value)
{
    return QLocale().toString(SerialToDateTime(value).date(), QLocale::ShortFormat).toStdString();
}

std::string ListTimeText(SerialDateTime value)
{
    return QLocale().toString(SerialToDateTime(value).time(), LongTimeFormat()).toStdString();
}

std::optional<SerialDateTime> ParseDateTimeText(const QString& text)
{
    const QString t = text.simplified();
    if (t.isEmpty()) return std::nullopt;
    const QLocale loc;
    QStringList dateForms;
    for (QString f : {loc.dateFormat(QLocale::ShortFormat), loc.dateFormat(QLocale::LongFormat)}) {
        // Spreadsheets often copy four-digit years into a two-digit system form.
        if (f.contains(QLatin1String("yy")) && !f.contains(QLatin1String("yyyy")))
            dateForms << QString(f).replace(QLatin1String("yy"), QLatin1String("yyyy"));
        dateForms << f;
    }
    dateForms << QStringLiteral("yyyy-MM-dd");
    const QStringList timeForms = {LongTimeFormat(), loc.timeFormat(QLocale::ShortFormat),
                                   QStringLiteral("HH:mm:ss"), QStringLiteral("HH:mm")};
    // The first date form, and within it the first time form, that reads the text wins. A date
    // with no time fits only the date-only attempt after the time loop, which gives midnight.
    for (const QString& df : dateForms) {
        for (const QString& tf : timeForms) {
            QDateTime dt = loc.toDateTime(t, df + ' ' + tf);
            if (dt.isValid()) return DateTimeToSerial(TwoDigitYear(dt, df));
        }
        QDate d = loc.toDate(t, df);
        if (d.isValid()) return DateTimeToSerial(TwoDigitYear(QDateTime(d, QTime(0, 0)), df));
    }
    QDateTime iso = QDateTime::fromString(t, Qt::ISODate);
    if (iso.isValid()) {
        // A "Z" or offset stamp is turned into local time, so it is stored as a local wall clock
        // like the other forms.
        if (iso.timeSpec() != Qt::LocalTime) iso = iso.toLocalTime();
        return DateTimeToSerial(iso);
    }
    return std::nullopt;
}

}  // namespace tsr2
