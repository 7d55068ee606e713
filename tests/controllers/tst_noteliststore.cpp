#include "controllers/NoteListStore.h"
#include "core/JsonFileUserDefaults.h"
#include "core/UserDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {
QList<QuickNote> notesWith(const QStringList& texts)
{
    QList<QuickNote> notes;
    for (const QString& text : texts)
        notes.append(QuickNote{QUuid::createUuid(), text, QDateTime::fromSecsSinceEpoch(1767268800, Qt::UTC)});
    return notes;
}

QStringList textsIn(const std::optional<QByteArray>& bytes)
{
    QStringList texts;
    for (const QJsonValue& note : QJsonDocument::fromJson(bytes.value_or(QByteArray())).array())
        texts << note.toObject().value("text").toString();
    return texts;
}

/// An encoder the test holds: each list waits on the worker until the test lets it go, or until
/// it is cancelled. Remembers which lists it was given.
class HeldEncoder {
public:
    NoteListStore::Encoder encoder()
    {
        return [this](const QList<QuickNote>& notes, const std::atomic<bool>& cancelled) {
            std::unique_lock lock(m_mutex);
            m_given << textsOf(notes).join(u',');
            m_condition.notify_all();
            if (!isMainThread()) {
                // Cancelling tells no one: look again every few milliseconds.
                while (!m_condition.wait_for(lock, std::chrono::milliseconds(5),
                                             [&] { return m_released > 0 || cancelled; })) {
                }
                if (cancelled)
                    return QByteArray();
                --m_released;
            }
            return QuickNote::encodeList(notes);
        };
    }
    /// Lets the list on the worker go on.
    void releaseOne()
    {
        const std::lock_guard lock(m_mutex);
        ++m_released;
        m_condition.notify_all();
    }
    /// The lists the encoder was given so far, each as its texts joined by commas.
    QStringList given()
    {
        const std::lock_guard lock(m_mutex);
        return m_given;
    }
    bool waitUntilGiven(qsizetype count)
    {
        std::unique_lock lock(m_mutex);
        return m_condition.wait_for(lock, std::chrono::seconds(30), [&] { return m_given.size() >= count; });
    }

private:
    static QStringList textsOf(const QList<QuickNote>& notes)
    {
        QStringList texts;
        for (const QuickNote& note : notes)
            texts << note.text;
        return texts;
    }
    static bool isMainThread() { return QThread::currentThread() == QCoreApplication::instance()->thread(); }

    std::mutex m_mutex;
    std::condition_variable m_condition;
    int m_released = 0;
    QStringList m_given;
};

/// Keeps, for every write, the stored notes' texts and the stored draft as they were after it.
class RecordingDefaults : public MemoryUserDefaults {
public:
    struct Write {
        QStringList notes;
        std::optional<QString> draft;
        friend bool operator==(const Write&, const Write&) = default;
    };
    QList<Write> writes;

protected:
    void persist(const QVariantMap& stored, const QString& changedKey) override
    {
        MemoryUserDefaults::persist(stored, changedKey);
        record();
    }
    void persistTogether(const QVariantMap& stored, const QStringList& changedKeys) override
    {
        for (const QString& key : changedKeys)
            MemoryUserDefaults::persist(stored, key);
        record();
    }

private:
    void record() { writes.append({textsIn(dataForKey(NoteListStore::notesKey)), stringForKey(NoteListStore::draftKey)}); }
};

using Write = RecordingDefaults::Write;
} // namespace

Q_DECLARE_METATYPE(QList<QuickNote>)

