// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The About box: picture, version, the maker's web address, OK.
#pragma once

#include <QDialog>

class QLabel;

namespace tsr2::app {

// The maker's web site, opened from the About box and the Help menu.
extern const char* const kMakerWebSite;

class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget* parent = nullptr);
    QString VersionText() const;

private:
    QLabel* version_ = nullptr;
};

}  // namespace tsr2::app
