// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "reports/ReportWindow.h"

#include "ui/HelpController.h"

#include "ui/UiPrompts.h"
#include "ui/WindowPlacement.h"
#include "settings/Folders.h"
#include "settings/Settings.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace tsr2::app {

namespace {

const WindowPlaceNames kPlace{"PreviewTop", "PreviewLeft", "PreviewWidth", "PreviewHeight"};

constexpr double kScreenDpi = 96;

struct SaveForm {
    tsr2::ReportFormat format;
    const char* name;    // the action's object name
    const char* text;
};
const SaveForm kSaveForms[] = {
    {tsr2::ReportFormat::Html, "miSaveHTML", "&HTML"},
    {tsr2::ReportFormat::Dhtml, "miSaveDHTML", "&DHTML"},
    {tsr2::ReportFormat::PagedHtml, "miSavePagedHTML", "&Paged HTML"},
    {tsr2::ReportFormat::PagedDhtml, "miSavePagedDHTML", "P&aged DHTML"},
    {tsr2::ReportFormat::Rtf, "miSaveRTF", "&RTF"},
    {tsr2::ReportFormat::Pdf, "miSavePDF", "P&DF"},
};

}  // namespace

ReportPreview::ReportPreview(QWidget* parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("ReportPreview"));
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setBackgroundRole(QPalette::Dark);
    pageLabel_ = new QLabel;
    pageLabel_->setObjectName(QStringLiteral("PreviewPage"));
    pageLabel_->setMouseTracking(true);
    pageLabel_->installEventFilter(this);
    setWidget(pageLabel_);
    setWidgetResizable(false);
}

// Swaps in a new layout and keeps the current page only if the new layout still has it; an empty
// layout clamps to page 0. pageChanged is sent even when the page stays the same, so the window's
// page count is refreshed after every rebuild.
void ReportPreview::SetLayout(std::shared_ptr<const tsr2::ReportLayout> layout)
{
    layout_ = std::move(layout);
    page_ = std::clamp(page_, 0, std::max(0, PageCount() - 1));
    Render();
    emit pageChanged(page_);
}

// Asks for a page by number, clamped to the layout's range. Asking for the page already shown does
// nothing: no repaint, no scroll, no signal. Example: on the last of 5 pages, Next asks for page
// 5, which clamps to 4, and returns at once.
void ReportPreview::SetPage(int page)
{
    page = std::clamp(page, 0, std::max(0, PageCount() - 1));
    if (page == page_) return;
    page_ = page;
    Render();
    verticalScrollBar()->setValue(0);
    emit pageChanged(page_);
}

// Zoom stays between 0.1 and 5.0, so repeated Zoom In steps of 1.25 stop at 5.
void ReportPreview::SetZoom(double zoom)
{
    zoom_ = std::clamp(zoom, 0.1, 5.0);
    Render();
}

// Picks the zoom that makes the page as wide as the viewport less 24 pixels. Example: Letter width
// 612 pt is 8.5 in, or 816 px at 96 dpi; an 840 px viewport gives (840 - 24) / 816 = 1.0.
void ReportPreview::FitWidth()
{
    if (!layout_) return;
    const double pageInches = layout_->PageSizePoints().width() / 72;
    SetZoom((viewport()->width() - 24) / (pageInches * kScreenDpi));
}

// Takes the smaller of the width and height ratios, so the whole page fits both ways.
void ReportPreview::FitPage()
{
    if (!layout_) return;
    const QSizeF inches = layout_->PageSizePoints() / 72;
    SetZoom(std::min((viewport()->width() - 24) / (inches.width() * kScreenDpi),
                     (viewport()->height() - 24) / (inches.height() * kScreenDpi)));
}

