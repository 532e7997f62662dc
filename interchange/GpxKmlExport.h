// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// GPX 1.1 and KML 2.2 export of a passage, for other navigation and mapping software.
//
// Texts in a passage (description, notes) are Windows-1252 bytes, as the passage
// files hold them; the writers convert them to UTF-8 with that code page and drop
// the few control characters XML 1.0 cannot carry. The passage name is the file
// name, already UTF-8.
#pragma once

#include "passage/PassageRecords.h"

#include <QByteArray>
#include <QDateTime>

#include <string>

namespace tsr2 {

// The maker's web site, named in the creator attribute and the metadata link.
inline constexpr const char* MakerWebSite = "https://www.kelpforge.com";

// Texts of the main window's export command.
inline constexpr const char* ExportDialogTitle = "Export Passage As...";
inline constexpr const char* GpxDefaultExtension = "gpx";
inline constexpr const char* KmlDefaultExtension = "kml";
inline constexpr const char* GpxFileFilter = "GPX Files (*.gpx)|*.GPX";
inline constexpr const char* KmlFileFilter = "KML Files (*.kml)|*.KML";
inline constexpr const char* NoOpenPassageToExportMessage = "There are no open passages to save.";
inline constexpr const char* GpxExtensionMessage = "The Passage must be exported with the .GPX file extension.";
inline constexpr const char* KmlExtensionMessage = "The Passage must be exported with the .KML file extension.";
inline constexpr const char* LastExportDirectorySetting = "LastExportDirectory";

enum class ExportFormat { Gpx, Kml };

// "gpx" / "kml": the save dialog's default extension.
const char* ExportDefaultExtension(ExportFormat format);
// The save dialog's filter in the "Caption|*.EXT" form.
const char* ExportFileFilter(ExportFormat format);
// The error shown when the chosen name has the wrong extension.
const char* ExportExtensionMessage(ExportFormat format);

// A number as the pattern "0.###": at most three decimals, trailing zeros dropped,
// no thousands separator, "." whatever the locale. Halves round away from zero on
// the number's shortest decimal form (so 1.0005 gives "1.001"); "-0" comes out as "0".
std::string FormatExportNumber(double value);

// The passage name of both files: the file name without its folder ("" when unsaved).
std::string ExportPassageName(const PassageData& passage);

// The name the save dialog proposes: a ".TR2" passage's file name (without folder)
// with the extension changed to ".gpx"/".kml"; any other file name unchanged.
std::string ProposedExportFileName(const std::string& passageFileName, ExportFormat format);

// True when `fileName` ends in ".GPX"/".KML", compared without regard to case.
bool HasExportExtension(const std::string& fileName, ExportFormat format);

// The documents themselves. `now` fills the GPX metadata time (written in UTC).
QByteArray GpxDocument(const PassageData& passage, const QDateTime& now);
QByteArray KmlDocument(const PassageData& passage);

// Writers: write the document to `fileName` through a temporary file in the same
// folder, replacing any existing file only once the new one is complete. Return
// "" on success, otherwise the error text (the previous file is left as it was).
std::string WriteGpxFile(const PassageData& passage, const std::string& fileName);
std::string WriteKmlFile(const PassageData& passage, const std::string& fileName);

// The export command after the save dialog: the extension check, then the writer.
std::string ExportPassage(const PassageData& passage, const std::string& fileName,
                          ExportFormat format);

}  // namespace tsr2
