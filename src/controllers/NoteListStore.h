#pragma once

#include "controllers/QuickNote.h"

#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class ReleasableCaches;
class UserDefaults;

/// The saved notes and the draft in the defaults domain. A list to store is encoded on a worker and
/// written when it comes back; only the newest matters: a list given while another is being
/// encoded replaces the one waiting, and lists are written in the order they were given. The
/// draft's state travels with the list that follows it: while a list is on its way, a change of
/// the draft is written in the same write as that list, so the file holds the list with a saved
/// note or the older list with the draft it came from, never neither. Main thread only.
class NoteListStore : public QObject {
public:
    static const QString notesKey;
    static const QString draftKey;
    /// Where stored notes that could not be read are kept before the list is first rewritten;
    /// further backups get " 2", " 3", … appended.
    static const QString unreadableNotesKey;

    /// Makes the stored form of a list; stops, giving nothing, once `cancelled` is set.
    using Encoder = std::function<QByteArray(const QList<QuickNote>& notes, const std::atomic<bool>& cancelled)>;

    /// `defaults` must outlive the store. `caches`, when given, is asked to return freed memory
    /// after a large list is handled. `encoder` is for tests; it runs on the worker.
    explicit NoteListStore(UserDefaults& defaults, ReleasableCaches* caches = nullptr, Encoder encoder = {},
                           QObject* parent = nullptr);
    /// Finishes what is on its way (see `finish`).
    ~NoteListStore() override;

    /// Told after every write of a list (the write may have failed: see the defaults' `writeFailure`).
    std::function<void()> onListStored;

    /// The stored list; nothing when none is stored or it cannot be read (it is then kept aside
    /// before the first list is stored over it).
    std::optional<QList<QuickNote>> load();
    /// Stores `notes`, and with `removeDraft` removes the stored draft in the same write.
    void storeList(const QList<QuickNote>& notes, bool removeDraft = false);
    /// Stores the draft's text, removing it when empty: at once, or with the list on its way.
    void storeDraft(const QString& text);
    /// Whether a list given is not written yet.
    bool isStoring() const { return m_underWay || m_waiting; }
    /// Writes the newest list now (the program is quitting): the one being encoded once the worker
    /// is done with it, or, when a newer one waits, that one, encoded here while the worker's is
    /// cancelled. Nothing is left running on the worker.
    void finish();

private:
    struct Job;
    using DraftChange = std::optional<QString>;

    void startEncoding(std::shared_ptr<Job> job);
    void encoded(const std::shared_ptr<Job>& job);
    void write(const QByteArray& bytes, const DraftChange& draft);
    void writeDraft(const QString& text);
    void keepUnreadableNotesAside();
    void returnFreedMemoryAfter(qsizetype listBytes);

    UserDefaults& m_defaults;
    ReleasableCaches* m_caches;
    Encoder m_encoder;
    std::shared_ptr<Job> m_underWay;
    std::shared_ptr<Job> m_waiting;
    bool m_storedNotesUnreadable = false;
};
