#pragma once

#include "controllers/NoteListStore.h"
#include "controllers/NoteSettings.h"
#include "controllers/QuickNote.h"
#include "core/ObservableObject.h"
#include "core/Published.h"
#include "core/Scheduler.h"
#include "core/ScopedTask.h"

#include <QList>
#include <QString>

#include <functional>

class ReleasableCaches;
class UserDefaults;

/// The folders notes are exported under; tests point both into a temporary folder.
struct NoteFolders {
    QString home;
    QString documents;

    /// The user's home and Documents folders (xdg-user-dirs, else ~/Documents).
    static NoteFolders standard();
};

/// The quick note being written, the saved notes with their storage in the defaults domain, and
/// their export to files or to a notes application. Main thread only.
class NoteController : public ObservableObject {
    Q_OBJECT
public:
    /// Hands a script to the program's script runner, which runs it off the main thread; `done`
    /// is called, on any thread, with whether a notes application took it.
    using ScriptSender = std::function<void(const QString& script, std::function<void(bool delivered)> done)>;

    static inline const QString& notesKey = NoteListStore::notesKey;
    static inline const QString& draftKey = NoteListStore::draftKey;
    static inline const QString& unreadableNotesKey = NoteListStore::unreadableNotesKey;
    static const QString folderName;

    /// Loads the stored notes. `defaults` must be the settings' own domain, and outlive the
    /// controller: a notes list still on its way is stored when the controller goes.
    /// `caches`, when given, is asked to return freed memory after a large list is handled.
    NoteController(UserDefaults& defaults, Scheduler& scheduler, NoteFolders folders,
                   ScriptSender sendScript = {}, ReleasableCaches* caches = nullptr, QObject* parent = nullptr);
    ~NoteController() override;

    /// The text being written. Every assignment, also an unchanged one, calls `onType` when the
    /// text is not empty and restarts the autosave delay.
    Published<QString> draft{this};
    /// Saved notes, newest first, without limit.
    Published<QList<QuickNote>> notes{this};
    std::function<void()> onType;
    std::function<void()> onSave;
    /// Why saved notes are not on disk yet, set once a save's list is stored, by the first save
    /// to meet a spell of failed writes (see `UserDefaults::takeFailureNotice`); none again once the store writes.
    Published<std::optional<QString>> saveNotice{this};

    /// Takes the quick-note settings; on the first call only, may restore the stored draft.
    void configure(const NoteSettings& settings);
    /// Saves the trimmed draft as a note, stores the list and exports the note.
    void save();
    /// Removes every note with this id and stores the list.
    void deleteNote(const QuickNote& note);
    /// Stores `notes` under `notesKey` through the list store: encoded off the main thread, only
    /// the newest list. Stored notes that could not be read are kept aside first.
    void persistNotes();
    /// True from `persistNotes` until its list, or a later one, is stored.
    bool hasPendingNotesWrite() const { return m_store.isStoring(); }
    QString ageText(const QuickNote& note) const;
    /// Runs a pending autosave now and stores the notes list still on its way, together, finishing
    /// from the encoding under way (the program is quitting).
    void finishPendingWrites();

    /// The stamp a saved note starts with, shaped by the format.
    QString timestampPrefix() const;
    /// The script that makes a note with `body` in the Notes application.
    static QString notesScript(const QString& body);
    /// "~/Library/Mobile Documents/com~apple~CloudDocs/Nimbrel Notes" when the cloud drive's folder
    /// exists; empty otherwise.
    QString iCloudFolder() const;
    QString documentsFolder() const;

    bool prependTimestamp() const { return m_settings.prependTimestamp; }
    QString format() const { return m_settings.format; }
    double autosaveDelay() const { return m_settings.autosaveDelay; }
    QString saveLocation() const { return m_settings.saveLocation; }
    bool reopenLast() const { return m_settings.reopenLast; }
    bool didReopen() const { return m_didReopen; }
    bool hasPendingAutosave() const { return m_autosaveTask.isPending(); }

private:
    void draftChanged();
    void scheduleAutosave();
    void tellSaveFailure();
    void exportBody(const QString& body);
    void writeFile(const QString& body, const QString& folder);
    void saveToAppleNotes(const QString& body);
    QDateTime localNow() const;

    UserDefaults& m_defaults;
    Scheduler& m_scheduler;
    NoteFolders m_folders;
    ScriptSender m_sendScript;
    Subscription m_draftSubscription;
    Subscription m_writeFailure;

    NoteSettings m_settings;
    bool m_didReopen = false;

    ScopedTask m_autosaveTask;
    QString m_pendingDraft;
    /// A save's list is on its way to the file: a failure to store it is the save's to tell.
    bool m_saveAwaitsStore = false;
    NoteListStore m_store;
};
