// Route exchange commands of the main window: File > Export Passage As... > GPX / KML
// and File > Import Passage From... > MaxSea WPT File. The writers and the reader
// live in interchange/; this is the dialog flow around them.
#pragma once

#include "interchange/GpxKmlExport.h"

#include <QObject>
#include <functional>
#include <string>

namespace tsr2 {
class PassageWorkspace;
}

namespace tsr2::app {

class UiPrompts;

class ExchangeCommands : public QObject {
    Q_OBJECT
public:
    ExchangeCommands(tsr2::PassageWorkspace& ws, UiPrompts& prompts, QObject* parent = nullptr);

    // Window hooks (optional).
    std::function<void()> leaveAddMode;  // press Stop Adding Waypoints

    // Export the active passage: save dialog, extension check, writer, remembered
    // folder. True when a file was written.
    bool Export(tsr2::ExportFormat format);

    // Open dialog, then ImportMaxSeaFile on the first chosen file. True when a new
    // passage was opened.
    bool ImportMaxSea();
    // The import of one file with its messages (also used after the dialog).
    bool ImportMaxSeaFile(const std::string& path);

private:
    void LeaveAddMode();

    tsr2::PassageWorkspace& ws_;
    UiPrompts& prompts_;
};

}  // namespace tsr2::app
