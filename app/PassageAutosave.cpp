// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/PassageAutosave.h"

#include "ui/UiPrompts.h"
#include "settings/SafeSave.h"
#include "fileio/SafeFiles.h"
#include "passage/Passage.h"
#include "passage/PassageFile.h"
#include "passage/ValueRanges.h"
#include "passage/VesselProfile.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QLockFile>
#include <QPushButton>
#include <QUuid>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

namespace tsr2::app {

namespace {

constexpr const char* kKind = "tsr2 passage autosave";
constexpr int kFormat = 1;
constexpr const char* kSuffix = ".autosave";
// An autosave holds at most one passage: 32767 records with their notes.
constexpr std::size_t kMaxAutosaveBytes = std::size_t(1) << 30;

QString Bytes64(const std::string& bytes)
{
    return QString::fromLatin1(QByteArray::fromStdString(bytes).toBase64());
}

bool FromBytes64(const QJsonValue& v, std::string& out)
{
    if (!v.isString()) return false;
    const auto decoded = QByteArray::fromBase64Encoding(v.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return false;
    out = decoded.decoded.toStdString();
    return true;
}

// Creates `path` and its missing parents readable by the user alone, as the state
// folder should be.
bool MakePrivatePath(const QString& path)
{
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    QString sofar;
    for (const QString& part : clean.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        sofar += QLatin1Char('/') + part;
        if (QFileInfo(sofar).isDir()) continue;
        if (!QDir().mkdir(sofar, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) return false;
    }
    return QFileInfo(clean).isDir();
}

QByteArray EncodeAutosave(const PassageData& p, const QDateTime& written)
{
    QJsonObject o;
    o[QStringLiteral("kind")] = QString::fromLatin1(kKind);
    o[QStringLiteral("format")] = kFormat;
    o[QStringLiteral("written")] = written.toUTC().toString(Qt::ISODateWithMs);
    o[QStringLiteral("caption")] = QString::fromStdString(PassageCaption(p));
    // File names and texts are the passage's own bytes, kept exactly.
    o[QStringLiteral("passageFile")] = Bytes64(p.FileName);
    o[QStringLiteral("profileFile")] = Bytes64(p.Profile.FileName);
    o[QStringLiteral("departureDate")] = p.DepartureDate;
    o[QStringLiteral("legacyWord")] = p.LegacyWord;
    o[QStringLiteral("passage")] = Bytes64(EncodeTR2(p, std::string()));
    o[QStringLiteral("profile")] = Bytes64(EncodeVesselProfile(p.Profile));
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

// Reads an autosave: the passage (when `passage` is given) and what the restore list
// shows. "" when it can be restored, otherwise why not.
QString DecodeAutosave(const QString& file, PassageAutosave::Leftover& shown, PassageData* passage)
{
    std::string data, why;
    if (!ReadWholeFile(NativeFileName(file), kMaxAutosaveBytes, data, why)) return QString::fromStdString(why);
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(data), &error);
    if (doc.isNull() || !doc.isObject()) return QStringLiteral("it is not an autosave (%1)").arg(error.errorString());
    const QJsonObject o = doc.object();
    if (o.value(QStringLiteral("kind")).toString() != QLatin1String(kKind))
        return QStringLiteral("it is not an autosave of a passage");
    if (o.value(QStringLiteral("format")).toInt() != kFormat)
        return QStringLiteral("it was written in another form (%1)").arg(o.value(QStringLiteral("format")).toInt());
    shown.caption = o.value(QStringLiteral("caption")).toString();
    shown.written = QDateTime::fromString(o.value(QStringLiteral("written")).toString(), Qt::ISODateWithMs).toLocalTime();
    std::string fileName, profileFile, tr2, vp;
    if (!FromBytes64(o.value(QStringLiteral("passageFile")), fileName) ||
        !FromBytes64(o.value(QStringLiteral("profileFile")), profileFile) ||
        !FromBytes64(o.value(QStringLiteral("passage")), tr2) || !FromBytes64(o.value(QStringLiteral("profile")), vp) ||
        !o.value(QStringLiteral("departureDate")).isDouble() || !o.value(QStringLiteral("legacyWord")).isDouble())
        return QStringLiteral("it is damaged: a value is missing or unreadable");
    shown.passageFile = QString::fromStdString(fileName);

    PassageData p;
    std::string storedProfile, problem;
    if (!DecodeTR2(tr2, p, storedProfile, problem)) return QStringLiteral("it is damaged: ") + QString::fromStdString(problem);
    SetDefaultVesselProfile(p.Profile);
    if (DecodeVesselProfile(vp, p.Profile, problem) != ProfileDecode::Ok)
        return QStringLiteral("its vessel profile is damaged: ") + QString::fromStdString(problem);
    const double legacy = o.value(QStringLiteral("legacyWord")).toDouble();
    if (legacy < -32768 || legacy > 32767 || legacy != static_cast<int>(legacy))
        return QStringLiteral("it is damaged: a value is out of range");
    p.FileName = fileName;
    p.Profile.FileName = profileFile;
    p.DepartureDate = o.value(QStringLiteral("departureDate")).toDouble();
    p.LegacyWord = static_cast<std::int16_t>(legacy);
    p.Saved = false;
    // Values a passage file could not hold would fail at the first Save.
    for (const std::string& bad : {PassageValuesProblem(p), VesselProfileProblem(p.Profile)})
        if (!bad.empty()) return QStringLiteral("it is damaged: ") + QString::fromStdString(bad);
    if (passage) *passage = std::move(p);
    return {};
}

}  // namespace

QString PassageAutosave::DefaultFolder()
{
    // Qt names no state folder for this system; the XDG rule is short.
    QString state = QString::fromLocal8Bit(qgetenv("XDG_STATE_HOME"));
    if (state.isEmpty() || QDir::isRelativePath(state)) state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/tsr2/autosave");
}

PassageAutosave::PassageAutosave(tsr2::PassageWorkspace& ws, const QString& folder, QObject* parent)
    : QObject(parent), ws_(ws), root_(QDir(folder).absolutePath())
{
    observer_ = ws_.Subscribe([this](const tsr2::PassageEvent& e) { OnEvent(e); });
    timer_.setInterval(kDefaultIntervalMs);
    connect(&timer_, &QTimer::timeout, this, &PassageAutosave::saveChanged);
    timer_.start();
}

PassageAutosave::~PassageAutosave()
{
    ws_.Unsubscribe(observer_);
    // The lock goes with this object (a crashed program's lock is seen as stale); the
    // autosaves stay for the next start.
}

void PassageAutosave::OnEvent(const tsr2::PassageEvent& e)
{
    using C = tsr2::PassageChange;
    if (!e.passage) return;
    switch (e.change) {
    case C::Opened:
        // A passage that arrives unsaved with contents (an import, a restored passage)
        // is work that a crash would lose.
        if (!e.passage->Saved && !e.passage->Waypoints.empty()) {
            entries_[e.passage].dirty = true;
            Write(*e.passage);
        }
        return;
    case C::Closing:
        Remove(e.passage);
        entries_.erase(e.passage);
        return;
    case C::SavedChanged:
        if (e.passage->Saved) Remove(e.passage);
        else entries_[e.passage].dirty = true;
        return;
    case C::RecordAdded:
    case C::RecordsChanged:
    case C::RecordMoved:
    case C::ProfileChanged:
    case C::DetailsChanged:
    case C::FileChanged:
        if (!e.passage->Saved) entries_[e.passage].dirty = true;
        return;
    default:
        return;
    }
}

void PassageAutosave::stepTaken(tsr2::PassageData* passage)
{
    if (!passage || ws_.IndexOf(passage) < 0) return;
    if (passage->Saved) {
        Remove(passage);
        return;
    }
    Write(*passage);
}

void PassageAutosave::saveChanged()
{
    for (int i = 0; i < ws_.PassageCount(); ++i) {
        tsr2::PassageData* p = ws_.Passage(i);
        auto it = entries_.find(p);
        if (it != entries_.end() && it->second.dirty && !p->Saved) Write(*p);
    }
}

bool PassageAutosave::EnsureWindowFolder()
{
    if (lock_) return true;
    if (!MakePrivatePath(root_)) {
        lastError_ = QStringLiteral("the folder \"%1\" could not be created").arg(root_);
        return false;
    }
    // One folder per window, named by when it started and a random part: windows in
    // other sessions or on other machines sharing this home never meet.
    const QString id = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss")) +
                       QLatin1Char('-') + QUuid::createUuid().toString(QUuid::Id128).left(12);
    const QString folder = root_ + QLatin1Char('/') + id;
    auto lock = std::make_unique<QLockFile>(folder + QStringLiteral(".lock"));
    // Only a lock whose program has ended is stale, however old.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        lastError_ = QStringLiteral("the lock file \"%1.lock\" could not be created").arg(folder);
        return false;
    }
    if (!MakePrivatePath(folder)) {
        lastError_ = QStringLiteral("the folder \"%1\" could not be created").arg(folder);
        return false;
    }
    lock_ = std::move(lock);
    windowFolder_ = folder;
    return true;
}

bool PassageAutosave::Write(tsr2::PassageData& passage)
{
    if (!EnsureWindowFolder()) return false;
    Entry& entry = entries_[&passage];
    if (entry.file.isEmpty())
        entry.file = windowFolder_ + QStringLiteral("/passage-%1%2").arg(passage.Serial).arg(QLatin1String(kSuffix));
    const QString why = SaveBytesAtomically(entry.file, EncodeAutosave(passage, QDateTime::currentDateTime()));
    if (!why.isEmpty()) {
        lastError_ = QStringLiteral("the autosave \"%1\" could not be written: %2").arg(entry.file, why);
        return false;
    }
    entry.dirty = false;
    lastError_.clear();
    return true;
}

void PassageAutosave::Remove(const tsr2::PassageData* passage)
{
    auto it = entries_.find(passage);
    if (it == entries_.end()) return;
    if (!it->second.file.isEmpty()) QFile::remove(it->second.file);
    it->second.file.clear();
    it->second.dirty = false;
}

QString PassageAutosave::fileOf(const tsr2::PassageData* passage) const
{
    auto it = entries_.find(passage);
    return it == entries_.end() ? QString() : it->second.file;
}

void PassageAutosave::finish()
{
    timer_.stop();
    for (auto& [passage, entry] : entries_) {
        if (!entry.file.isEmpty()) QFile::remove(entry.file);
        entry.file.clear();
        entry.dirty = false;
    }
    if (!windowFolder_.isEmpty()) QDir(windowFolder_).removeRecursively();
    lock_.reset();
    windowFolder_.clear();
}

std::vector<PassageAutosave::Leftover> PassageAutosave::takeLeftovers()
{
    std::vector<Leftover> found;
    const QDir root(root_);
    if (!root.exists()) return found;
    for (const QFileInfo& dir : root.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name)) {
        const QString folder = dir.absoluteFilePath();
        if (folder == windowFolder_ ||
            std::any_of(taken_.begin(), taken_.end(), [&](const Taken& t) { return t.folder == folder; }))
            continue;
        auto lock = std::make_unique<QLockFile>(folder + QStringLiteral(".lock"));
        lock->setStaleLockTime(0);
        if (!lock->tryLock(0)) continue;  // a running window's, or offered by another start right now
        const QFileInfoList files =
            QDir(folder).entryInfoList({QLatin1Char('*') + QLatin1String(kSuffix)}, QDir::Files, QDir::Name);
        if (files.isEmpty()) {
            QDir(folder).removeRecursively();
            continue;  // the lock goes with `lock`
        }
        for (const QFileInfo& f : files) {
            Leftover l;
            l.file = f.absoluteFilePath();
            l.problem = DecodeAutosave(l.file, l, nullptr);
            if (l.caption.isEmpty()) l.caption = f.fileName();
            if (!l.written.isValid()) l.written = f.lastModified();
            found.push_back(std::move(l));
        }
        taken_.push_back({folder, std::move(lock)});
    }
    // A lock file without its folder (a program that ended between the two) is cleared.
    for (const QFileInfo& f : root.entryInfoList({QStringLiteral("*.lock")}, QDir::Files | QDir::Hidden)) {
        const QString folder = f.absoluteFilePath().chopped(5);
        if (QFileInfo::exists(folder) || folder == windowFolder_) continue;
        QLockFile stale(f.absoluteFilePath());
        stale.setStaleLockTime(0);
        stale.tryLock(0);  // removed again as it goes
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const Leftover& a, const Leftover& b) { return a.written > b.written; });
    return found;
}

