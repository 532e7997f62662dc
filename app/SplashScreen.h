// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up picture with the program's version.
#pragma once

#include <QPixmap>
#include <QWidget>

namespace tsr2::app {

// The executable's version text, e.g. "2.0.0".
QString ProgramVersion();

// The program's picture: sea, a compass rose and the name, drawn at `size` (logical
// pixels) and at the screen's pixel ratio `dpr`.
QPixmap ProgramPicture(QSize size, qreal dpr = 1);

// The place of the name in a picture of `size`, and its font: the largest that fits
// the place whole (from a sixth of the height down).
QRectF ProgramTitleRect(QSize size);
QFont ProgramTitleFont(const QFont& base, QSize size);

class SplashScreen : public QWidget {
    Q_OBJECT
public:
    explicit SplashScreen(QWidget* parent = nullptr);
    QString VersionText() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QPixmap picture_;
};

}  // namespace tsr2::app
