#include "controllers/NoteController.h"

#include "core/MainThread.h"
#include "core/Sanitize.h"
#include "core/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>
#include <QStandardPaths>

#include <utility>

const QString NoteController::folderName = QStringLiteral("Nimbrel Notes");

namespace {
// Same-second saves get " 2", " 3", …; past this many a folder is plainly not ours to fill.
constexpr int maximumNameAttempts = 1000;

const QString notesScriptHead = QStringLiteral(
    "tell application \"Notes\" to make new note at folder \"Notes\" of account \"iCloud\" with properties {body:\"");

/// The locale's date in its medium length: the long form without the weekday, with the month
/// abbreviated ("Jan 5, 2026", "5 janv. 2026").
QString mediumDate(const QDateTime& local, const QLocale& locale)
{
    QString pattern = locale.dateFormat(QLocale::LongFormat);
    static const QRegularExpression weekday(QStringLiteral("dddd[,.]?\\s*"));
    pattern.remove(weekday);
    pattern = pattern.trimmed();
    while (pattern.endsWith(u','))
        pattern = pattern.chopped(1).trimmed();
    pattern.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return locale.toString(local.date(), pattern);
}

/// Medium date and short time in the user's locale.
QString stampText(const QDateTime& local)
{
    const QLocale locale;
    return mediumDate(local, locale) + QStringLiteral(", ") + locale.toString(local.time(), QLocale::ShortFormat);
}
} // namespace

NoteFolders NoteFolders::standard()
{
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        documents = QDir::home().filePath(QStringLiteral("Documents"));
    return {QDir::homePath(), documents};
}

NoteController::NoteController(UserDefaults& defaults, Scheduler& scheduler, NoteFolders folders,
                               ScriptSender sendScript, ReleasableCaches* caches, QObject* parent)
    : ObservableObject(parent),
      m_defaults(defaults),
      m_scheduler(scheduler),
      m_folders(std::move(folders)),
      m_sendScript(std::move(sendScript)),
      m_store(defaults, caches)
{
    m_store.onListStored = [this] {
        if (std::exchange(m_saveAwaitsStore, false))
            tellSaveFailure();
    };
    m_draftSubscription = draft.subscribeLater([this](const QString&) { draftChanged(); });
    m_writeFailure = m_defaults.writeFailure.subscribeLater([this](const std::optional<QString>& failure) {
        if (!failure && saveNotice())
            saveNotice = std::nullopt;
    });
    if (auto stored = m_store.load())
        notes = std::move(*stored);
}

NoteController::~NoteController()
{
    // A list still on its way is stored before the controller goes: no save or delete is lost.
    m_store.finish();
}

void NoteController::persistNotes() { m_store.storeList(notes()); }

void NoteController::configure(const NoteSettings& settings)
{
    m_settings = settings;
    if (m_settings.reopenLast && !m_didReopen && draft().isEmpty()) {
        const auto stored = m_defaults.stringForKey(draftKey);
        if (stored && !stored->isEmpty())
            draft = *stored;
    }
    m_didReopen = true;
}

void NoteController::draftChanged()
{
    if (!draft().isEmpty() && onType)
        onType();
    scheduleAutosave();
}

void NoteController::scheduleAutosave()
{
    m_autosaveTask.cancel();
    const QString text = draft();
    m_pendingDraft = text;
    const double delay = Sanitize::duration(m_settings.autosaveDelay, NoteSettings::kDefaultAutosaveDelay);
    m_autosaveTask = m_scheduler.after(delay, [this, text] { m_store.storeDraft(text); }, this);
}

void NoteController::finishPendingWrites()
{
    // The draft first: with a list on its way, both go into one write.
    if (m_autosaveTask.isPending()) {
        m_autosaveTask.cancel();
        m_store.storeDraft(m_pendingDraft);
    }
    m_store.finish();
}