bool PassageAutosave::restore(const Leftover& leftover, QString* why)
{
    auto p = std::make_unique<tsr2::PassageData>();
    Leftover shown;
    const QString problem = DecodeAutosave(leftover.file, shown, p.get());
    if (!problem.isEmpty()) {
        if (why) *why = problem;
        return false;
    }
    const int open = p->FileName.empty() ? -1 : tsr2::FindOpenPassage(ws_, p->FileName);
    if (open < 0) {
        ws_.AddPassage(std::move(p));  // announced as an unsaved passage with contents: autosaved again
        return true;
    }
    // The file is open already: it takes the autosaved contents as one change, which
    // undo takes back to the file's.
    tsr2::PassageData& target = *ws_.Passage(open);
    ws_.ActivatePassage(open);
    target.Version = p->Version;
    target.Description = p->Description;
    target.Created = p->Created;
    target.DepartureDate = p->DepartureDate;
    target.LegacyWord = p->LegacyWord;
    target.Profile = p->Profile;
    target.Waypoints = std::move(p->Waypoints);
    ws_.PassageEdited(target, tsr2::PassageChange::RecordsChanged);
    stepTaken(&target);
    return true;
}

void PassageAutosave::discardLeftovers()
{
    for (Taken& t : taken_) QDir(t.folder).removeRecursively();
    taken_.clear();  // each lock file goes with its lock
}