// Renders the page in physical pixels, then tags the image with the device pixel ratio and sizes
// the label in logical pixels. Example: zoom 1 and ratio 2 render at 192 dpi, so a Letter page is
// 1632 px wide in a label 816 units wide.
void ReportPreview::Render()
{
    if (!layout_) {
        pageLabel_->clear();
        pageLabel_->resize(0, 0);
        return;
    }
    const double ratio = devicePixelRatioF();
    QImage img = layout_->PageImage(page_, kScreenDpi * zoom_ * ratio);
    img.setDevicePixelRatio(ratio);
    pageLabel_->setPixmap(QPixmap::fromImage(img));
    pageLabel_->resize(img.size() / ratio);
}

bool ReportPreview::TextUnder(QPoint viewportPos) const
{
    // The page lies inside the viewport: map down to it.
    return TextOnPage(pageLabel_->mapFrom(viewport(), viewportPos));
}

// The point is in the label's logical pixels, so dividing by 96 × zoom gives inches from the
// page's top left, which is what TextAt expects. The device pixel ratio plays no part here.
// Example: at zoom 1.5, x = 144 is 1 inch.
bool ReportPreview::TextOnPage(QPointF onPage) const
{
    if (!layout_) return false;
    return layout_->TextAt(page_, onPage / (kScreenDpi * zoom_));
}

// Only mouse moves on the page label change the cursor. The event is still handed on and not
// consumed. Mouse tracking, set in the constructor, makes these moves arrive with no button held.
bool ReportPreview::eventFilter(QObject* watched, QEvent* e)
{
    // The event comes in the page's own coordinates.
    if (watched == pageLabel_ && e->type() == QEvent::MouseMove)
        pageLabel_->setCursor(TextOnPage(static_cast<QMouseEvent*>(e)->position()) ? Qt::PointingHandCursor
                                                                                     : Qt::ArrowCursor);
    return QScrollArea::eventFilter(watched, e);
}

// prompts_ refers to the window's own prompts when ForWindow returns some, and to the caller's
// otherwise.
ReportWindow::ReportWindow(UiPrompts& prompts, QWidget* parent)
    // Modal and parented: it stays above the main window without staying above every
    // other program, and its save dialogs can come up above it.
    : QDialog(parent, Qt::Window),
      ownPrompts_(prompts.ForWindow(this)),
      prompts_(ownPrompts_ ? *ownPrompts_ : prompts)
{
    setObjectName(QStringLiteral("ReportWindow"));
    setWindowTitle(QString::fromLatin1(kCaption));
    setModal(true);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    menu_ = new QMenuBar(this);
    v->setMenuBar(menu_);
    QMenu* file = menu_->addMenu(QStringLiteral("&File"));
    QMenu* save = file->addMenu(QStringLiteral("Save Report As..."));
    save->setObjectName(QStringLiteral("mnuSaveReportAs"));
    // The format is copied out before the lambda captures it, so each menu item saves in its own
    // format.
    for (const SaveForm& f : kSaveForms) {
        QAction* a = save->addAction(QString::fromLatin1(f.text));
        a->setObjectName(QString::fromLatin1(f.name));
        const tsr2::ReportFormat format = f.format;
        connect(a, &QAction::triggered, this, [this, format]() { SaveAs(format); });
    }
    QAction* print = file->addAction(QStringLiteral("&Print..."), this, &ReportWindow::PrintReport);
    print->setObjectName(QStringLiteral("miPrint"));
    print->setShortcut(QKeySequence::Print);
    file->addSeparator();
    file->addAction(QStringLiteral("&Exit"), this, &QDialog::close)->setObjectName(QStringLiteral("miExit"));
    QMenu* helpMenu = menu_->addMenu(QStringLiteral("&Help"));
    // help may be unset; the menu item then does nothing.
    helpMenu->addAction(QStringLiteral("&Help with Reports"), this, [this]() {
        if (help) help();
    })->setObjectName(QStringLiteral("miHelpReports"));

    preview_ = new ReportPreview(this);
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("PreviewBar"));
    // Returns the new action so that a caller can add a shortcut to it.
    auto add = [&](const QString& text, const QString& tip, auto fn) {
        QAction* a = bar->addAction(text, this, fn);
        a->setToolTip(tip);
        return a;
    };
    add(QStringLiteral("|<"), QStringLiteral("First page"), [this]() { preview_->SetPage(0); });
    add(QStringLiteral("<"), QStringLiteral("Previous page"), [this]() { preview_->SetPage(preview_->Page() - 1); })
        ->setShortcut(QKeySequence(Qt::Key_PageUp));
    pageText_ = new QLabel(this);
    pageText_->setObjectName(QStringLiteral("PageText"));
    pageText_->setContentsMargins(8, 0, 8, 0);
    bar->addWidget(pageText_);
    add(QStringLiteral(">"), QStringLiteral("Next page"), [this]() { preview_->SetPage(preview_->Page() + 1); })
        ->setShortcut(QKeySequence(Qt::Key_PageDown));
    add(QStringLiteral(">|"), QStringLiteral("Last page"), [this]() { preview_->SetPage(preview_->PageCount() - 1); });
    bar->addSeparator();
    add(QStringLiteral("Zoom Out"), QStringLiteral("Zoom out"), [this]() { preview_->SetZoom(preview_->Zoom() / 1.25); })
        ->setShortcut(QKeySequence::ZoomOut);
    add(QStringLiteral("Zoom In"), QStringLiteral("Zoom in"), [this]() { preview_->SetZoom(preview_->Zoom() * 1.25); })
        ->setShortcut(QKeySequence::ZoomIn);
    add(QStringLiteral("Page Width"), QStringLiteral("Fit the page's width"), [this]() { preview_->FitWidth(); });
    add(QStringLiteral("Whole Page"), QStringLiteral("Show the whole page"), [this]() { preview_->FitPage(); });
    bar->addSeparator();
    add(QStringLiteral("Print..."), QStringLiteral("Print the report"), [this]() { PrintReport(); });
    v->addWidget(bar);
    v->addWidget(preview_, 1);
    // The page label follows every pageChanged, including those sent by SetLayout after a rebuild.
    connect(preview_, &ReportPreview::pageChanged, this, [this]() { UpdatePageLabel(); });
    UpdatePageLabel();
    tsr2::app::InstallContextHelp(this, tsr2::app::helpcontext::Reports);
}

