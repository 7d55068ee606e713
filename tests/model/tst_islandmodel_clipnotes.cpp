// The island model's wiring of the clipboard history and the quick notes.

#include "controllers/ClipboardController.h"
#include "controllers/NoteController.h"
#include "support/IslandTestServices.h"

#include <QtTest>

#include <vector>

namespace {
// One recorded blink: how many times the outline flashes and in which color.
struct Blink {
    int times;
    QColor color;
};

/// The outline blinks the model asks for, in order.
class Blinks {
public:
    // m_blinks is declared before m_subscription, so the vector already exists when the callback
    // can first run. Members are destroyed in reverse order, so the subscription goes first. An
    // empty reaction or a non-blink kind is ignored.
    explicit Blinks(IslandModel& model)
        : m_subscription(model.reaction.subscribeLater([this](const std::optional<AuraReaction>& reaction) {
              if (reaction && reaction->kind().isBlink())
                  m_blinks.push_back({reaction->kind().times(), reaction->kind().color()});
          }))
    {
    }
    // Returned as int so QCOMPARE can match it against plain int literals.
    int count() const { return static_cast<int>(m_blinks.size()); }
    // Precondition: count() > 0; back() on an empty vector is undefined.
    const Blink& last() const { return m_blinks.back(); }

private:
    std::vector<Blink> m_blinks;
    Subscription m_subscription;
};

// Expected blink colors, compared by value: green for a clipboard pick, yellow for note typing and
// saving.
const QColor green(0x30, 0xD1, 0x58);
const QColor yellow(0xFF, 0xD6, 0x0A);
} // namespace

class IslandModelClipNotesTest : public QObject {
    Q_OBJECT

private slots:
    // Capturing a copy does not blink; only picking it does.
    void aPickBlinksGreenTwice()
    {
        IslandModelFixture f;
        Blinks blinks(f.model);
        f.model.start();
        f.fakes.pasteboard.copyText(QStringLiteral("copied"));
        // 0.8 s is the default poll interval checked in
        // clipboardSettingsArePushedAtOnceAndOnEveryChange, enough for a poll to capture the copy.
        f.scheduler.advance(0.8);
        QCOMPARE(f.model.clipboard().items->size(), 1);
        QCOMPARE(blinks.count(), 0);
        f.model.clipboard().pick(f.model.clipboard().items->first());
        QCOMPARE(blinks.count(), 1);
        QCOMPARE(blinks.last().times, 2);
        QCOMPARE(blinks.last().color, green);
    }

    // Editing the draft blinks once and saving blinks twice, both yellow, even though the model
    // was never started.
    void typingBlinksOnceAndSavingTwiceInYellow()
    {
        IslandModelFixture f;
        Blinks blinks(f.model);
        f.model.note().draft = QStringLiteral("n");
        QCOMPARE(blinks.count(), 1);
        QCOMPARE(blinks.last().times, 1);
        QCOMPARE(blinks.last().color, yellow);
        f.model.note().save();
        QCOMPARE(blinks.count(), 2);
        QCOMPARE(blinks.last().times, 2);
        QCOMPARE(blinks.last().color, yellow);
        // The export went to the fixture's Documents, never the user's.
        QCOMPARE(QDir(f.fakes.noteRoot.filePath(QStringLiteral("Documents/Nimbrel Notes"))).entryList(QDir::Files).size(), 1);
    }

    // With the location set to "notes", saving sends an AppleScript through the runner that player
    // scripts also use, rather than writing a file.
    void theNotesExportGoesThroughTheSharedScriptQueue()
    {
        IslandModelFixture f;
        f.settings.quickNoteSaveLocation = QStringLiteral("notes");
        f.scheduler.runDue(); // the notes re-read their settings after the change
        f.model.note().draft = QStringLiteral("for the Notes app");
        f.model.note().save();
        // The script queue runs asynchronously; wait up to 5000 ms for it to drain before reading
        // what was sent.
        QVERIFY(f.fakes.playerScripts.waitForIdle(5000));
        const QStringList sent = f.fakes.playerRunner.scripts();
        QCOMPARE(sent.size(), 1);
        QVERIFY(sent.first().contains(QStringLiteral("for the Notes app")));
        QVERIFY(sent.first().startsWith(QStringLiteral("tell application \"Notes\"")));
    }

