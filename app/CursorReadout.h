// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What the main window reports about the point under the cursor on every mouse
// move over the world map: position and magnetic variation in the status bar, the
// pilot chart cell's climatology in the weather panel (rose pictures or vector
// lines, the nine values and the month's tropical cyclone chance), and a long hint
// over a waypoint (distance and course to the next one, and its notes) or a
// predicted noon position.
//
// The magnetic model is loaded once at construction; a read-out never touches the disk
// (the pilot chart files stay mapped by their reader).
#pragma once

#include "climate/PilotChart.h"
#include "navigation/UnitSettings.h"

#include <QDate>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class QLabel;

namespace tsr2 {
class CycloneClimatology;
class MapView;
class PassageLayers;
class PassageWorkspace;
struct MapMouseEvent;
struct PassageData;
}  // namespace tsr2

namespace tsr2::app {

struct WeatherPanel;

// "12° 30.00' N  61° 15.00' W"
QString PositionReadoutText(double lat, double lon);
// "Magnetic Variation: -14.52° for 13/12/2026"
QString MagneticVariationText(double declination, const QDate& date);
// Texts as wide as the widest the two status panels can show (every digit, both
// hemispheres, every month of the date), to size the panels by.
QStringList PositionReadoutSamples();
QStringList MagneticVariationSamples();
// Makes a status panel wide enough for the widest of `samples` (and its own text) in its
// font, with a few pixels to spare inside its frame, and never narrower than `designed`,
// so that the hemisphere letter and the date are never cut.
void FitReadoutPanel(QLabel* panel, const QStringList& samples, int designed);
// "12.3 Knots @ 045°"
QString VectorLineText(double knots, int direction);

// The weather panel's texts for a cell (after FormatCellValues marked a cell without data).
struct WeatherReadoutTexts {
    bool windRose = true, currentRose = true;  // pictures instead of vector lines
    QString windCaption, currentCaption;
    QString windWeighted, windHighest, currentWeighted, currentHighest;  // the vector lines
    std::array<QString, 9> values;  // mean wind, gales, waves, sea, air, dew point, pressure, heavy, light icing
};
WeatherReadoutTexts WeatherReadout(PilotChartCell& cell, int resolution, bool windRose, bool currentRose,
                                   const UnitSettings& units);

// The hint over waypoint `number` of `passage`: distances in NM (distanceUnits 0) or km (1).
QString WaypointHintText(const tsr2::PassageData& passage, int number, int distanceUnits);

class CursorReadout : public QObject {
    Q_OBJECT
public:
    // `coefficientFile` is the magnetic model's file ("WMM.COF"); `month` the pilot
    // chart month, `magVarDate` the date of the magnetic variation.
    CursorReadout(tsr2::MapView* map, tsr2::PassageWorkspace* workspace, tsr2::PassageLayers* layers,
                  const WeatherPanel& panel, QLabel* positionPanel, QLabel* variationPanel,
                  const std::string& coefficientFile, QObject* parent = nullptr);

    std::function<int()> month;
    std::function<QDate()> magVarDate;
    // The tropical cyclone climatology for the weather panel's cyclone line (null: the
    // line is hidden). The default asks the program's simulator, which the window gives it.
    std::function<const tsr2::CycloneClimatology*()> cyclones;
    // Shows or hides the long hint; the default uses tool tips at the cursor.
    std::function<void(const QString& text, QPoint globalPos)> showHint;

    // One mouse move (connected to the map's mouseMove).
    void mouseMoved(const tsr2::MapMouseEvent& e);

    const QString& hint() const { return hint_; }
    int hintHidePauseMs() const { return hintPause_; }
    const QString& magneticModelError() const { return magError_; }

protected:
    // The rose pictures are drawn in the window's colours: a new palette (the night
    // look) draws them again.
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void ShowWeather(double lat, double lon);
    void ShowCyclones(double lat, double lon);
    void DrawRoses(const PilotChartCell& cell, int flags);
    void ShowHover(const tsr2::MapMouseEvent& e);
    void SetHint(const QString& text, int pauseMs, QPoint globalPos);

    QPointer<tsr2::MapView> map_;
    tsr2::PassageWorkspace* ws_;
    tsr2::PassageLayers* layers_;
    const WeatherPanel& panel_;
    QPointer<QLabel> position_, variation_;
    QString magError_;
    QString hint_;
    int hintPause_ = 0;
    // The last cell drawn, so the pictures are only redrawn when the cell changes.
    PilotChartCell lastCell_{};
    bool lastValid_ = false;
    int lastFlags_ = -1;
};

}  // namespace tsr2::app