void PassageAutosave::releaseLeftovers()
{
    taken_.clear();
}

AutosaveRestoreDialog::AutosaveRestoreDialog(PassageAutosave& autosave, UiPrompts& prompts,
                                             std::vector<PassageAutosave::Leftover> leftovers, QWidget* parent)
    : QDialog(parent), autosave_(autosave), prompts_(prompts), leftovers_(std::move(leftovers))
{
    setObjectName(QStringLiteral("dlgRestorePassages"));
    setWindowTitle(QStringLiteral("Restore Unsaved Passages"));
    auto* v = new QVBoxLayout(this);
    auto* text = new QLabel(QStringLiteral("Tessaroute 2 did not close normally. These passages had changes that "
                                           "were not saved. Tick the ones to open again; the others are discarded."),
                            this);
    text->setWordWrap(true);
    v->addWidget(text);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("lstAutosaves"));
    for (std::size_t i = 0; i < leftovers_.size(); ++i) {
        const PassageAutosave::Leftover& l = leftovers_[i];
        const QString when = QLocale().toString(l.written, QLocale::ShortFormat);
        auto* item = new QListWidgetItem(l.problem.isEmpty()
                                             ? QStringLiteral("%1  (changed %2)").arg(l.caption, when)
                                             : QStringLiteral("%1  (changed %2): can not be restored, %3")
                                                   .arg(l.caption, when, l.problem),
                                         list_);
        item->setData(Qt::UserRole, int(i));
        item->setToolTip(l.passageFile.isEmpty() ? QStringLiteral("Never saved") : l.passageFile);
        if (l.problem.isEmpty()) {
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Checked);
        } else {
            item->setFlags(Qt::NoItemFlags);
        }
    }
    v->addWidget(list_, 1);
    auto* note = new QLabel(QStringLiteral("Restored passages open as modified: save them to keep the changes."), this);
    note->setWordWrap(true);
    v->addWidget(note);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* restoreButton = buttons->addButton(QStringLiteral("&Restore"), QDialogButtonBox::AcceptRole);
    restoreButton->setObjectName(QStringLiteral("btnRestore"));
    restoreButton->setDefault(true);
    QPushButton* discard = buttons->addButton(QStringLiteral("&Discard"), QDialogButtonBox::DestructiveRole);
    discard->setObjectName(QStringLiteral("btnDiscard"));
    QPushButton* later = buttons->addButton(QStringLiteral("Decide &Later"), QDialogButtonBox::RejectRole);
    later->setObjectName(QStringLiteral("btnLater"));
    v->addWidget(buttons);

    connect(restoreButton, &QPushButton::clicked, this, [this]() {
        answered_ = true;
        RestoreTicked();
        accept();
    });
    connect(discard, &QPushButton::clicked, this, [this]() {
        answered_ = true;
        autosave_.discardLeftovers();
        accept();
    });
    connect(later, &QPushButton::clicked, this, &QDialog::reject);
    connect(this, &QDialog::finished, this, [this]() {
        if (!answered_) autosave_.releaseLeftovers();
    });
    resize(520, 320);
}

