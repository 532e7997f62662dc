// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The report window (ReportWindow, caption "Report"): a print preview of one report
// with paging, zoom and printing through the system's printer dialog, and the
// "Save Report As..." menu that saves the same report, rebuilt, as HTML, DHTML,
// paged HTML, paged DHTML, RTF or PDF.
#pragma once

#include "ui/UiPrompts.h"
#include "reports/ReportDocument.h"
#include "reports/ReportLayout.h"
#include "reports/ReportWriters.h"

#include <QDialog>
#include <QScrollArea>
#include <functional>
#include <memory>

class QLabel;
class QMenuBar;

namespace tsr2::app {

class UiPrompts;

// One page of a laid-out report at a zoom; the hand cursor over text.
class ReportPreview : public QScrollArea {
    Q_OBJECT
public:
    explicit ReportPreview(QWidget* parent = nullptr);

    void SetLayout(std::shared_ptr<const tsr2::ReportLayout> layout);
    const tsr2::ReportLayout* Layout() const { return layout_.get(); }
    int Page() const { return page_; }
    int PageCount() const { return layout_ ? layout_->PageCount() : 0; }
    void SetPage(int page);
    double Zoom() const { return zoom_; }  // 1 = the page at its printed size on a 96-dpi screen
    void SetZoom(double zoom);
    void FitWidth();
    void FitPage();
    // Whether text lies under a point of the shown page, in viewport coordinates or in
    // the page's own.
    bool TextUnder(QPoint viewportPos) const;
    bool TextOnPage(QPointF onPage) const;

signals:
    void pageChanged(int page);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void Render();
    std::shared_ptr<const tsr2::ReportLayout> layout_;
    QLabel* pageLabel_ = nullptr;
    int page_ = 0;
    double zoom_ = 1;
};

class ReportWindow : public QDialog {
    Q_OBJECT
public:
    ReportWindow(UiPrompts& prompts, QWidget* parent = nullptr);

    static constexpr const char* kCaption = "Report";

    // Builds the report afresh (set by whoever opens the window).
    std::function<void(tsr2::ReportDocument&)> build;
    // Opens the help on reports.
    std::function<void()> help;

    // Rebuilds and shows the report (done when the window is shown).
    void Rebuild();
    // "Save Report As..." in one form: the save dialog, then a fresh build saved there.
    // True when a file was written.
    bool SaveAs(tsr2::ReportFormat format);
    // Prints through the system's printer dialog.
    void PrintReport();

    const tsr2::ReportDocument& Document() const { return doc_; }
    ReportPreview* Preview() const { return preview_; }
    QMenuBar* Menu() const { return menu_; }
    QString StartFolder() const { return startFolder_; }

    // Placement: "PreviewTop", "PreviewLeft", "PreviewWidth", "PreviewHeight" and
    // "PreviewPath", read in that order until one is missing.
    void ReadPlacement();
    void WritePlacement() const;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void done(int r) override;

private:
    void UpdatePageLabel();
    // Prompts whose dialogs belong to this window (the given ones when they show none).
    std::unique_ptr<UiPrompts> ownPrompts_;
    UiPrompts& prompts_;
    tsr2::ReportDocument doc_;
    std::shared_ptr<tsr2::ReportLayout> layout_;
    ReportPreview* preview_ = nullptr;
    QMenuBar* menu_ = nullptr;
    QLabel* pageText_ = nullptr;
    QString startFolder_;
    bool placementWritten_ = false;
};

}  // namespace tsr2::app
