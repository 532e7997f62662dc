// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// "Find Route": the fastest route through the pilot charts from a start to a
// destination for the active passage's vessel, on its departure date (the chart month
// follows the clock) or in a month, within the limits the sailor sets. The search runs
// on a thread of its own; its isochrones and the route are handed to the window to draw
// as they grow. "Use This Route" and "New Passage from Route" give the route back to the
// window, which makes it one undo step or a new passage.
#pragma once

#include "climate/RouteFinder.h"
#include "passage/PassageRecords.h"

#include <QDialog>
#include <QFutureWatcher>
#include <QTimer>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace tsr2 {

class CycloneClimatology;
class LandIndex;

class RouteFinderDialog : public QDialog {
    Q_OBJECT
public:
    struct Hooks {
        // Draws the isochrones found so far and the route (empty while searching).
        std::function<void(const std::vector<RouteIsochrone>&, const std::vector<GeoPoint>&)> showOnMap;
        // "Use This Route": the passage the route makes, for the active passage.
        std::function<void(const RouteResult&, const RouteRequest&)> useRoute;
        // "New Passage from Route".
        std::function<void(const RouteResult&, const RouteRequest&)> newPassage;
    };

    // `passage`: start, destination, vessel profile and departure come from it.
    // `cellFolder`: the pilot chart folder the search reads on its own thread.
    // `land` and `cyclones` (may be null) must outlive the dialog.
    RouteFinderDialog(const PassageData& passage, const SimulationSettings& settings, int month, std::string cellFolder,
                      const LandIndex& land, const CycloneClimatology* cyclones, Hooks hooks, QWidget* parent = nullptr);
    ~RouteFinderDialog() override;

    // The request the fields make; "" in `error` or the first problem with them.
    RouteRequest Request(std::string& error) const;
    void StartSearch();
    void StopSearch();
    // After "Pick on Map" for the start or the destination, a click on the map places it:
    // true when the click was taken (the window hands every left click on the globe here).
    bool MapClicked(double lat, double lon);
    bool PickingOnMap() const { return picking_ >= 0; }
    // The locations database "Location..." offers for the start and the destination.
    void SetLocationsDatabase(std::string path) { locationsPath_ = std::move(path); }
    // Places the start (0) or the destination (1) at a location of the database, chosen
    // in a small window with a search field. Tests replace the choice.
    std::function<bool(QWidget* parent, const std::string& path, GeoPoint& where, QString& name)> chooseLocation;
    void ChooseLocation(int end);
    bool Running() const;
    void WaitForSearch();  // returns when the search in progress (if any) has finished
    const RouteResult& Result() const { return result_; }
    QString ResultText() const;

signals:
    void searchFinished();

private:
    void Finished();
    void Poll();
    void ShowResult();

    PassageData passage_;
    SimulationSettings settings_;
    std::string cellFolder_;
    const LandIndex& land_;
    const CycloneClimatology* cyclones_;
    Hooks hooks_;

    QLineEdit* fromLat_ = nullptr;
    QLineEdit* fromLon_ = nullptr;
    QLineEdit* toLat_ = nullptr;
    QLineEdit* toLon_ = nullptr;
    QRadioButton* dateMode_ = nullptr;
    QRadioButton* monthMode_ = nullptr;
    QDateTimeEdit* departure_ = nullptr;
    QComboBox* month_ = nullptr;
    QDoubleSpinBox* maxGales_ = nullptr;
    QCheckBox* iceLimit_ = nullptr;
    QDoubleSpinBox* minSea_ = nullptr;
    QDoubleSpinBox* maxCyclone_ = nullptr;
    QPushButton* run_ = nullptr;
    QPushButton* stop_ = nullptr;
    QPushButton* use_ = nullptr;
    QPushButton* newPassage_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* resultText_ = nullptr;
    int picking_ = -1;  // 0 start, 1 destination, -1 none
    std::string locationsPath_;

    RouteRequest request_;
    RouteResult result_;
    std::atomic<bool> stopRequested_{false};
    std::atomic<double> fraction_{0};
    std::mutex isoMutex_;
    std::vector<RouteIsochrone> isochrones_;  // as the search hands them over
    bool isochronesChanged_ = false;
    QTimer poll_;
    QFutureWatcher<RouteResult> watcher_;
    bool finishedHandled_ = true;
};

}  // namespace tsr2
