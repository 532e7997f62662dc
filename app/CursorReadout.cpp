// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/CursorReadout.h"

#include "app/MainWindow.h"
#include "map/MapView.h"
#include "map/PassageLayers.h"
#include "map/RoseDrawing.h"
#include "settings/Settings.h"
#include "climate/CycloneClimatology.h"
#include "climate/PassageSimulator.h"
#include "navigation/MagVar.h"
#include "passage/Passage.h"

#include <QEvent>
#include <QLabel>
#include <QToolTip>

#include <cstring>

namespace tsr2::app {

namespace {

constexpr int kLongHintMs = 30000;

}  // namespace

CursorReadout::CursorReadout(tsr2::MapView* map, tsr2::PassageWorkspace* workspace, tsr2::PassageLayers* layers,
                             const WeatherPanel& panel, QLabel* positionPanel, QLabel* variationPanel,
                             const std::string& coefficientFile, QObject* parent)
    : QObject(parent), map_(map), ws_(workspace), layers_(layers), panel_(panel), position_(positionPanel),
      variation_(variationPanel)
{
    // Loaded here once; every read-out re-initialises from the tables in memory.
    tsr2::MagVar& model = tsr2::MagneticModel();
    model.SetCoefficientFile(coefficientFile);
    try {
        model.Initialise();
    } catch (const std::exception& e) {
        magError_ = QString::fromLocal8Bit(e.what());
    }
    cyclones = []() { return tsr2::ProgramSimulator().Cyclones(); };
    if (map_) connect(map_, &tsr2::MapView::mouseMove, this, &CursorReadout::mouseMoved);
    if (panel_.windRosePicture) panel_.windRosePicture->installEventFilter(this);
}

bool CursorReadout::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::PaletteChange && watched == panel_.windRosePicture && lastValid_)
        DrawRoses(lastCell_, lastFlags_);
    return QObject::eventFilter(watched, e);
}

void CursorReadout::DrawRoses(const PilotChartCell& cell, int flags)
{
    if ((flags & 1) && panel_.windRosePicture)
        panel_.windRosePicture->setPixmap(
            tsr2::RoseReadoutPicture(cell, tsr2::RoseKind::Wind, panel_.windRosePicture->size()));
    if ((flags & 2) && panel_.currentRosePicture)
        panel_.currentRosePicture->setPixmap(
            tsr2::RoseReadoutPicture(cell, tsr2::RoseKind::Current, panel_.currentRosePicture->size()));
}

void CursorReadout::mouseMoved(const tsr2::MapMouseEvent& e)
{
    if (!e.onGlobe) {
        if (position_) position_->clear();
        if (variation_) variation_->clear();
        return;
    }
    if (position_) position_->setText(PositionReadoutText(e.lat, e.lon));
    if (variation_) {
        const QDate date = magVarDate ? magVarDate() : QDate::currentDate();
        if (magError_.isEmpty()) {
            tsr2::MagVar& model = tsr2::MagneticModel();
            try {
                model.Initialise();
                const tsr2::MagVarValues v = model.Evaluate(e.lat, e.lon, 0,
                                                            tsr2::MagVarDecimalYear(date.year(), date.month(), date.day()));
                variation_->setText(MagneticVariationText(v.declination, date));
            } catch (const std::exception& ex) {
                magError_ = QString::fromLocal8Bit(ex.what());
            }
        }
        if (!magError_.isEmpty()) variation_->setText(QStringLiteral("Magnetic Variation: ") + magError_);
    }
    ShowWeather(e.lat, e.lon);
    ShowCyclones(e.lat, e.lon);
    ShowHover(e);
}

