/*
 * Tests a quick-note controller that keeps a draft, autosaves it after a delay, turns it into a
 * stored note on save, and exports each note to a file or hands it as a script to a notes
 * application. A NotesFixture puts a JSON defaults file and home and Documents folders in a
 * temporary directory, drives time with a virtual scheduler, and records sent scripts and typing
 * and save callbacks. The notes list is encoded on a worker thread, so tests wait with QTRY or
 * waitUntilWorkersIdle before reading what was stored. Tests cover settings, stamps and formats,
 * export paths and name clashes, the stored JSON, unreadable stored lists, autosave timing,
 * restoring the last draft, writes on quit, deletion, age text and a full disk.
 */
#include "controllers/NoteController.h"
#include "core/JsonFileUserDefaults.h"
#include "core/VirtualScheduler.h"
#include "model/SettingsModel.h"
#include "platform/fake/FakeLoginItemService.h"
#include "platform/fake/FakeSystemLog.h"
#include "support/CapturedStandardError.h"
#include "support/FullDisk.h"
#include "support/WorkersIdle.h"

#include <QtTest>

#include <cmath>
#include <memory>

namespace {
// A file that cannot be opened reads as the text <missing>, so a failed comparison shows why.
QString readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing>");
    return QString::fromUtf8(file.readAll());
}

QStringList filesIn(const QString& folder)
{
    // Names only, sorted, so a listing compares as a fixed list.
    return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}
} // namespace

/// A notes controller over a defaults file, a home and a Documents folder in a temporary
/// folder, and virtual time starting 2026-01-01 12:00:00 UTC.
struct NotesFixture {
    QTemporaryDir root;
    // Held by pointer so reopen can drop and rebuild it over the same file, as a new process
    // would.
    std::unique_ptr<JsonFileUserDefaults> defaults;
    FakeLoginItemService loginItems;
    FakeSystemLog log;
    std::unique_ptr<SettingsModel> settings;
    VirtualScheduler scheduler;
    // Every script the controller hands to the sender, in order.
    QStringList scripts;
    /// Whether a notes application takes the scripts sent; there is none on Linux.
    bool notesDelivered = true;
    std::unique_ptr<NoteController> controller;
    int typed = 0;
    int saved = 0;

    NotesFixture() { reopen(); }

    QString home() const { return root.filePath(QStringLiteral("home")); }
    QString documents() const { return root.filePath(QStringLiteral("home/Documents")); }
    QString notesFolder() const { return documents() + QStringLiteral("/Nimbrel Notes"); }

    /// A new process over the same files: defaults, settings and controller made afresh.
    void reopen()
    {
        // The controller and the settings both take defaults by reference, so they are released
        // before defaults is replaced.
        controller.reset();
        settings.reset();
        defaults = std::make_unique<JsonFileUserDefaults>(root.filePath(QStringLiteral("config/defaults.json")));
        settings = std::make_unique<SettingsModel>(*defaults, loginItems, log);
        makeController();
    }

    void makeController()
    {
        controller = std::make_unique<NoteController>(*defaults, scheduler, NoteFolders{home(), documents()},
                                                      [this](const QString& script, std::function<void(bool)> done) {
                                                          scripts << script;
                                                          done(notesDelivered);
                                                      });
        // typed and saved count the onType and onSave calls, which tests compare against the edits
        // and saves they made.
        controller->onType = [this] { ++typed; };
        controller->onSave = [this] { ++saved; };
    }

    void configure() { controller->configure(settings->noteSettings()); }
};

class NoteControllerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A fixed time zone and locale keep the stamps and file names in expected strings the same
        // on every machine.
        qputenv("TZ", "UTC");
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void configureCopiesTheFiveSettings()
    {
        NotesFixture f;
        f.settings->quickNoteTimestamp = false;
        f.settings->quickNoteFormat = QStringLiteral("plain");
        f.settings->quickNoteAutosave = 3.0;
        f.settings->quickNoteSaveLocation = QStringLiteral("onmymac");
        f.settings->quickNoteReopenLast = true;
        f.configure();
        QCOMPARE(f.controller->prependTimestamp(), false);
        QCOMPARE(f.controller->format(), QStringLiteral("plain"));
        QCOMPARE(f.controller->autosaveDelay(), 3.0);
        QCOMPARE(f.controller->saveLocation(), QStringLiteral("onmymac"));
        QCOMPARE(f.controller->reopenLast(), true);
        // didReopen is set by a configure with reopenLast on even when no stored draft exists.
        QVERIFY(f.controller->didReopen());
    }

    void savingBlankDraftDoesNothing()
    {
        NotesFixture f;
        f.configure();
        // A draft of only whitespace saves nothing: no note, no callback, no stored list and no
        // notes folder, and the draft stays as typed.
        f.controller->draft = QStringLiteral("  \n\t \n");
        f.scheduler.advance(2.0);
        f.controller->save();
        QVERIFY(f.controller->notes->isEmpty());
        QCOMPARE(f.controller->draft(), QStringLiteral("  \n\t \n"));
        QCOMPARE(f.saved, 0);
        QVERIFY(!f.defaults->hasStoredValue(NoteController::notesKey));
        QVERIFY(!QFileInfo::exists(f.notesFolder()));
    }

    void savedBodyStartsWithTheStampTheFormatAsks_data()
    {
        QTest::addColumn<bool>("timestamp");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("bodyPattern");
        // The pattern accepts a plain or a narrow no-break space before PM; \A and \z anchor the
        // whole body, so nothing may follow the text.
        const QString stamp = QStringLiteral("Jan 1, 2026, 12:00[ \\x{202F}]PM");
        QTest::newRow("markdown") << true << "markdown" << "\\A\\*\\*" + stamp + "\\*\\*\n\nhello\\z";
        QTest::newRow("plain") << true << "plain" << "\\A" + stamp + "\n\nhello\\z";
        QTest::newRow("no stamp") << false << "markdown" << "\\Ahello\\z";
    }
    void savedBodyStartsWithTheStampTheFormatAsks()
    {
        QFETCH(bool, timestamp);
        QFETCH(QString, format);
        QFETCH(QString, bodyPattern);
        NotesFixture f;
        f.settings->quickNoteTimestamp = timestamp;
        f.settings->quickNoteFormat = format;
        f.configure();
        // The draft is trimmed on save: the leading newline and spaces and the trailing space and
        // newline are gone in every row.
        f.controller->draft = QStringLiteral("\n  hello \n");
        f.controller->save();
        QCOMPARE(f.controller->notes->size(), 1);
        const QString body = f.controller->notes->first().text;
        QVERIFY2(QRegularExpression(bodyPattern).match(body).hasMatch(), qPrintable(body));
        QCOMPARE(f.saved, 1);
        QCOMPARE(f.controller->draft(), QString());
    }

    void exportGoesWhereTheLocationSays_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("cloudDrive");
        QTest::addColumn<QString>("expectedFile");
        const QString docs = QStringLiteral("home/Documents/Nimbrel Notes/");
        const QString cloud = QStringLiteral("home/Library/Mobile Documents/com~apple~CloudDocs/Nimbrel Notes/");
        // The extension follows the format, .md or .txt; the cloud folder is used only when it
        // exists under home, and both a missing cloud folder and an unknown location fall back to
        // the Documents notes folder.
        QTest::newRow("on this computer, markdown") << "onmymac" << "markdown" << false << docs + "Note 2026-01-01 12.00.00.md";
        QTest::newRow("on this computer, plain") << "onmymac" << "plain" << false << docs + "Note 2026-01-01 12.00.00.txt";
        QTest::newRow("cloud drive missing") << "icloud" << "markdown" << false << docs + "Note 2026-01-01 12.00.00.md";
        QTest::newRow("unknown location") << "dropbox" << "plain" << false << docs + "Note 2026-01-01 12.00.00.txt";
        QTest::newRow("cloud drive present") << "icloud" << "markdown" << true << cloud + "Note 2026-01-01 12.00.00.md";
        QTest::newRow("on this computer ignores the cloud drive") << "onmymac" << "markdown" << true << docs + "Note 2026-01-01 12.00.00.md";
    }
    void exportGoesWhereTheLocationSays()
    {
        QFETCH(QString, location);
        QFETCH(QString, format);
        QFETCH(bool, cloudDrive);
        QFETCH(QString, expectedFile);
        NotesFixture f;
        if (cloudDrive)
            QVERIFY(QDir().mkpath(f.home() + QStringLiteral("/Library/Mobile Documents/com~apple~CloudDocs")));
        f.settings->quickNoteSaveLocation = location;
        f.settings->quickNoteFormat = format;
        f.settings->quickNoteTimestamp = false;
        f.configure();
        f.controller->draft = QStringLiteral("line one\nline two ünï");
        f.controller->save();
        QCOMPARE(readFile(f.root.filePath(expectedFile)), QStringLiteral("line one\nline two ünï"));
        // File locations never send a script.
        QVERIFY(f.scripts.isEmpty());
    }

    void sameSecondSavesNeverReplaceAFile()
    {
        NotesFixture f;
        f.settings->quickNoteTimestamp = false;
        f.settings->quickNoteSaveLocation = QStringLiteral("onmymac");
        f.configure();
        QVERIFY(QDir().mkpath(f.notesFolder()));
        {
            QFile users(f.notesFolder() + QStringLiteral("/Note 2026-01-01 12.00.00 2.md"));
            QVERIFY(users.open(QIODevice::WriteOnly));
            users.write("the user's own file");
        }
        // Three saves 0.3 s apart fall in one second, so names clash: the first takes the plain
        // name, the user's existing " 2" file is skipped, and the next saves take " 3" and " 4",
        // so no file is overwritten.
        for (const char* text : {"first", "second", "third"}) {
            f.controller->draft = QString::fromLatin1(text);
            f.controller->save();
            f.scheduler.advance(0.3);
        }
        QCOMPARE(filesIn(f.notesFolder()),
                 (QStringList{"Note 2026-01-01 12.00.00 2.md", "Note 2026-01-01 12.00.00 3.md",
                              "Note 2026-01-01 12.00.00 4.md", "Note 2026-01-01 12.00.00.md"}));
        QCOMPARE(readFile(f.notesFolder() + QStringLiteral("/Note 2026-01-01 12.00.00.md")), QStringLiteral("first"));
        QCOMPARE(readFile(f.notesFolder() + QStringLiteral("/Note 2026-01-01 12.00.00 2.md")),
                 QStringLiteral("the user's own file"));
        QCOMPARE(readFile(f.notesFolder() + QStringLiteral("/Note 2026-01-01 12.00.00 3.md")), QStringLiteral("second"));
        QCOMPARE(readFile(f.notesFolder() + QStringLiteral("/Note 2026-01-01 12.00.00 4.md")), QStringLiteral("third"));
    }

    void aFailedExportLosesOnlyTheFile()
    {
        NotesFixture f;
        // Documents is a plain file: the notes folder cannot be made.
        QVERIFY(QDir().mkpath(f.home()));
        {
            QFile blocker(f.documents());
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        f.configure();
        f.controller->draft = QStringLiteral("keep me");
        // The export fails because Documents is a regular file, yet the note counts as saved and
        // is in the stored list after reopen.
        f.controller->save();
        QCOMPARE(f.saved, 1);
        f.reopen();
        QCOMPARE(f.controller->notes->size(), 1);
        // endsWith allows for a stamp placed before the text.
        QVERIFY(f.controller->notes->first().text.endsWith(QStringLiteral("keep me")));
    }

    void notesLocationSendsTheExactScript()
    {
        NotesFixture f;
        f.settings->quickNoteSaveLocation = QStringLiteral("notes");
        f.settings->quickNoteTimestamp = false;
        f.configure();
        f.controller->draft = QStringLiteral("a\\b \"q\"\nnext\r\nend");
        f.controller->save();
        const QString head = QStringLiteral(
            "tell application \"Notes\" to make new note at folder \"Notes\" of account \"iCloud\" with properties {body:\"");
        // Checking the head's size guards the expected string itself against a typing slip.
        QCOMPARE(head.size(), 103);
        // Backslash and double quote gain a backslash and each \n becomes <br>, so the \r of the
        // CRLF stays in front of its <br>; the escaped text is followed by a closing quote and
        // brace.
        QCOMPARE(f.scripts, QStringList{head + QStringLiteral("a\\\\b \\\"q\\\"<br>next\r<br>end\"}")});
        QVERIFY(!QFileInfo::exists(f.notesFolder()));
        QCOMPARE(f.controller->notes->size(), 1);
        QCOMPARE(f.saved, 1);
    }

    void aNoteTheNotesApplicationDidNotTakeIsWrittenToDocuments()
    {
        NotesFixture f;
        f.notesDelivered = false; // as on Linux, where no notes application answers
        f.settings->quickNoteSaveLocation = QStringLiteral("notes");
        f.settings->quickNoteFormat = QStringLiteral("plain");
        f.settings->quickNoteTimestamp = false;
        f.configure();
        f.controller->draft = QStringLiteral("kept\nsomewhere");
        f.controller->save();
        // QTRY_COMPARE polls, so the fallback file may appear after save returns; it is written as
        // plain .txt, as the format asks.
        QTRY_COMPARE(filesIn(f.notesFolder()), QStringList{"Note 2026-01-01 12.00.00.txt"});
        QCOMPARE(readFile(f.notesFolder() + QStringLiteral("/Note 2026-01-01 12.00.00.txt")), QStringLiteral("kept\nsomewhere"));
        QCOMPARE(f.scripts.size(), 1);
    }

    void notesAreStoredAsCompactJsonAndLoadedBack()
    {
        NotesFixture f;
        f.settings->quickNoteTimestamp = false;
        f.configure();
        f.controller->draft = QStringLiteral("older");
        f.controller->save();
        f.scheduler.advance(90.25);
        f.controller->draft = QStringLiteral("newer \"quoted\"");
        f.controller->save();

        QTRY_VERIFY(!f.controller->hasPendingNotesWrite());
        const QByteArray stored = f.defaults->dataForKey(NoteController::notesKey).value_or(QByteArray());
        // The text itself holds a space, so a space is allowed only if the quoted text is present;
        // no newline means the array is written on one line.
        QVERIFY(!stored.contains(' ') || stored.contains("newer \\\"quoted"));
        QVERIFY(!stored.contains('\n'));
        const QJsonArray array = QJsonDocument::fromJson(stored).array();
        QCOMPARE(array.size(), 2);
        // The newest note is at index 0.
        const QJsonObject newest = array.at(0).toObject();
        QCOMPARE(newest.keys(), (QStringList{"created", "id", "text"}));
        QCOMPARE(newest.value("text").toString(), QStringLiteral("newer \"quoted\""));
        // created keeps fractions of a second: the second note, made 90.25 s after the first, ends
        // in .25.
        QCOMPARE(newest.value("created").toDouble(), 788961690.25);
        // The id is upper case, 36 characters, with no braces.
        QCOMPARE(newest.value("id").toString(), newest.value("id").toString().toUpper());
        QCOMPARE(newest.value("id").toString().size(), 36);

        const QList<QuickNote> before = f.controller->notes();
        f.reopen();
        QCOMPARE(f.controller->notes(), before);
    }

    void unreadableStoredNotes_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("loaded");
        const QString good = QStringLiteral(
            R"({"id":"0F8E4C2A-1B3D-4E5F-8A9B-0C1D2E3F4A5B","text":"kept","created":788961600.5})");
        auto data = [](const QString& json) { return QVariant(json.toUtf8()); };
        // One bad element makes the whole list unreadable, so loaded is 0. A lower-case id and
        // unknown members are accepted; braces round the id, an id that is no UUID, wrong member
        // types, a top-level object, truncated or binary bytes, and a string in place of data are
        // all rejected.
        QTest::newRow("valid") << data("[" + good + "]") << 1;
        QTest::newRow("valid, lower-case id, extra member")
            << data(R"([{"id":"0f8e4c2a-1b3d-4e5f-8a9b-0c1d2e3f4a5b","text":"x","created":1,"pinned":true}])") << 1;
        QTest::newRow("one element lacks created")
            << data("[" + good + R"(,{"id":"1F8E4C2A-1B3D-4E5F-8A9B-0C1D2E3F4A5B","text":"y"}])") << 0;
        QTest::newRow("id in braces")
            << data(R"([{"id":"{0F8E4C2A-1B3D-4E5F-8A9B-0C1D2E3F4A5B}","text":"x","created":1}])") << 0;
        QTest::newRow("id not a uuid") << data(R"([{"id":"note-1","text":"x","created":1}])") << 0;
        QTest::newRow("text a number")
            << data(R"([{"id":"0F8E4C2A-1B3D-4E5F-8A9B-0C1D2E3F4A5B","text":5,"created":1}])") << 0;
        QTest::newRow("created a string")
            << data(R"([{"id":"0F8E4C2A-1B3D-4E5F-8A9B-0C1D2E3F4A5B","text":"x","created":"today"}])") << 0;
        QTest::newRow("element not an object") << data("[" + good + ",3]") << 0;
        QTest::newRow("object, not array") << data(good) << 0;
        QTest::newRow("truncated") << data("[" + good.left(40)) << 0;
        QTest::newRow("binary") << QVariant(QByteArray("\xff\xfe\x00garbage", 10)) << 0;
        QTest::newRow("a string, not data") << QVariant(QStringLiteral("[]")) << 0;
    }
    void unreadableStoredNotes()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, loaded);
        MemoryUserDefaults defaults;
        defaults.preset(NoteController::notesKey, stored);
        VirtualScheduler scheduler;
        QTemporaryDir dir;
        // Built without a sender, so only file locations can be used here.
        NoteController controller(defaults, scheduler, NoteFolders{dir.path(), dir.path()});
        QCOMPARE(controller.notes->size(), loaded);

        controller.draft = QStringLiteral("fresh");
        controller.save();
        QCOMPARE(controller.notes->size(), loaded + 1);
        // After an unreadable list, the first save keeps the stored value, with its type, under
        // the backup key before replacing the notes key; a readable list leaves no backup.
        const QVariant backup = defaults.object(NoteController::unreadableNotesKey);
        if (loaded) {
            QVERIFY(!backup.isValid());
        } else {
            QCOMPARE(backup.typeId(), stored.typeId());
            QCOMPARE(backup, stored);
        }
        // A second write never touches the backup again.
        controller.deleteNote(controller.notes->first());
        // The delete writes the list again, yet the backup is written at most once.
        QCOMPARE(defaults.writeCount(NoteController::unreadableNotesKey), loaded ? 0 : 1);
    }

    void aLaterUnreadableListGetsItsOwnBackup()
    {
        NotesFixture f;
        f.defaults->setData(NoteController::notesKey, QByteArray("[broken one"));
        f.makeController();
        f.controller->draft = QStringLiteral("a");
        f.controller->save();
        QTRY_VERIFY(!f.controller->hasPendingNotesWrite());

        f.defaults->setData(NoteController::notesKey, QByteArray("[broken two"));
        f.reopen();
        // Deleting a note that is not in the list still writes the list, which backs up broken two
        // under the " 2" key.
        f.controller->deleteNote(QuickNote{});
        f.defaults->setData(NoteController::notesKey, QByteArray("[broken two"));
        f.reopen();
        f.controller->persistNotes();

        QCOMPARE(f.defaults->dataForKey(NoteController::unreadableNotesKey), std::optional<QByteArray>("[broken one"));
        QCOMPARE(f.defaults->dataForKey(NoteController::unreadableNotesKey + QStringLiteral(" 2")),
                 std::optional<QByteArray>("[broken two"));
        // The second reopen meets broken two again, equal to an existing backup, so no " 3" key is
        // made.
        QVERIFY(!f.defaults->hasStoredValue(NoteController::unreadableNotesKey + QStringLiteral(" 3")));
    }

    // Entries the settings file holds but cannot decode never reach the controller as a value;
    // they are kept aside all the same before the first save replaces them.
    void undecodableStoredNotesAreKeptAside_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::newRow("an array") << QByteArray(R"({"type":"array","value":[{"text":"old note"}]})");
        QTest::newRow("data holding a number") << QByteArray(R"({"type":"data","value":42})");
        QTest::newRow("not an object") << QByteArray(R"("just text")");
    }
    void undecodableStoredNotesAreKeptAside()
    {
        QFETCH(QByteArray, entry);
        NotesFixture f;
        const QString path = f.defaults->filePath();
        f.controller.reset();
        f.settings.reset();
        f.defaults.reset();
        {
            QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The defaults file is written by hand so that the notes key holds an entry the store
            // cannot turn into data.
            file.write(R"({"qh_quick_notes": )" + entry + "}");
        }
        f.reopen();
        QVERIFY(f.controller->notes->isEmpty());
        f.controller->draft = QStringLiteral("new");
        f.controller->save();

        f.reopen();
        QCOMPARE(f.controller->notes->size(), 1);
        const auto kept = f.defaults->dataForKey(NoteController::unreadableNotesKey);
        QVERIFY(kept.has_value());
        // Both sides are parsed inside brackets, so a bare string is valid JSON and whitespace or
        // member order cannot cause a mismatch.
        QCOMPARE(QJsonDocument::fromJson("[" + *kept + "]"), QJsonDocument::fromJson("[" + entry + "]"));
    }

    void autosaveFollowsTheLastEdit()
    {
        NotesFixture f;
        f.configure();
        const QString key = NoteController::draftKey;
        f.controller->draft = QStringLiteral("h");
        f.scheduler.advance(1.0);
        f.controller->draft = QStringLiteral("he");
        f.scheduler.advance(1.0);
        f.controller->draft = QStringLiteral("hel");
        // The delay defaults to 1.5 s and restarts with each edit: after edits at 0, 1 and 2 s
        // nothing is stored at 3.49 s, and "hel" is stored at 3.5 s.
        f.scheduler.advance(1.49);
        QVERIFY(!f.defaults->hasStoredValue(key));
        f.scheduler.advance(0.01);
        QCOMPARE(f.defaults->stringForKey(key), std::optional<QString>("hel"));
        QCOMPARE(f.typed, 3);

        // Emptying removes the stored draft after the delay, without a typing blink.
        f.controller->draft = QString();
        QCOMPARE(f.typed, 3);
        // The stored draft is still there 1 s after emptying and gone at 1.5 s.
        f.scheduler.advance(1.0);
        QVERIFY(f.defaults->hasStoredValue(key));
        f.scheduler.advance(0.5);
        QVERIFY(!f.defaults->hasStoredValue(key));

        // An unchanged assignment still counts as typing and restarts the delay.
        f.controller->draft = QStringLiteral("x");
        f.scheduler.advance(1.0);
        f.controller->draft = QStringLiteral("x");
        // The two "x" assignments bring typed from 3 to 5, and the draft is stored 1.5 s after the
        // second one, not after the first.
        QCOMPARE(f.typed, 5);
        f.scheduler.advance(1.0);
        QVERIFY(!f.defaults->hasStoredValue(key));
        f.scheduler.advance(0.5);
        QVERIFY(f.defaults->hasStoredValue(key));
    }

    // Read right after a save, and after the autosave of the emptied draft, the settings file
    // holds the old list with the draft; then, in one write, the new list without it. Never neither.
    void theFileHoldsTheNewNoteOrTheDraftThroughASave_data()
    {
        QTest::addColumn<double>("autosaveDelay");
        QTest::newRow("usual delay") << 1.5;
        QTest::newRow("no delay") << 0.0;
    }
    void theFileHoldsTheNewNoteOrTheDraftThroughASave()
    {
        QFETCH(double, autosaveDelay);
        NotesFixture f;
        f.settings->quickNoteTimestamp = false;
        f.settings->quickNoteAutosave = autosaveDelay;
        f.configure();
        f.controller->draft = QStringLiteral("older");
        f.controller->save();
        QTRY_VERIFY(!f.controller->hasPendingNotesWrite());
        f.controller->draft = QStringLiteral("note");
        f.scheduler.advance(1.5);
        f.controller->draft = QStringLiteral("note, longer");
        f.scheduler.advance(1.5);
        const QString path = f.defaults->filePath();
        auto onDisk = [&] {
            JsonFileUserDefaults reader(path);
            QStringList texts;
            if (const auto stored = reader.dataForKey(NoteController::notesKey)) {
                for (const QuickNote& note : QuickNote::decodeList(*stored).value_or(QList<QuickNote>{}))
                    texts << note.text;
            }
            return std::pair(texts, reader.stringForKey(NoteController::draftKey));
        };
        // After two 1.5 s advances the longer draft has been autosaved while the stored list still
        // holds only "older".
        QCOMPARE(onDisk(), std::pair(QStringList{"older"}, std::optional<QString>("note, longer")));

        f.controller->save();
        QCOMPARE(onDisk(), std::pair(QStringList{"older"}, std::optional<QString>("note, longer")));
        f.scheduler.advance(5.0); // the emptied draft's autosave
        QCOMPARE(onDisk(), std::pair(QStringList{"older"}, std::optional<QString>("note, longer")));
        QTRY_VERIFY(!f.controller->hasPendingNotesWrite());
        QCOMPARE(onDisk(), std::pair(QStringList{"note, longer", "older"}, std::optional<QString>()));
        // typed is 3 for "older", "note" and "note, longer"; emptying the draft by saving does not
        // count as typing.
        QCOMPARE(f.typed, 3);
    }

    void autosaveDelayIsSanitised_data()
    {
        QTest::addColumn<double>("delay");
        QTest::addColumn<double>("storedAfter");
        QTest::newRow("setting") << 0.4 << 0.4;
        QTest::newRow("negative") << -3.0 << 0.0;
        QTest::newRow("NaN") << std::nan("") << 1.5;
        QTest::newRow("huge") << 1e9 << 3600.0;
    }
    void autosaveDelayIsSanitised()
    {
        QFETCH(double, delay);
        QFETCH(double, storedAfter);
        NotesFixture f;
        f.settings->quickNoteAutosave = delay;
        f.configure();
        f.controller->draft = QStringLiteral("d");
        // Nothing may be stored 0.01 s before the expected delay; a negative delay becomes 0, NaN
        // falls back to 1.5 s and values above 3600 s are capped at 3600 s.
        if (storedAfter > 0) {
            f.scheduler.advance(storedAfter - 0.01);
            QVERIFY(!f.defaults->hasStoredValue(NoteController::draftKey));
        }
        // For a zero delay, advancing by 0 runs the write that is already due.
        f.scheduler.advance(storedAfter > 0 ? 0.01 : 0.0);
        QVERIFY(f.defaults->hasStoredValue(NoteController::draftKey));
    }

    void reopenRestoresOnTheFirstConfigureOnly()
    {
        NotesFixture f;
        f.defaults->setString(NoteController::draftKey, QStringLiteral("unsaved thought"));
        f.settings->quickNoteReopenLast = true;
        f.makeController();
        f.configure();
        // The stored draft is restored on the first configure of a controller with reopenLast on
        // and an empty draft; this counts as typing once and schedules an autosave.
        QCOMPARE(f.controller->draft(), QStringLiteral("unsaved thought"));
        QCOMPARE(f.typed, 1);
        QVERIFY(f.controller->hasPendingAutosave());

        f.controller->draft = QString();
        // A later configure of the same controller restores nothing, even with the draft emptied.
        f.configure();
        QCOMPARE(f.controller->draft(), QString());

        // A draft already holding text is not replaced.
        f.defaults->setString(NoteController::draftKey, QStringLiteral("stored"));
        f.makeController();
        f.controller->draft = QStringLiteral("typed first");
        f.configure();
        QCOMPARE(f.controller->draft(), QStringLiteral("typed first"));

        // Turning the setting on later restores nothing until the next launch.
        f.settings->quickNoteReopenLast = false;
        f.makeController();
        f.configure();
        f.settings->quickNoteReopenLast = true;
        f.configure();
        // The first configure ran with the setting off, so turning it on afterwards restores
        // nothing.
        QCOMPARE(f.controller->draft(), QString());
    }

    void quittingWritesAPendingAutosave()
    {
        NotesFixture f;
        f.settings->quickNoteReopenLast = true;
        f.configure();
        f.controller->draft = QStringLiteral("typed just before quitting");
        f.scheduler.advance(0.5);
        // Only 0.5 s of the 1.5 s delay has passed; finishPendingWrites stores the draft at once
        // and clears the timer.
        f.controller->finishPendingWrites();
        QVERIFY(!f.controller->hasPendingAutosave());
        QCOMPARE(f.defaults->stringForKey(NoteController::draftKey),
                 std::optional<QString>("typed just before quitting"));

        f.reopen();
        f.configure();
        QCOMPARE(f.controller->draft(), QStringLiteral("typed just before quitting"));

        // A draft emptied just before quitting is not brought back either.
        f.controller->draft = QString();
        f.controller->finishPendingWrites();
        // For an emptied draft, finishing the pending write removes the stored value.
        QVERIFY(!f.defaults->hasStoredValue(NoteController::draftKey));
    }

    // The list is encoded on a worker; only the latest list is stored, quitting stores the one
    // on its way from the worker's encoding, and the worker's answer arriving later is not written.
    void theNotesListIsStoredOffTheMainThreadLatestFirst()
    {
        NotesFixture f;
        f.settings->quickNoteTimestamp = false;
        f.configure();
        auto stored = [&] {
            QStringList texts;
            const auto bytes = f.defaults->dataForKey(NoteController::notesKey);
            for (const QJsonValue& note : QJsonDocument::fromJson(bytes.value_or(QByteArray())).array())
                texts << note.toObject().value("text").toString();
            return texts;
        };
        f.controller->draft = QStringLiteral("first");
        f.controller->save();
        f.controller->draft = QStringLiteral("second");
        f.controller->save();
        // Nothing is encoded on the way of the save itself.
        QVERIFY(f.controller->hasPendingNotesWrite());
        QCOMPARE(stored(), QStringList());
        QTRY_VERIFY(!f.controller->hasPendingNotesWrite());
        QCOMPARE(stored(), (QStringList{"second", "first"}));

        // The last note is the oldest, "first"; finishPendingWrites encodes and stores the shorter
        // list at once.
        f.controller->deleteNote(f.controller->notes->last());
        f.controller->finishPendingWrites();
        QVERIFY(!f.controller->hasPendingNotesWrite());
        QCOMPARE(stored(), QStringList{"second"});
        f.defaults->setData(NoteController::notesKey, QByteArray("[]"));
        QVERIFY(waitUntilWorkersIdle()); // the worker's answer for the delete comes back, and is not written again
        // After the key is set to "[]" by hand, the worker's late result for the delete is
        // dropped, so the key stays empty.
        QCOMPARE(stored(), QStringList());

        // A controller that goes with a list on its way stores it first.
        f.controller->draft = QStringLiteral("third");
        f.controller->save();
        // The controller is destroyed with the list holding "third" still on its way; it is stored
        // then, so the new controller loads "third" and "second".
        f.reopen();
        QCOMPARE(f.controller->notes->size(), 2);
        QCOMPARE(f.controller->notes->first().text, QStringLiteral("third"));
    }

    void deleteRemovesEveryNoteWithTheIdAndStores()
    {
        NotesFixture f;
        const QuickNote twice{QUuid::createUuid(), QStringLiteral("dup"), f.scheduler.wallNow()};
        const QuickNote other{QUuid::createUuid(), QStringLiteral("other"), f.scheduler.wallNow()};
        f.controller->notes = {twice, other, twice};
        // One delete removes every entry with that id, and the new list is stored, as reopen
        // shows.
        f.controller->deleteNote(twice);
        QCOMPARE(f.controller->notes(), QList<QuickNote>{other});
        f.reopen();
        QCOMPARE(f.controller->notes(), QList<QuickNote>{other});
    }

    void ageText_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        // Negative ages and ages under 45 s read "now"; from 45 s whole minutes are shown, so 45 s
        // reads "0m", then whole hours from 3600 s and whole days from 86400 s, each rounded down:
        // 200000 s reads "2d".
        QTest::newRow("future") << qint64(-120) << "now";
        QTest::newRow("0") << qint64(0) << "now";
        QTest::newRow("44") << qint64(44) << "now";
        QTest::newRow("45") << qint64(45) << "0m";
        QTest::newRow("60") << qint64(60) << "1m";
        QTest::newRow("3599") << qint64(3599) << "59m";
        QTest::newRow("3600") << qint64(3600) << "1h";
        QTest::newRow("86399") << qint64(86399) << "23h";
        QTest::newRow("86400") << qint64(86400) << "1d";
        QTest::newRow("200000") << qint64(200000) << "2d";
    }
    void ageText()
    {
        QFETCH(qint64, seconds);
        NotesFixture f;
        const QuickNote note{QUuid::createUuid(), QStringLiteral("n"), f.scheduler.wallNow()};
        // Part seconds are cut off, towards zero.
        const qint64 fraction = seconds < 0 ? -900 : 900;
        // With the added 0.9 s, 44.9 s still reads "now" and 3599.9 s reads "59m".
        QTEST(note.ageText(note.created.addMSecs(seconds * 1000 + fraction)), "text");
        if (seconds >= 0) {
            f.scheduler.advance(static_cast<double>(seconds) + 0.9);
            // The controller's ageText takes the scheduler's wall clock as now.
            QTEST(f.controller->ageText(note), "text");
        }
    }

    // Notes saved while the disk is full stay in the list and reach the disk once it has room;
    // the first such save says why, once, until the store writes again.
    void notesSavedOnAFullDiskSaySoOnceAndAreWrittenLater()
    {
        NotesFixture f;
        FullDisk disk(f.root.filePath(QStringLiteral("config")));
        if (!disk.isMounted())
            QSKIP("mounting a small tmpfs needs root");
        f.configure();
        f.controller->draft = QStringLiteral("first");
        f.controller->save();
        QTRY_VERIFY(!f.controller->hasPendingNotesWrite());
        QVERIFY(!f.controller->saveNotice());
        const QString path = f.root.filePath(QStringLiteral("config/defaults.json"));
        const QString before = readFile(path);
        QList<std::optional<QString>> notices;
        // subscribeLater records only changes made after this point, not the current value.
        const Subscription listening = f.controller->saveNotice.subscribeLater(
            [&](const std::optional<QString>& notice) { notices << notice; });

        QVERIFY(disk.fill());
        CapturedStandardError standardError;
        for (const char* text : {"second", "third"}) {
            f.controller->draft = QString::fromLatin1(text);
            f.controller->save();
        }
        const std::optional<QString> full(QStringLiteral("Can't save: the disk is full"));
        QTRY_VERIFY(!f.controller->hasPendingNotesWrite()); // the list is stored once encoded
        QCOMPARE(f.controller->saveNotice(), full);
        // Two failed saves give one notice; the notes stay in memory, saved counts 3, and the file
        // keeps its earlier contents.
        QCOMPARE(notices, QList<std::optional<QString>>{full});
        QCOMPARE(f.saved, 3);
        QCOMPARE(f.controller->notes().size(), 3);
        QCOMPARE(readFile(path), before);

        disk.makeRoom();
        // With room again, flushPendingWrites writes the held list, which clears the notice.
        f.defaults->flushPendingWrites();
        QVERIFY(!f.controller->saveNotice());
        f.reopen();
        QStringList texts;
        for (const QuickNote& note : f.controller->notes())
            texts << note.text.section(u'\n', -1);
        QCOMPARE(texts, (QStringList{"third", "second", "first"}));
    }
};

QTEST_GUILESS_MAIN(NoteControllerTest)
#include "tst_notecontroller.moc"
