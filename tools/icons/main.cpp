// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// tsr2_icons: renders the program's SVG icons into the PNG sizes desktops look for.
//   tsr2_icons OUTDIR SIZE[,SIZE...] NAME.svg...
// writes OUTDIR/<size>x<size>/<NAME>.png for every icon and size.
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

// Renders each SVG named on the command line into square PNG images, one per requested size, under
// OUTDIR/<size>x<size>/. The whole size list is checked before any SVG is read, so a bad size
// exits with code 2 and writes nothing. An unreadable SVG or a failed write stops the run with
// code 1, and files already written stay in place.
int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: tsr2_icons OUTDIR SIZE[,SIZE...] ICON.svg...\n");
        return 2;
    }
    const QString out = args[1];
    QList<int> sizes;
    for (const QString& s : args[2].split(QLatin1Char(','))) {
        bool ok = false;
        const int n = s.toInt(&ok);
        // Sizes outside 8 to 1024 pixels stop the run, as does an item that is not a whole number,
        // such as "48px" or the empty item in "32,,64".
        if (!ok || n < 8 || n > 1024) {
            std::fprintf(stderr, "tsr2_icons: bad size '%s'\n", qPrintable(s));
            return 2;
        }
        sizes << n;
    }
    for (int i = 3; i < args.size(); ++i) {
        QSvgRenderer svg(args[i]);
        if (!svg.isValid()) {
            std::fprintf(stderr, "tsr2_icons: %s is not a readable SVG file\n", qPrintable(args[i]));
            return 1;
        }
        for (int size : sizes) {
            QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
            // A new QImage holds undefined pixels, so it is cleared first; otherwise areas the SVG
            // leaves empty would keep leftover data.
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            svg.render(&painter);
            painter.end();
            const QString dir = QStringLiteral("%1/%2x%2").arg(out).arg(size);
            QDir().mkpath(dir);
            // completeBaseName drops only the last suffix, so "app.tool.svg" becomes
            // "app.tool.png".
            const QString file = dir + QLatin1Char('/') + QFileInfo(args[i]).completeBaseName() + QStringLiteral(".png");
            if (!image.save(file)) {
                std::fprintf(stderr, "tsr2_icons: cannot write %s\n", qPrintable(file));
                return 1;
            }
        }
    }
    return 0;
}