// Shows at least "of 1", so an empty report reads "Page 1 of 1".
void ReportWindow::UpdatePageLabel()
{
    pageText_->setText(QStringLiteral("Page %1 of %2").arg(preview_->Page() + 1).arg(std::max(1, preview_->PageCount())));
}

// The layout holds a reference to doc_. Both the preview's shared pointer and layout_ must let go
// before doc_ is replaced. Without build, an empty document is laid out.
void ReportWindow::Rebuild()
{
    // The preview lays out what it shows; the old layout refers to the old document.
    preview_->SetLayout(nullptr);
    layout_.reset();
    doc_ = tsr2::ReportDocument{};
    if (build) build(doc_);
    layout_ = std::make_shared<tsr2::ReportLayout>(doc_);
    preview_->SetLayout(layout_);
    setWindowTitle(doc_.Title().empty() ? QString::fromLatin1(kCaption)
                                        : QStringLiteral("%1 - %2").arg(QString::fromLatin1(kCaption), QString::fromStdString(doc_.Title())));
}

// Returns false when the dialog is cancelled or gives an empty path, and reports the error text
// when saving fails. Each filter is a description and patterns joined by "|".
bool ReportWindow::SaveAs(tsr2::ReportFormat format)
{
    tsr2::FileDialogRequest req;
    req.title = "Save Report As...";
    req.overwritePrompt = true;
    req.initialDir = startFolder_.toStdString();
    if (format == tsr2::ReportFormat::Rtf) {
        req.defaultExt = "rtf";
        req.filter = "RTF files|*.RTF";
    } else if (format == tsr2::ReportFormat::Pdf) {
        req.defaultExt = "pdf";
        req.filter = "PDF files|*.PDF";
    } else {
        req.defaultExt = "htm";
        req.filter = "HTML files|*.HTM;*.HTML";
    }
    const auto chosen = prompts_.SaveFile(req);
    if (!chosen || chosen->empty()) return false;
    const QString path = QFileInfo(QString::fromStdString(*chosen)).absoluteFilePath();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Rebuild();  // every save builds the report afresh; the preview keeps this build
    std::string error;
    const bool ok = tsr2::SaveReport(doc_, format, path.toStdString(), error);
    QApplication::restoreOverrideCursor();
    if (!ok) prompts_.Error(error);
    return ok;
}