    // The defaults reach the controller at construction, without start(). Each later assignment is
    // visible at once, with no runDue.
    void clipboardSettingsArePushedAtOnceAndOnEveryChange()
    {
        IslandModelFixture f;
        ClipboardController& clipboard = f.model.clipboard();
        QCOMPARE(clipboard.maxItems(), 8);
        QCOMPARE(clipboard.pollInterval(), 0.8);
        QVERIFY(clipboard.ignoreSensitive());

        // A history size of 0 still gives maxItems 1.
        f.settings.clipboardHistorySize = 0;
        QCOMPARE(clipboard.maxItems(), 1);
        // Changing an unrelated clipboard setting leaves the clamped size at 1.
        f.settings.clipboardIgnoreSensitive = false;
        QVERIFY(!clipboard.ignoreSensitive());
        QCOMPARE(clipboard.maxItems(), 1);
        f.settings.clipboardPollInterval = 1.5;
        QCOMPARE(clipboard.pollInterval(), 1.5);
    }

    // Polling needs both start() and the switch: the switch alone does nothing before start(), and
    // stop() turns polling off whatever the switch says.
    void pollingFollowsTheSwitchFromStartOn()
    {
        IslandModelFixture f;
        ClipboardController& clipboard = f.model.clipboard();
        // Built: no poll yet, whatever the switch says.
        QVERIFY(!clipboard.isPolling());
        f.settings.clipboardEnabled = true;
        QVERIFY(!clipboard.isPolling());

        f.model.start();
        QVERIFY(clipboard.isPolling());
        f.settings.clipboardEnabled = false;
        QVERIFY(!clipboard.isPolling());

        // Switched on again: what was copied meanwhile is not captured.
        f.fakes.pasteboard.copyText(QStringLiteral("while off"));
        f.settings.clipboardEnabled = true;
        QVERIFY(clipboard.isPolling());
        // 2.0 s covers at least two polls at the default 0.8 s, yet the text copied while off is
        // not captured.
        f.scheduler.advance(2.0);
        QVERIFY(clipboard.items->isEmpty());

        f.model.stop();
        QVERIFY(!clipboard.isPolling());
    }

    void startLeavesPollingOffWhenDisabled()
    {
        IslandModelFixture f;
        f.settings.clipboardEnabled = false;
        f.model.start();
        QVERIFY(!f.model.clipboard().isPolling());
    }

    // Note settings are applied on a scheduled pass, not during the assignment; runDue is what
    // brings them in.
    void noteSettingsAreReadAfterEveryChange()
    {
        IslandModelFixture f;
        NoteController& note = f.model.note();
        QCOMPARE(note.format(), QStringLiteral("markdown"));
        // By default, the last draft is reopened.
        QVERIFY(note.didReopen());

        f.settings.quickNoteFormat = QStringLiteral("plain");
        f.settings.quickNoteSaveLocation = QStringLiteral("onmymac");
        QCOMPARE(note.format(), QStringLiteral("markdown")); // not yet: after the change completes
        f.scheduler.runDue();
        QCOMPARE(note.format(), QStringLiteral("plain"));
        QCOMPARE(note.saveLocation(), QStringLiteral("onmymac"));

        // Any other setting re-reads them too.
        f.settings.showAura = false;
        f.scheduler.runDue();
        QCOMPARE(note.format(), QStringLiteral("plain"));
    }

    // Everything is built by hand so the draft and reopen flag are already in defaults when
    // IslandModel is constructed.
    void aStoredDraftIsReopenedAtConstruction()
    {
        MemoryUserDefaults defaults;
        defaults.setString(NoteController::draftKey, QStringLiteral("from last time"));
        defaults.setBool(QStringLiteral("quickNoteReopenLast"), true);
        FakeLoginItemService loginItems;
        FakeSystemLog log;
        SettingsModel settings(defaults, loginItems, log);
        VirtualScheduler scheduler;
        IslandTestServices fakes;
        IslandModel model(settings, scheduler, fakes.services());
        QCOMPARE(model.note().draft(), QStringLiteral("from last time"));
        // An invalid QVariant means nothing was stored under notesKey by reopening.
        QCOMPARE(defaults.object(NoteController::notesKey), QVariant());
    }

    // After 0.2 s of virtual time, stop() must leave the pending draft in defaults under draftKey.
    void stopWritesAPendingDraft()
    {
        IslandModelFixture f;
        f.model.start();
        f.model.note().draft = QStringLiteral("last words");
        f.scheduler.advance(0.2);
        f.model.stop();
        QCOMPARE(f.defaults.stringForKey(NoteController::draftKey), std::optional<QString>("last words"));
    }
};

QTEST_GUILESS_MAIN(IslandModelClipNotesTest)
#include "tst_islandmodel_clipnotes.moc"
