#include "controllers/NoteController.h"

#include "core/MainThread.h"
#include "core/ReleasableCaches.h"
#include "core/Sanitize.h"
#include "core/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>
#include <QStandardPaths>

#include <utility>

const QString NoteController::notesKey = QStringLiteral("qh_quick_notes");
const QString NoteController::draftKey = QStringLiteral("qh_quick_note_draft");
const QString NoteController::unreadableNotesKey = QStringLiteral("qh_quick_notes.unreadable");
const QString NoteController::folderName = QStringLiteral("Nimbrel Notes");

namespace {
// Decoding or encoding a list this large leaves many megabytes of small freed blocks between the
// notes' texts, which the allocator keeps unless asked to hand back their pages.
constexpr qsizetype largeListBytes = 1024 * 1024;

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

/// The compact JSON array of the notes; touches nothing but `notes`, so it may run on a worker.
QByteArray encodeNotes(const QList<QuickNote>& notes)
{
    QJsonArray array;
    for (const QuickNote& note : notes)
        array.append(note.toJson());
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

/// Encodes lists of notes one after another. At the end an encode under way is abandoned: the list
/// still on its way is encoded again where the program quits.
QThreadPool* notesEncoder()
{
    static QThreadPool* pool = makeWorkerPool(1);
    return pool;
}

std::optional<QList<QuickNote>> decodeNotes(const QByteArray& bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<QuickNote> decoded;
    // One bad element fails the whole list.
    for (const QJsonValue& element : document.array()) {
        auto note = QuickNote::fromJson(element);
        if (!note)
            return std::nullopt;
        decoded.append(*note);
    }
    return decoded;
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
      m_caches(caches)
{
    m_draftSubscription = draft.subscribeLater([this](const QString&) { draftChanged(); });
    m_writeFailure = m_defaults.writeFailure.subscribeLater([this](const std::optional<QString>& failure) {
        if (!failure && saveNotice())
            saveNotice = std::nullopt;
    });
    loadNotes();
}

NoteController::~NoteController()
{
    // A list still being encoded is stored before the controller goes: no save or delete is lost.
    storeListStillEncoding();
}

void NoteController::storeListStillEncoding()
{
    if (!hasPendingNotesWrite())
        return;
    m_notesStored = m_notesRequested;
    m_defaults.setData(notesKey, encodeNotes(notes()));
}

void NoteController::loadNotes()
{
    if (!m_defaults.hasStoredValue(notesKey)) {
        // An entry the settings layer could not even decode is as unreadable as a bad list.
        m_storedNotesUnreadable = m_defaults.undecodableEntry(notesKey).has_value();
        return;
    }
    if (const auto bytes = m_defaults.dataForKey(notesKey)) {
        if (auto decoded = decodeNotes(*bytes)) {
            notes = *decoded;
            returnFreedMemoryAfter(bytes->size());
            return;
        }
    }
    // Left unchanged, as it was loaded; the stored value is kept aside before it is replaced.
    m_storedNotesUnreadable = true;
}

void NoteController::persistNotes()
{
    keepUnreadableNotesAside();
    // Tens of thousands of notes take a while to encode: not on the main thread. The list is
    // shared, not copied; later changes make a list of their own.
    const quint64 generation = ++m_notesRequested;
    const QList<QuickNote> list = notes();
    runInBackground<QByteArray>(
        this, [list] { return encodeNotes(list); },
        [this, generation](QByteArray bytes) { notesEncoded(generation, bytes); }, notesEncoder());
}

void NoteController::notesEncoded(quint64 generation, const QByteArray& bytes)
{
    // Only the latest list is stored: an older one would undo a later change.
    if (generation != m_notesRequested || generation <= m_notesStored)
        return;
    m_notesStored = generation;
    m_defaults.setData(notesKey, bytes);
    if (std::exchange(m_saveAwaitsStore, false))
        tellSaveFailure();
    returnFreedMemoryAfter(bytes.size());
}

void NoteController::returnFreedMemoryAfter(qsizetype listBytes)
{
    if (m_caches && listBytes > largeListBytes)
        m_caches->returnFreedMemory();
}

void NoteController::keepUnreadableNotesAside()
{
    if (!m_storedNotesUnreadable)
        return;
    m_storedNotesUnreadable = false;
    const QVariant original = m_defaults.hasStoredValue(notesKey)
        ? m_defaults.object(notesKey)
        : QVariant(m_defaults.undecodableEntry(notesKey).value_or(QByteArray()));
    // Never overwrite an earlier backup: find the first free key, unless one already holds these bytes.
    for (int n = 1; n <= maximumNameAttempts; ++n) {
        const QString key = n == 1 ? unreadableNotesKey : unreadableNotesKey + u' ' + QString::number(n);
        if (m_defaults.hasStoredValue(key)) {
            if (m_defaults.object(key) == original)
                return;
            continue;
        }
        if (original.typeId() == QMetaType::QByteArray)
            m_defaults.setData(key, original.toByteArray());
        else
            m_defaults.setString(key, original.toString());
        return;
    }
}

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
    m_autosaveTask = m_scheduler.after(delay, [this, text] { storeDraft(text); }, this);
}

void NoteController::storeDraft(const QString& text)
{
    if (!text.isEmpty())
        m_defaults.setString(draftKey, text);
    else
        removeStoredDraft();
}

void NoteController::removeStoredDraft()
{
    // Every write rewrites the whole settings file, notes included: none for nothing to remove.
    if (m_defaults.hasStoredValue(draftKey))
        m_defaults.remove(draftKey);
}

void NoteController::finishPendingWrites()
{
    storeListStillEncoding();
    if (!m_autosaveTask.isPending())
        return;
    m_autosaveTask.cancel();
    storeDraft(m_pendingDraft);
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
    removeStoredDraft();
    persistNotes();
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