// The printer gets the report's page size with no margins, and full-page mode puts the painter's
// origin at the paper's top left, as PaintPage expects. The printer's pages are 1-based, and 0
// means no range was chosen. Example: a range of 3 to 10 on a 6-page report paints pages 2 through
// 5. A failed newPage stops the loop.
void ReportWindow::PrintReport()
{
    if (!layout_) return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setDocName(QString::fromStdString(doc_.Title()));
    printer.setPageLayout(QPageLayout(QPageSize(layout_->PageSizePoints(), QPageSize::Point), QPageLayout::Portrait,
                                      QMarginsF(0, 0, 0, 0)));
    printer.setFromTo(1, layout_->PageCount());
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Print Report"));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    if (dialog.exec() != QDialog::Accepted) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QPainter p;
    bool ok = p.begin(&printer);
    if (ok) {
        const int from = printer.fromPage() > 0 ? printer.fromPage() - 1 : 0;
        const int to = printer.toPage() > 0 ? std::min(printer.toPage(), layout_->PageCount()) - 1 : layout_->PageCount() - 1;
        for (int i = from; i <= to && ok; ++i) {
            if (i > from) ok = printer.newPage();
            if (ok) layout_->PaintPage(p, i, printer.resolution());
        }
        // end() is called even after a failed page, so the painter is always closed.
        ok = p.end() && ok;
    }
    QApplication::restoreOverrideCursor();
    if (!ok) prompts_.Err(QStringLiteral("The report could not be printed."));
}

// The window starts at half the screen's width and four fifths of its height, the placement read
// may override that, and the size is then kept to at least 300 × 200. The saved folder is read
// only when the placement and both saved sizes were found.
void ReportWindow::ReadPlacement()
{
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 1024);
    // Until a size is remembered: half the screen's width, four fifths of its height.
    resize(QSize(static_cast<int>(avail.width() * 0.5), static_cast<int>(avail.height() * 0.8)));
    startFolder_ = QString::fromStdString(tsr2::MyPassagesFolder());
    // Read in order; the first missing value ends the reading and the defaults fill in.
    const bool placed = RestoreWindowPlace(this, kPlace);
    if (width() < 300 || height() < 200) resize(size().expandedTo(QSize(300, 200)));
    if (!placed || !tsr2::SettingExists(kPlace.width) || !tsr2::SettingExists(kPlace.height)) return;
    const auto folder = tsr2::ReadSettingString("PreviewPath");
    if (folder && !folder->empty()) startFolder_ = QString::fromStdString(*folder);
}

// Saves the placement together with the folder that saving starts in.
void ReportWindow::WritePlacement() const
{
    std::vector<tsr2::SettingValue> v = WindowPlaceValues(this, kPlace);
    v.push_back({"PreviewPath", startFolder_.toStdString()});
    tsr2::WriteSettings(v);
}

// Every time the window is shown, it rereads its placement, rebuilds the report and fits the page
// to the width. It also allows the placement to be written once again.
void ReportWindow::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    placementWritten_ = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ReadPlacement();
    QApplication::restoreOverrideCursor();
    Rebuild();
    preview_->FitWidth();
}

// closeEvent and done can both run when the window closes; the flag makes sure the placement is
// written only once.
void ReportWindow::closeEvent(QCloseEvent* e)
{
    if (!placementWritten_) WritePlacement();
    placementWritten_ = true;
    QDialog::closeEvent(e);
}

// done writes the placement only while the window is still visible.
void ReportWindow::done(int r)
{
    if (!placementWritten_ && isVisible()) WritePlacement();
    placementWritten_ = true;
    QDialog::done(r);
}

}  // namespace tsr2::app
