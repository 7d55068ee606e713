/*
 * Tests the user-defaults store: MemoryUserDefaults for registered fallbacks, typed reads and
 * write counts, and JsonFileUserDefaults for the JSON file on disk. The file tests cover types
 * surviving a reread, each write holding the latest value of every key, and a size bound. They
 * also cover undecodable entries, a directory, corrupt JSON or a FIFO at the path, and a disk that
 * runs out of room. A refused write keeps the values in memory, leaves a pending write and sets
 * writeFailure while the file stays as it was. The tests then check that a later write, a
 * scheduled retry or flushPendingWrites puts everything down.
 */
#include "core/JsonFileUserDefaults.h"
#include "core/VirtualScheduler.h"
#include "support/CapturedStandardError.h"
#include "support/FileSizeLimit.h"
#include "support/FullDisk.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <fcntl.h>
#include <functional>
#include <future>
#include <limits>
#include <sys/stat.h>
#include <vector>

namespace {
// Returns the whole file, or an empty array when it cannot be opened.
QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// Every stored key with its value.
QVariantMap valuesOf(const UserDefaults& defaults)
{
    QVariantMap values;
    for (const QString& key : defaults.storedKeys())
        values.insert(key, defaults.object(key));
    return values;
}

/// How the changes kept while the disk was full reach it once there is room again.
enum class Recovery { retryOnTheScheduler, quitting, nextChange };
} // namespace

// Registers Recovery with the meta-type system so it can serve as a QTest column type.
Q_DECLARE_METATYPE(Recovery)

class UserDefaultsTest : public QObject {
    Q_OBJECT
private slots:
    // Registered defaults answer reads but are not listed by storedKeys. A stored value overrides
    // one, and remove brings the registered value back.
    void registeredDefaultsAnswerButAreNeverStored()
    {
        MemoryUserDefaults defaults;
        defaults.registerDefaults({{"hoverDelay", 0.12}, {"accentHex", QString("#5E9EFF")}});
        QCOMPARE(defaults.doubleForKey("hoverDelay"), 0.12);
        QCOMPARE(defaults.stringForKey("accentHex"), std::optional<QString>("#5E9EFF"));
        QVERIFY(defaults.storedKeys().isEmpty());
        defaults.setDouble("hoverDelay", 0.5);
        QCOMPARE(defaults.doubleForKey("hoverDelay"), 0.5);
        defaults.remove("hoverDelay");
        QCOMPARE(defaults.doubleForKey("hoverDelay"), 0.12);
    }