class NoteListStoreTest : public QObject {
    Q_OBJECT

private slots:
    // A burst of lists while one is encoded: the one waiting is replaced, the newest is written
    // last, and no list older than one written is ever written after it.
    void onlyTheNewestWaitingListIsEncoded()
    {
        RecordingDefaults defaults;
        HeldEncoder held;
        NoteListStore store(defaults, nullptr, held.encoder());
        store.storeList(notesWith({"a"}));
        QVERIFY(held.waitUntilGiven(1));
        store.storeList(notesWith({"b", "a"}));
        store.storeList(notesWith({"c", "b", "a"}));
        store.storeList(notesWith({"d", "c", "b", "a"}));
        QVERIFY(store.isStoring());
        QVERIFY(defaults.writes.isEmpty());

        held.releaseOne();
        QTRY_COMPARE(defaults.writes.size(), 1);
        QCOMPARE(defaults.writes.last().notes, QStringList{"a"});
        QVERIFY(held.waitUntilGiven(2));
        QCOMPARE(held.given(), (QStringList{"a", "d,c,b,a"}));
        held.releaseOne();
        QTRY_VERIFY(!store.isStoring());
        QCOMPARE(defaults.writes.size(), 2);
        QCOMPARE(defaults.writes.last().notes, (QStringList{"d", "c", "b", "a"}));
    }

    // The draft's removal and any later draft are written with the list that follows them: the
    // stored state always holds the saved note, as a note or as the draft.
    void theDraftTravelsWithTheListOnItsWay()
    {
        RecordingDefaults defaults;
        defaults.setData(NoteListStore::notesKey, QuickNote::encodeList(notesWith({"old"})));
        defaults.setString(NoteListStore::draftKey, QStringLiteral("new"));
        defaults.writes.clear();
        HeldEncoder held;
        NoteListStore store(defaults, nullptr, held.encoder());

        store.storeList(notesWith({"new", "old"}), /*removeDraft=*/true);
        store.storeDraft(QString()); // the autosave of the emptied draft
        QVERIFY(defaults.writes.isEmpty());
        held.releaseOne();
        QTRY_VERIFY(!store.isStoring());
        QCOMPARE(defaults.writes, (QList<Write>{{{"new", "old"}, std::nullopt}}));

        // Typed while a list is on its way: written with it, never before it.
        store.storeList(notesWith({"old"}));
        QVERIFY(held.waitUntilGiven(2));
        store.storeDraft(QStringLiteral("typed meanwhile"));
        QCOMPARE(defaults.writes.size(), 1);
        held.releaseOne();
        QTRY_VERIFY(!store.isStoring());
        QCOMPARE(defaults.writes.last(), (Write{{"old"}, QStringLiteral("typed meanwhile")}));

        // With nothing on its way, the draft is written at once.
        store.storeDraft(QStringLiteral("later"));
        QCOMPARE(defaults.writes.last(), (Write{{"old"}, QStringLiteral("later")}));
        QCOMPARE(defaults.writes.size(), 3);
    }

    // A replaced list's draft change is not lost: the newer list carries it, also when the list
    // under way is dropped at `finish`.
    void aReplacedListHandsOnItsDraftChange()
    {
        RecordingDefaults defaults;
        defaults.setString(NoteListStore::draftKey, QStringLiteral("saved note"));
        defaults.writes.clear();
        HeldEncoder held;
        NoteListStore store(defaults, nullptr, held.encoder());
        store.storeList(notesWith({"first"}));
        QVERIFY(held.waitUntilGiven(1));
        store.storeList(notesWith({"saved note", "first"}), /*removeDraft=*/true);
        store.storeList(notesWith({"saved note"})); // a delete right after
        store.finish();
        QCOMPARE(defaults.writes, (QList<Write>{{{"saved note"}, std::nullopt}}));
        QVERIFY(!store.isStoring());
        QTest::qWait(100); // the cancelled worker's answer comes back, and is dropped
        QCOMPARE(defaults.writes.size(), 1);
        QCOMPARE(held.given(), (QStringList{"first", "saved note"}));
    }

    // At quit: the list being encoded is waited for and written once, not encoded again.
    void finishWritesTheListUnderWay()
    {
        RecordingDefaults defaults;
        HeldEncoder held;
        NoteListStore store(defaults, nullptr, held.encoder());
        store.storeList(notesWith({"under way"}));
        QVERIFY(held.waitUntilGiven(1));
        std::thread letGo([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            held.releaseOne();
        });
        store.finish();
        letGo.join();
        QCOMPARE(defaults.writes, (QList<Write>{{{"under way"}, std::nullopt}}));
        QCOMPARE(held.given(), QStringList{"under way"});
        QTest::qWait(100);
        QCOMPARE(defaults.writes.size(), 1);
    }

