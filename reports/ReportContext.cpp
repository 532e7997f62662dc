// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "reports/ReportContext.h"

#include "settings/Settings.h"

#include <QBuffer>
#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QLocale>

#include <cmath>

namespace tsr2 {

ReportSettings ReportSettingsFrom(const SettingsRecord& record, int month)
{
    ReportSettings s;
    s.Units = record.Units;
    s.UseCurrents = record.UseCurrents;
    s.AvgWindFlag = record.AvgWindFlag;
    s.AvgCurrFlag = record.AvgCurrFlag;
    s.DataResolution = record.DataResolution == 5 ? 5 : 1;
    s.Month = month >= 1 && month <= 12 ? month : 1;
    return s;
}

std::function<std::string(SerialDateTime)> LocaleShortDate()
{
    return [](SerialDateTime t) {
        if (!std::isfinite(t) || std::fabs(t) > 3e6) return std::string("?");
        const QDate d = QDate(1899, 12, 30).addDays(static_cast<qint64>(std::floor(t)));
        return QLocale::system().toString(d, QLocale::ShortFormat).toStdString();
    };
}

std::function<std::string(SerialDateTime)> LocaleShortDateTime()
{
    return [](SerialDateTime t) {
        if (!std::isfinite(t) || std::fabs(t) > 3e6) return std::string("?");
        const qint64 minutes = std::llround(t * 1440.0);
        const qint64 day = minutes >= 0 ? minutes / 1440 : -((-minutes + 1439) / 1440);
        const QDate date = QDate(1899, 12, 30).addDays(day);
        const QTime time = QTime(0, 0).addSecs((minutes - day * 1440) * 60);
        // To the minute, as the simulation's times mean: no seconds even where the
        // locale's short time has them.
        const QLocale locale = QLocale::system();
        QString timeFormat = locale.timeFormat(QLocale::ShortFormat);
        timeFormat.remove(QRegularExpression(QStringLiteral("[:.]?ss")));
        return (locale.toString(date, QLocale::ShortFormat) + QLatin1Char(' ') + locale.toString(time, timeFormat))
            .toStdString();
    };
}

PageSetup LocalePageSetup()
{
    return QLocale::system().measurementSystem() == QLocale::ImperialUSSystem ? PageSetup::Letter() : PageSetup::A4();
}

SerialDateTime TodayDate()
{
    return static_cast<SerialDateTime>(QDate(1899, 12, 30).daysTo(QDate::currentDate()));
}

ReportPicture MapPictureFrom(const QImage& image)
{
    ReportPicture p;
    if (image.isNull()) return p;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.convertToFormat(QImage::Format_RGB32).save(&buffer, "PNG");
    p.Png.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    p.PixelWidth = image.width();
    p.PixelHeight = image.height();
    return p;
}

}  // namespace tsr2