void CursorReadout::ShowWeather(double lat, double lon)
{
    const tsr2::SettingsRecord& st = tsr2::Settings;
    const int resolution = st.DataResolution == 5 ? 5 : 1;
    PilotChartCell cell;
    try {
        cell = tsr2::GlobalPilotChartReader().Read(resolution, month ? month() : 1, lon, lat);
    } catch (const std::exception& ex) {
        for (QLabel* l : panel_.values)
            if (l) l->setText(QStringLiteral("No Data"));
        if (panel_.windRosePicture) panel_.windRosePicture->setToolTip(QString::fromLocal8Bit(ex.what()));
        return;
    }
    const WeatherReadoutTexts t = WeatherReadout(cell, resolution, st.DisplayWindRose, st.DisplayCurrentRose, st.Units);
    // The current cell of the program follows the cursor (marked as the read-out marks it).
    tsr2::CurrentPilotChartCell() = cell;

    auto lines = [](QLabel* caption, QLabel* picture, QLabel* a, QLabel* b, bool rose, const QString& capText,
                    const QString& first, const QString& second) {
        if (caption) caption->setText(capText);
        if (picture) picture->setVisible(rose);
        if (a) {
            a->setVisible(!rose);
            if (!rose) a->setText(QStringLiteral("Weighted Avg:\n") + first);
        }
        if (b) {
            b->setVisible(!rose);
            if (!rose) b->setText(QStringLiteral("Highest %:\n") + second);
        }
    };
    lines(panel_.windRoseCaption, panel_.windRosePicture, panel_.windWeighted, panel_.windHighest, t.windRose,
          t.windCaption, t.windWeighted, t.windHighest);
    lines(panel_.currentRoseCaption, panel_.currentRosePicture, panel_.currentWeighted, panel_.currentHighest,
          t.currentRose, t.currentCaption, t.currentWeighted, t.currentHighest);
    // Pictures are redrawn only for a new cell.
    const int flags = (t.windRose ? 1 : 0) | (t.currentRose ? 2 : 0);
    const bool same = lastValid_ && flags == lastFlags_ && std::memcmp(&cell, &lastCell_, sizeof cell) == 0;
    if (!same) {
        DrawRoses(cell, flags);
        lastCell_ = cell;
        lastFlags_ = flags;
        lastValid_ = true;
    }
    for (int i = 0; i < panel_.values.size() && i < int(t.values.size()); ++i)
        if (panel_.values[i]) panel_.values[i]->setText(t.values[std::size_t(i)]);
}

void CursorReadout::ShowCyclones(double lat, double lon)
{
    if (!panel_.cyclones) return;
    const tsr2::CycloneClimatology* climatology = cyclones ? cyclones() : nullptr;
    QString text;
    if (climatology) {
        try {
            text = QString::fromStdString(tsr2::CycloneReadoutText(*climatology, lat, lon, month ? month() : 1));
        } catch (const std::exception&) {
            text.clear();  // a position the climatology has no cell for
        }
    }
    panel_.cyclones->setText(text);
    panel_.cyclones->setVisible(!text.isEmpty());
}

void CursorReadout::SetHint(const QString& text, int pauseMs, QPoint globalPos)
{
    hint_ = text;
    hintPause_ = pauseMs;
    if (showHint) {
        showHint(text, globalPos);
        return;
    }
    if (text.isEmpty()) QToolTip::hideText();
    else QToolTip::showText(globalPos, text, map_, {}, pauseMs);
}

void CursorReadout::ShowHover(const tsr2::MapMouseEvent& e)
{
    if (!map_) return;
    const tsr2::MapObjectRef ref = map_->objectAt(e.pixel);
    const QPoint global = map_->mapToGlobal(e.pixel);
    const tsr2::MapPointObject* o = ref.object();
    if (!o) {
        if (!hint_.isEmpty() || hintPause_ != 0) SetHint({}, 0, global);
        return;
    }
    if (o->tag == tsr2::kWaypointTag) {
        const int tab = layers_ ? layers_->tabOfLayer(ref.layer) : -1;
        const tsr2::PassageData* p = ws_ && tab >= 0 ? ws_->Passage(tab) : nullptr;
        if (!p) return;
        SetHint(WaypointHintText(*p, o->title.toInt(), tsr2::Settings.Units.DistanceUnits), kLongHintMs, global);
    } else if (o->tag == tsr2::kNoonPositionTag) {
        SetHint(o->title, kLongHintMs, global);
    }
}

}  // namespace tsr2::app
