#include "controllers/NoteListStore.h"

#include "core/MainThread.h"
#include "core/ReleasableCaches.h"
#include "core/UserDefaults.h"

#include <QPointer>

#include <condition_variable>
#include <mutex>
#include <utility>

const QString NoteListStore::notesKey = QStringLiteral("qh_quick_notes");
const QString NoteListStore::draftKey = QStringLiteral("qh_quick_note_draft");
const QString NoteListStore::unreadableNotesKey = QStringLiteral("qh_quick_notes.unreadable");

namespace {
// Decoding or encoding a list this large leaves many megabytes of small freed blocks between the
// notes' texts, which the allocator keeps unless asked to hand back their pages.
constexpr qsizetype largeListBytes = 1024 * 1024;

// Past this many backups a key is plainly not ours to fill.
constexpr int maximumBackups = 1000;

/// Encodes one list at a time. `finish` waits for the one it is on, so nothing of it outlives the
/// store's last write; the program's end lets a job it has not met run to its end too, since the
/// store waits on every job it starts.
QThreadPool* notesEncoder()
{
    static QThreadPool* pool = makeWorkerPool(1, WorkerPool::AtEnd::finish);
    return pool;
}
} // namespace

/// One list on its way: handed to the worker, which fills in `bytes`.
struct NoteListStore::Job {
    explicit Job(QList<QuickNote> list) : notes(std::move(list)) {}

    /// Shared with the list the controller holds, never changed: later changes make a list of their own.
    const QList<QuickNote> notes;
    /// Main thread only: the draft's change written together with this list.
    DraftChange draft;
    std::atomic<bool> cancelled{false};

    void finished(QByteArray encoded)
    {
        {
            const std::lock_guard lock(m_mutex);
            bytes = std::move(encoded);
            m_done = true;
        }
        m_doneCondition.notify_all();
    }
    void waitUntilDone()
    {
        std::unique_lock lock(m_mutex);
        m_doneCondition.wait(lock, [this] { return m_done; });
    }
    /// Read only once the job is done.
    QByteArray bytes;

private:
    std::mutex m_mutex;
    std::condition_variable m_doneCondition;
    bool m_done = false;
};

NoteListStore::NoteListStore(UserDefaults& defaults, ReleasableCaches* caches, Encoder encoder, QObject* parent)
    : QObject(parent), m_defaults(defaults), m_caches(caches), m_encoder(std::move(encoder))
{
    if (!m_encoder) {
        m_encoder = [](const QList<QuickNote>& notes, const std::atomic<bool>& cancelled) {
            return QuickNote::encodeList(notes, &cancelled);
        };
    }
}

NoteListStore::~NoteListStore() { finish(); }

std::optional<QList<QuickNote>> NoteListStore::load()
{
    if (!m_defaults.hasStoredValue(notesKey)) {
        // An entry the settings layer could not even decode is as unreadable as a bad list.
        m_storedNotesUnreadable = m_defaults.undecodableEntry(notesKey).has_value();
        return std::nullopt;
    }
    if (const auto bytes = m_defaults.dataForKey(notesKey)) {
        if (auto decoded = QuickNote::decodeList(*bytes)) {
            returnFreedMemoryAfter(bytes->size());
            return decoded;
        }
    }
    // The stored value is kept aside before it is replaced.
    m_storedNotesUnreadable = true;
    return std::nullopt;
}

void NoteListStore::storeList(const QList<QuickNote>& notes, bool removeDraft)
{
    keepUnreadableNotesAside();
    auto job = std::make_shared<Job>(notes);
    // A list still waiting is replaced, and the draft's change it carried comes along.
    if (m_waiting)
        job->draft = m_waiting->draft;
    if (removeDraft)
        job->draft = QString();
    if (m_underWay) {
        m_waiting = std::move(job);
        return;
    }
    startEncoding(std::move(job));
}

void NoteListStore::storeDraft(const QString& text)
{
    // Written before the list on its way, the draft's change could leave the file with neither
    // the saved note nor the draft it came from.
    if (m_waiting)
        m_waiting->draft = text;
    else if (m_underWay)
        m_underWay->draft = text;
    else
        writeDraft(text);
}

void NoteListStore::startEncoding(std::shared_ptr<Job> job)
{
    m_underWay = job;
    const QPointer<NoteListStore> self(this);
    notesEncoder()->start([job = std::move(job), encoder = m_encoder, self] {
        job->finished(encoder(job->notes, job->cancelled));
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [job, self] {
                if (self)
                    self->encoded(job);
            },
            Qt::QueuedConnection);
    });
}

void NoteListStore::encoded(const std::shared_ptr<Job>& job)
{
    if (job != m_underWay)
        return; // written, or dropped for a newer list, by `finish`
    m_underWay.reset();
    // The worker goes on with the newest list while this one is written.
    if (m_waiting)
        startEncoding(std::exchange(m_waiting, nullptr));
    write(std::exchange(job->bytes, QByteArray()), job->draft);
}

void NoteListStore::finish()
{
    if (m_waiting) {
        const std::shared_ptr<Job> newest = std::exchange(m_waiting, nullptr);
        // The list under way is older: stopped, and waited for so that nothing of it runs on.
        const std::shared_ptr<Job> older = std::exchange(m_underWay, nullptr);
        older->cancelled = true;
        older->waitUntilDone();
        if (!newest->draft)
            newest->draft = older->draft;
        write(m_encoder(newest->notes, newest->cancelled), newest->draft);
        return;
    }
    if (m_underWay) {
        const std::shared_ptr<Job> job = std::exchange(m_underWay, nullptr);
        job->waitUntilDone();
        write(std::exchange(job->bytes, QByteArray()), job->draft);
    }
}

void NoteListStore::write(const QByteArray& bytes, const DraftChange& draft)
{
    QVariantMap values{{notesKey, bytes}};
    QStringList removed;
    if (draft && !draft->isEmpty())
        values.insert(draftKey, *draft);
    else if (draft && m_defaults.hasStoredValue(draftKey))
        removed.append(draftKey);
    m_defaults.storeTogether(values, removed);
    if (onListStored)
        onListStored();
    returnFreedMemoryAfter(bytes.size());
}

void NoteListStore::writeDraft(const QString& text)
{
    if (!text.isEmpty())
        m_defaults.setString(draftKey, text);
    // Every write rewrites the whole settings file, notes included: none for nothing to remove.
    else if (m_defaults.hasStoredValue(draftKey))
        m_defaults.remove(draftKey);
}

void NoteListStore::returnFreedMemoryAfter(qsizetype listBytes)
{
    if (m_caches && listBytes > largeListBytes)
        m_caches->returnFreedMemory();
}

void NoteListStore::keepUnreadableNotesAside()
{
    if (!m_storedNotesUnreadable)
        return;
    m_storedNotesUnreadable = false;
    const QVariant original = m_defaults.hasStoredValue(notesKey)
        ? m_defaults.object(notesKey)
        : QVariant(m_defaults.undecodableEntry(notesKey).value_or(QByteArray()));
    // Never overwrite an earlier backup: find the first free key, unless one already holds these bytes.
    for (int n = 1; n <= maximumBackups; ++n) {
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
