// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/AboutBox.h"

#include "app/SplashScreen.h"
#include "interchange/GpxKmlExport.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tsr2::app {

// One address for the program everywhere: the one the exported files name.
const char* const kMakerWebSite = tsr2::MakerWebSite;

AboutBox::AboutBox(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About Tessaroute 2"));
    auto* lay = new QVBoxLayout(this);
    auto* pic = new QLabel(this);
    pic->setObjectName(QStringLiteral("lblPicture"));
    pic->setPixmap(ProgramPicture(QSize(360, 180), devicePixelRatioF()));
    lay->addWidget(pic);
    version_ = new QLabel(QStringLiteral("Version: ") + ProgramVersion(), this);
    version_->setObjectName(QStringLiteral("lblVersion"));
    lay->addWidget(version_);
    auto* link = new QLabel(
        QStringLiteral("<a href=\"%1\">%1</a>").arg(QString::fromLatin1(kMakerWebSite)), this);
    link->setObjectName(QStringLiteral("lblWeb"));
    link->setOpenExternalLinks(true);
    link->setTextInteractionFlags(Qt::TextBrowserInteraction);
    lay->addWidget(link);
    // The shipped locations database holds lights from OpenStreetMap, whose licence
    // asks for this credit wherever the data is used.
    auto* credits = new QLabel(
        QStringLiteral("Locations: World Port Index and List of Lights (NGA), Natural Earth, and lights "
                       "&copy; <a href=\"https://www.openstreetmap.org/copyright\">OpenStreetMap contributors</a>, "
                       "available under the Open Database License (ODbL)."),
        this);
    credits->setObjectName(QStringLiteral("lblDataCredits"));
    credits->setWordWrap(true);
    credits->setOpenExternalLinks(true);
    credits->setTextInteractionFlags(Qt::TextBrowserInteraction);
    lay->addWidget(credits);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    lay->addWidget(buttons);
    setFixedSize(sizeHint());
}

QString AboutBox::VersionText() const
{
    return version_->text();
}

}  // namespace tsr2::app