    // Stored true reads as 1 and 1.0 but has no string. 2.9 reads as integer 2, truncated. "3.5"
    // parses to 3.5 and 3. "YES" is true but no number, other text is false, and byte data is
    // neither a bool nor a string.
    void typedReadsConvertOrFallBack_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("asBool");
        QTest::addColumn<qint64>("asInteger");
        QTest::addColumn<double>("asDouble");
        QTest::addColumn<bool>("hasString");
        QTest::newRow("bool") << QVariant(true) << true << qint64(1) << 1.0 << false;
        QTest::newRow("integer") << QVariant(qint64(7)) << true << qint64(7) << 7.0 << true;
        QTest::newRow("double") << QVariant(2.9) << true << qint64(2) << 2.9 << true;
        QTest::newRow("numeric text") << QVariant(QString("3.5")) << true << qint64(3) << 3.5 << true;
        QTest::newRow("yes text") << QVariant(QString("YES")) << true << qint64(0) << 0.0 << true;
        QTest::newRow("other text") << QVariant(QString("blue")) << false << qint64(0) << 0.0 << true;
        QTest::newRow("data") << QVariant(QByteArray("x")) << false << qint64(0) << 0.0 << false;
    }
    void typedReadsConvertOrFallBack()
    {
        QFETCH(QVariant, stored);
        MemoryUserDefaults defaults;
        // preset stores the QVariant as given, so each row's type reaches the typed readers.
        defaults.preset("key", stored);
        QTEST(defaults.boolForKey("key"), "asBool");
        QTEST(defaults.integerForKey("key"), "asInteger");
        QTEST(defaults.doubleForKey("key"), "asDouble");
        QTEST(defaults.stringForKey("key").has_value(), "hasString");
    }

    void everyWriteIsCounted()
    {
        MemoryUserDefaults defaults;
        defaults.setBool("a", true);
        defaults.setBool("a", true);
        // Writing the same value twice still counts as two writes.
        QCOMPARE(defaults.writeCount("a"), 2);
    }

    void fileKeepsTypesAcrossInstances()
    {
        QTemporaryDir dir;
        // The parent directory does not exist yet; the reread finding six keys shows the store
        // made it.
        const QString path = dir.filePath("Quillhaven/defaults.json");
        {
            JsonFileUserDefaults defaults(path);
            defaults.setBool("b", false);
            defaults.setInteger("i", std::numeric_limits<qint64>::max());
            defaults.setDouble("d", 0.1);
            defaults.setString("s", QString::fromUtf8("⌥ Space"));
            // The reread shows each type kept. "b" comes back as a bool, and "i" as the full
            // qint64 maximum, beyond what a JSON double holds exactly. Bytes that look like JSON
            // stay data, and NaN survives though a plain JSON number cannot hold it.
            defaults.setData("data", QByteArray("[\"shelf\",false]"));
            defaults.setDouble("nan", std::nan(""));
        }
        JsonFileUserDefaults reread(path);
        QCOMPARE(reread.storedKeys().size(), 6);
        QCOMPARE(reread.object("b").typeId(), int(QMetaType::Bool));
        QCOMPARE(reread.integerForKey("i"), std::numeric_limits<qint64>::max());
        QCOMPARE(reread.doubleForKey("d"), 0.1);
        QCOMPARE(reread.stringForKey("s"), std::optional<QString>(QString::fromUtf8("⌥ Space")));
        QCOMPARE(reread.dataForKey("data"), std::optional<QByteArray>("[\"shelf\",false]"));
        QVERIFY(std::isnan(reread.doubleForKey("nan")));
        // A string entry read as data gives nothing; reads do not turn text into data.
        QVERIFY(!reread.dataForKey("s").has_value());
    }

    void everyWriteHoldsTheLatestOfEveryValue()
    {
        // A value unchanged since the last write is not encoded again; each write must still put
        // down the latest value of every key, whatever its type and whatever its key holds.
        QTemporaryDir dir;
        const QString path = dir.filePath("defaults.json");
        // Every byte value 0 to 255, including NUL and bytes that are not valid UTF-8, must
        // survive the file.
        QByteArray everyByte;
        for (int byte = 0; byte < 256; ++byte)
            everyByte.append(char(byte));
        // The key holds a quote, a backslash, a newline and a non-ASCII character, each needing
        // escaping or encoding in JSON.
        const QString oddKey = QString::fromUtf8("\"quoted\" back\\slash\nline ⌥");
        // Large data goes into the file as base64 a piece at a time: the pieces must join up.
        QByteArray large(2 * 1024 * 1024 + 1, '\0');
        // 2 MiB + 1 bytes with varying values, so a misplaced or dropped base64 piece changes the
        // content.
        for (qsizetype i = 0; i < large.size(); ++i)
            large[i] = char(i * 7 % 251);
        JsonFileUserDefaults defaults(path);
        // storeTogether's first argument holds values to set and its second keys to remove;
        // removing the absent "missing" is accepted.
        const std::vector<std::function<void()>> changes{
            [&] { defaults.setData("qh_quick_notes", everyByte); },
            [&] { defaults.setString("qh_quick_note_draft", "a"); },
            [&] { defaults.setString("qh_quick_note_draft", "ab"); },
            [&] { defaults.setData("qh_quick_notes", everyByte.left(3)); },
            [&] { defaults.setData(oddKey, QByteArray()); },
            [&] { defaults.setString(oddKey, "now text"); },
            [&] { defaults.remove("qh_quick_notes"); },
            [&] { defaults.setInteger("qh_quick_notes", -5); },
            [&] { defaults.setData("large", large); },
            [&] { defaults.storeTogether({{"qh_quick_notes", large.left(4)}, {"x", 1}}, {"qh_quick_note_draft", "large"}); },
            [&] { defaults.storeTogether({{"large", large.left(large.size() - 1)}}, {"missing"}); },
        };
        for (const auto& change : changes) {
            change();
            // After each change, a fresh instance reading the file must find exactly the live
            // instance's values.
            QCOMPARE(valuesOf(JsonFileUserDefaults(path)), valuesOf(defaults));
        }
        // Four keys remain: qh_quick_notes, oddKey, x and large, since the draft was removed and
        // large set again last.
        QCOMPARE(valuesOf(defaults).size(), 4);
    }

    // What is written is what the next start reads: a write that would make the file larger than
    // the reader takes is refused as a full disk is, and the file stays as it was.
    void aFileAtTheBound_data()
    {
        QTest::addColumn<int>("overBy");
        QTest::newRow("a byte under") << -1;
        QTest::newRow("at the bound") << 0;
        QTest::newRow("a byte over") << 1;
    }
    void aFileAtTheBound()
    {
        QFETCH(int, overBy);
        constexpr qint64 bound = 64 * 1024;
        QTemporaryDir dir;
        const QString path = dir.filePath("defaults.json");
        // The second argument is the scheduler, none here, and the third is the size bound in
        // bytes.
        JsonFileUserDefaults defaults(path, nullptr, bound);
        defaults.setString("qh_quick_notes", QString());
        const QByteArray before = contentsOf(path);
        // The n's are ASCII, one byte each, and replace an empty string, so the new file is
        // exactly bound + overBy bytes. If before were 60 bytes, the text would be 65476
        // characters at overBy 0.
        const QString text(int(bound - before.size() + overBy), u'n');
        CapturedStandardError log;
        defaults.setString("qh_quick_notes", text);

        const bool written = overBy <= 0;
        QCOMPARE(contentsOf(path).size(), written ? bound + overBy : before.size());
        QCOMPARE(JsonFileUserDefaults(path, nullptr, bound).stringForKey("qh_quick_notes"),
                 std::optional<QString>(written ? text : QString()));
        // The live store keeps the refused text in memory either way.
        QCOMPARE(defaults.stringForKey("qh_quick_notes"), std::optional<QString>(text));
        QCOMPARE(defaults.hasPendingWrite(), !written);
        QCOMPARE(defaults.writeFailure(), written ? std::nullopt : std::optional(JsonFileUserDefaults::tooLargeText));
        if (written)
            return;
        QVERIFY(log.text().contains("cannot write"));
        // Once something is removed, the next write puts everything down.
        defaults.setString("qh_quick_notes", QStringLiteral("shorter"));
        // The shorter text fits under the bound, so the write succeeds and clears the failure.
        QCOMPARE(JsonFileUserDefaults(path, nullptr, bound).stringForKey("qh_quick_notes"), std::optional<QString>("shorter"));
        QVERIFY(!defaults.writeFailure());
    }

    void undecodableEntriesSurviveOtherWrites()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("defaults.json");
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Hand-written file with an entry of an unknown type, an integer entry whose value is
            // a bool, and a valid bool.
            file.write(R"({"qh_quick_notes": {"type": "future-type", "value": [1, 2]},
                          "gone": {"type": "integer", "value": true},
                          "ok": {"type": "bool", "value": true}})");
        }
        {
            JsonFileUserDefaults defaults(path);
            // An entry that cannot be decoded is not reported as stored, yet the file keeps it.
            QVERIFY(!defaults.hasStoredValue("qh_quick_notes"));
            QVERIFY(defaults.boolForKey("ok"));
            defaults.setBool("other", true);
            defaults.setBool("gone", false); // setting a key replaces its undecodable entry
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
        // The unknown-type entry is written back unchanged beside the new key, while "gone" now
        // holds the bool set over it.
        QCOMPARE(root.value("qh_quick_notes").toObject().value("type").toString(), QString("future-type"));
        QCOMPARE(root.value("gone").toObject().value("type").toString(), QString("bool"));
        QVERIFY(root.contains("other"));
    }

    void unreadableFileIsNeverWritten()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("defaults.json");
        // A directory now stands where the file should be.
        QVERIFY(QDir().mkpath(path)); // exists, but cannot be opened as a file
        JsonFileUserDefaults defaults(path);
        QVERIFY(defaults.storedKeys().isEmpty());
        // An empty filePath goes with the store never writing. setBool then holds only in memory,
        // and the directory is left in place.
        QVERIFY(defaults.filePath().isEmpty());
        defaults.setBool("fresh", true);
        QVERIFY(defaults.boolForKey("fresh"));
        QVERIFY(QFileInfo(path).isDir());
    }

    void corruptFileIsKeptAsideNotOverwritten()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("defaults.json");
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("{ this is not json");
        }
        JsonFileUserDefaults defaults(path);
        QVERIFY(defaults.storedKeys().isEmpty());
        // The unparsable file is kept aside under a name with a ".corrupt-" suffix, bytes intact,
        // and a new file is later written at the original path.
        const QStringList aside = QDir(dir.path()).entryList({"defaults.json.corrupt-*"});
        QCOMPARE(aside.size(), 1);
        QFile kept(dir.filePath(aside.first()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("{ this is not json"));
        defaults.setBool("fresh", true);
        QVERIFY(JsonFileUserDefaults(path).boolForKey("fresh"));
    }

    // A disk that fills up during a save must never cost what was already stored: the file keeps
    // its old content, the failure is logged, and the value stays in memory for the next save.
    void aSaveThatFindsTheDiskFullKeepsTheOldFileWhole_data()
    {
        QTest::addColumn<int>("room");
        QTest::newRow("no room at all") << 0;
        QTest::newRow("room for part of the file") << 16 * 1024;
    }
    void aSaveThatFindsTheDiskFullKeepsTheOldFileWhole()
    {
        QFETCH(int, room);
        QTemporaryDir dir;
        const QString path = dir.filePath("defaults.json");
        const QString sixNotes = QString(6 * 6000, u'n');
        const QString sevenNotes = QString(7 * 6000, u'n');
        QByteArray before;
        {
            JsonFileUserDefaults defaults(path);
            defaults.setString("qh_quick_notes", sixNotes);
            defaults.setBool("showAura", false);
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            before = file.readAll();
            // The old file is larger than the room, so not even its old content fits under the
            // limit.
            QVERIFY(before.size() > room);

            CapturedStandardError log;
            {
                // Inside this block a file may grow only to room bytes, so the save of seven notes
                // fails.
                FileSizeLimit full(static_cast<rlim_t>(room));
                defaults.setString("qh_quick_notes", sevenNotes);
            }
            QVERIFY(log.text().contains("cannot write"));
            QCOMPARE(defaults.stringForKey("qh_quick_notes"), std::optional<QString>(sevenNotes));
            // No temporary or partial file is left beside defaults.json.
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"defaults.json"});
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Destroying the store at the end of the block did not write the kept seven notes: the
        // file still equals before.
        QCOMPARE(file.readAll(), before);
        JsonFileUserDefaults restarted(path);
        QCOMPARE(restarted.stringForKey("qh_quick_notes"), std::optional<QString>(sixNotes));
        QVERIFY(!restarted.boolForKey("showAura"));
    }

    void theNextSaveWithRoomWritesWhatAFailedOneKept()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("defaults.json");
        JsonFileUserDefaults defaults(path);
        {
            CapturedStandardError log;
            // With a limit of zero no byte can be written, so the draft stays only in memory.
            FileSizeLimit full(0);
            defaults.setString("qh_quick_note_draft", "written while the disk was full");
        }
        // With the limit lifted, this write also puts down the draft the failed one kept.
        defaults.setBool("showAura", true);
        JsonFileUserDefaults restarted(path);
        QCOMPARE(restarted.stringForKey("qh_quick_note_draft"), std::optional<QString>("written while the disk was full"));
    }

    // A real disk that fills up: the file keeps every byte it had while the values wait in
    // memory, and they are written as soon as a write can succeed; a timed retry runs only while
    // something waits.
    void whatAFullDiskRefusedIsWrittenOnceThereIsRoom_data()
    {
        QTest::addColumn<Recovery>("recovery");
        QTest::newRow("retried on the scheduler") << Recovery::retryOnTheScheduler;
        QTest::newRow("written at quit") << Recovery::quitting;
        QTest::newRow("written with the next change") << Recovery::nextChange;
    }
    void whatAFullDiskRefusedIsWrittenOnceThereIsRoom()
    {
        QFETCH(Recovery, recovery);
        QTemporaryDir dir;
        // The settings path lies inside the small filesystem mounted at dir/config.
        FullDisk disk(dir.filePath("config"));
        if (!disk.isMounted())
            QSKIP("mounting a small tmpfs needs root");
        const QString path = dir.filePath("config/Quillhaven/defaults.json");
        VirtualScheduler scheduler;
        JsonFileUserDefaults defaults(path, &scheduler);
        defaults.setBool("showAura", false);
        // A successful write leaves no retry scheduled.
        QCOMPARE(scheduler.pendingCount(), 0); // nothing waits, nothing runs
        const QByteArray before = contentsOf(path);

        QVERIFY(disk.fill());
        CapturedStandardError log;
        defaults.setData("qh_quick_notes", QByteArray(2000, 'n'));
        defaults.setBool("showShadow", false);
        QCOMPARE(contentsOf(path), before);
        QVERIFY(defaults.hasPendingWrite());
        QCOMPARE(defaults.writeFailure(), std::optional<QString>("Can't save: the disk is full"));
        // Three intervals of virtual time let retries run and fail, yet the log still has one line
        // for the whole spell.
        scheduler.advance(JsonFileUserDefaults::retryInterval * 3); // still full: tried and kept waiting
        QCOMPARE(contentsOf(path), before);
        QVERIFY(defaults.hasPendingWrite());
        QCOMPARE(log.text().count("cannot write"), 1); // one line per spell, not per attempt

        disk.makeRoom();
        // Each branch must write all kept values: a retry one interval later, flushPendingWrites
        // at quit, or the write made for the next change.
        switch (recovery) {
        case Recovery::retryOnTheScheduler:
            scheduler.advance(JsonFileUserDefaults::retryInterval);
            break;
        case Recovery::quitting:
            defaults.flushPendingWrites();
            break;
        case Recovery::nextChange:
            defaults.setBool("expandOnHover", true);
            break;
        }
        QVERIFY(!defaults.hasPendingWrite());
        QVERIFY(!defaults.writeFailure());
        JsonFileUserDefaults restarted(path);
        QCOMPARE(restarted.dataForKey("qh_quick_notes"), std::optional<QByteArray>(QByteArray(2000, 'n')));
        QVERIFY(!restarted.boolForKey("showShadow"));
        QVERIFY(!restarted.boolForKey("showAura"));
        // Once nothing waits, further intervals schedule no more retries.
        scheduler.advance(JsonFileUserDefaults::retryInterval * 2);
        QCOMPARE(scheduler.pendingCount(), 0);
    }

    // The user hears of a spell of failures once, whoever asks first; every failed write is
    // announced to observers, and the end of the spell once.
    void aSpellOfFailuresIsToldOnce()
    {
        QTemporaryDir dir;
        FullDisk disk(dir.filePath("config"));
        if (!disk.isMounted())
            QSKIP("mounting a small tmpfs needs root");
        JsonFileUserDefaults defaults(dir.filePath("config/defaults.json"));
        QList<std::optional<QString>> heard;
        // writeFailure is itself a Published value. subscribeLater skips the initial empty one, so
        // only changes are heard.
        const Subscription listening =
            defaults.writeFailure.subscribeLater([&](const std::optional<QString>& failure) { heard << failure; });
        CapturedStandardError log;
        QVERIFY(!defaults.takeFailureNotice());

        QVERIFY(disk.fill());
        defaults.setBool("a", true);
        defaults.setBool("b", true);
        // The notice is handed out once per spell, so after this take the failure of "c" gives
        // none.
        QCOMPARE(defaults.takeFailureNotice(), std::optional<QString>("Can't save: the disk is full"));
        defaults.setBool("c", true);
        QVERIFY(!defaults.takeFailureNotice());

        disk.makeRoom();
        defaults.setBool("d", true);
        defaults.setBool("e", true);
        QVERIFY(!defaults.takeFailureNotice());
        const std::optional<QString> full("Can't save: the disk is full");
        // The three failed writes a, b and c are each heard, d's success is heard as nullopt, and
        // e's success adds nothing.
        QCOMPARE(heard, (QList<std::optional<QString>>{full, full, full, std::nullopt}));

        QVERIFY(disk.fill());
        defaults.setBool("f", true);
        // A new spell after room was made brings a fresh notice.
        QCOMPARE(defaults.takeFailureNotice(), full);
    }

    // Something that is not a regular file at the settings path (a FIFO nobody writes to would
    // hold the start for good) is not read and never written; the domain starts empty.
    void aSettingsPathThatIsNoRegularFileIsLeftAlone()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("defaults.json");
        // mkfifo makes a named pipe readable and writable only by its owner, returning 0 on
        // success.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        CapturedStandardError log;
        // Opening on another thread lets a blocking read be timed out at 20 s instead of hanging
        // the test.
        auto opening = std::async(std::launch::async, [&] { return std::make_unique<JsonFileUserDefaults>(path); });
        if (opening.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            // Lets the stuck read end so the test can report it.
            const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
            ::close(writer);
            // Waits for the unblocked thread, which holds path by reference, before the slot fails
            // and returns.
            opening.wait();
            QFAIL("opening the settings waited on the FIFO");
        }
        const std::unique_ptr<JsonFileUserDefaults> defaults = opening.get();
        QVERIFY(defaults->storedKeys().isEmpty());
        defaults->setBool("fresh", true);
        QVERIFY(defaults->boolForKey("fresh"));
        // The FIFO is still at the path and no regular file replaced it.
        QVERIFY(QFileInfo(path).exists() && !QFileInfo(path).isFile());
        // The store logs the path as no regular file when it declines to read it.
        QVERIFY(log.text().contains("is no regular file"));
    }
};

QTEST_GUILESS_MAIN(UserDefaultsTest)
#include "tst_userdefaults.moc"