    void aStoreThatGoesWritesWhatIsOnItsWay()
    {
        RecordingDefaults defaults;
        {
            NoteListStore store(defaults);
            store.storeList(notesWith({"x"}), true);
            store.storeList(notesWith({"y", "x"}));
        }
        QCOMPARE(defaults.writes.last().notes, (QStringList{"y", "x"}));
        QTest::qWait(100);
        QCOMPARE(defaults.writes.last().notes, (QStringList{"y", "x"}));
    }

    // Read as another process would read it while a save is on its way: the settings file holds
    // the old list with the draft until the one write that holds the new list without it.
    void theFileHoldsTheNoteOrTheDraftThroughout()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("defaults.json");
        JsonFileUserDefaults defaults(path);
        defaults.setData(NoteListStore::notesKey, QuickNote::encodeList(notesWith({"old"})));
        defaults.setString(NoteListStore::draftKey, QStringLiteral("new"));
        HeldEncoder held;
        NoteListStore store(defaults, nullptr, held.encoder());
        auto onDisk = [&] {
            JsonFileUserDefaults reader(path);
            return Write{textsIn(reader.dataForKey(NoteListStore::notesKey)), reader.stringForKey(NoteListStore::draftKey)};
        };
        store.storeList(notesWith({"new", "old"}), true);
        store.storeDraft(QString());
        QCOMPARE(onDisk(), (Write{{"old"}, QStringLiteral("new")}));
        held.releaseOne();
        QTRY_VERIFY(!store.isStoring());
        QCOMPARE(onDisk(), (Write{{"new", "old"}, std::nullopt}));
    }

    void theStoredFormIsWhatQJsonDocumentWrites_data()
    {
        QTest::addColumn<QList<QuickNote>>("notes");
        auto note = [](const QString& text, qint64 msecs) {
            return QuickNote{QUuid::createUuid(), text, QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC)};
        };
        const qint64 reference = 978307200000;
        QTest::newRow("empty list") << QList<QuickNote>{};
        QTest::newRow("plain") << QList<QuickNote>{note("hello", reference + 788961600000)};
        QTest::newRow("fractions and whole seconds")
            << QList<QuickNote>{note("a", reference + 788961600250), note("b", reference), note("c", 0),
                                note("d", reference - 1), note("e", -reference * 3 + 7)};
        QTest::newRow("far dates") << QList<QuickNote>{note("x", qint64(1e13) * 1000), note("y", -qint64(1e13) * 1000)};
        QString controls;
        for (char16_t c = 0; c < 0x20; ++c)
            controls += QChar(c);
        QTest::newRow("escapes") << QList<QuickNote>{
            note(controls + QStringLiteral("\"\\/\x7f end"), reference),
            note(QStringLiteral("**Jan 1, 2026, 12:00\u202fPM**\n\nünï €ürö 😀 \r\n"), reference)};
        QTest::newRow("lone surrogates") << QList<QuickNote>{
            note(QString(QChar(0xd800)) + "a" + QChar(0xdc00) + QChar(0xdbff), reference)};
    }
    void theStoredFormIsWhatQJsonDocumentWrites()
    {
        QFETCH(QList<QuickNote>, notes);
        QJsonArray array;
        for (const QuickNote& note : notes)
            array.append(note.toJson());
        const QByteArray encoded = QuickNote::encodeList(notes);
        QCOMPARE(encoded, QJsonDocument(array).toJson(QJsonDocument::Compact));
        const auto decoded = QuickNote::decodeList(encoded);
        QVERIFY(decoded.has_value());
        QCOMPARE(decoded->size(), notes.size());
    }

    void aCancelledEncodingGivesNothing()
    {
        const std::atomic<bool> cancelled{true};
        QCOMPARE(QuickNote::encodeList(notesWith({"a"}), &cancelled), QByteArray());
    }
};

QTEST_GUILESS_MAIN(NoteListStoreTest)
#include "tst_noteliststore.moc"