void AutosaveRestoreDialog::RestoreTicked()
{
    QStringList failed;
    for (int row = 0; row < list_->count(); ++row) {
        const QListWidgetItem* item = list_->item(row);
        const PassageAutosave::Leftover& l = leftovers_[std::size_t(item->data(Qt::UserRole).toInt())];
        QString why;
        if (item->checkState() == Qt::Checked && !autosave_.restore(l, &why)) {
            failed << QStringLiteral("\"%1\" (%2): %3").arg(l.caption, l.file, why);
            continue;  // kept for a later start rather than lost
        }
        QFile::remove(l.file);  // restored (and autosaved again by this window), or not wanted
    }
    if (failed.isEmpty()) {
        autosave_.discardLeftovers();
        return;
    }
    autosave_.releaseLeftovers();
    prompts_.Err(QStringLiteral("These passages could not be restored; their autosaves are kept:\n") +
                 failed.join(QLatin1Char('\n')));
}

AutosaveRestoreDialog* OfferAutosaveRestore(PassageAutosave& autosave, UiPrompts& prompts, QWidget* parent)
{
    std::vector<PassageAutosave::Leftover> leftovers = autosave.takeLeftovers();
    if (leftovers.empty()) {
        autosave.discardLeftovers();  // folders without autosaves
        return nullptr;
    }
    auto* dialog = new AutosaveRestoreDialog(autosave, prompts, std::move(leftovers), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    dialog->show();
    return dialog;
}

}  // namespace tsr2::app