void NoteController::save()
{
    const QString text = draft().trimmed();
    if (text.isEmpty())
        return;
    const QString body = m_settings.prependTimestamp ? timestampPrefix() + text : text;
    QList<QuickNote> updated = notes();
    updated.prepend(QuickNote{QUuid::createUuid(), body, m_scheduler.wallNow()});
    notes = updated;
    draft = QString();
    // The stored draft goes in the same write as the list that holds it as a note.
    m_store.storeList(notes(), true);
    // The list is stored once encoded; a failure to store it is told then.
    m_saveAwaitsStore = true;
    tellSaveFailure();
    exportBody(body);
    if (onSave)
        onSave();
}

void NoteController::tellSaveFailure()
{
    if (auto notice = m_defaults.takeFailureNotice())
        saveNotice = *notice;
}

void NoteController::deleteNote(const QuickNote& note)
{
    QList<QuickNote> updated = notes();
    updated.removeIf([&](const QuickNote& entry) { return entry.id == note.id; });
    notes = updated;
    persistNotes();
}

QString NoteController::ageText(const QuickNote& note) const { return note.ageText(m_scheduler.wallNow()); }

QDateTime NoteController::localNow() const { return m_scheduler.wallNow().toLocalTime(); }

QString NoteController::timestampPrefix() const
{
    const QString stamp = stampText(localNow());
    if (m_settings.format == u"markdown")
        return QStringLiteral("**") + stamp + QStringLiteral("**\n\n");
    return stamp + QStringLiteral("\n\n");
}

QString NoteController::notesScript(const QString& body)
{
    QString escaped = body;
    escaped.replace(u'\\', QStringLiteral("\\\\"));
    escaped.replace(u'"', QStringLiteral("\\\""));
    escaped.replace(u'\n', QStringLiteral("<br>"));
    return notesScriptHead + escaped + QStringLiteral("\"}");
}

QString NoteController::iCloudFolder() const
{
    const QDir home(m_folders.home);
    const QString drive = home.filePath(QStringLiteral("Library/Mobile Documents/com~apple~CloudDocs"));
    if (!QFileInfo(drive).isDir())
        return {};
    return QDir(drive).filePath(folderName);
}

QString NoteController::documentsFolder() const { return QDir(m_folders.documents).filePath(folderName); }

void NoteController::exportBody(const QString& body)
{
    if (m_settings.saveLocation == u"notes") {
        saveToAppleNotes(body);
        return;
    }
    if (m_settings.saveLocation == u"onmymac") {
        writeFile(body, documentsFolder());
        return;
    }
    const QString cloud = iCloudFolder();
    writeFile(body, cloud.isEmpty() ? documentsFolder() : cloud);
}

void NoteController::writeFile(const QString& body, const QString& folder)
{
    QDir().mkpath(folder);
    const QString stem = QStringLiteral("Note ") + QLocale::c().toString(localNow(), QStringLiteral("yyyy-MM-dd HH.mm.ss"));
    const QString extension = m_settings.format == u"markdown" ? QStringLiteral("md") : QStringLiteral("txt");
    const QByteArray bytes = body.toUtf8();
    for (int n = 1; n <= maximumNameAttempts; ++n) {
        const QString name = (n == 1 ? stem : stem + u' ' + QString::number(n)) + u'.' + extension;
        const QString path = QDir(folder).filePath(name);
        QFile file(path);
        // Created new only: a save in the same second, or a file the user made, is never replaced.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            const QFileInfo taken(path);
            if (taken.exists() || taken.isSymLink())
                continue;
            return; // the folder cannot be written: this export is lost, the note is kept
        }
        const bool written = file.write(bytes) == bytes.size() && file.flush();
        file.close();
        if (!written || file.error() != QFileDevice::NoError)
            file.remove(); // no half-written note left behind
        return;
    }
}

void NoteController::saveToAppleNotes(const QString& body)
{
    // A note the notes application did not take is written to Documents instead: an export is
    // never lost without a trace.
    if (!m_sendScript) {
        writeFile(body, documentsFolder());
        return;
    }
    m_sendScript(notesScript(body), [self = QPointer<NoteController>(this), body](bool delivered) {
        if (delivered)
            return;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, body] {
                if (self)
                    self->writeFile(body, self->documentsFolder());
            },
            Qt::QueuedConnection);
    });
}
