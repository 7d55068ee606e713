// The whole program with a long list of saved notes: notes saved in a quick burst are in the
// settings file soon after the last one, so a crash right then (kill -9) loses none of them.

#include "controllers/QuickNote.h"
#include "core/JsonFileUserDefaults.h"
#include "support/RunningProgram.h"
#include "support/Xdotool.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTest>

#include <csignal>

namespace {
const QString notesKey = QStringLiteral("qh_quick_notes");

/// The stored form of `count` notes of a line or two each, newest first.
QByteArray storedNotes(int count)
{
    QJsonArray notes;
    const QDateTime newest = QDateTime::fromSecsSinceEpoch(1765000000, Qt::UTC);
    for (int i = 0; i < count; ++i) {
        notes.append(QuickNote{QUuid::createUuid(),
                               QStringLiteral("stored note %1: buy milk, call the bank about the loan, renew the "
                                              "passport, water the plants")
                                   .arg(i)
                                   .repeated(1 + i % 3),
                               newest.addSecs(-60 * i)}
                         .toJson());
    }
    return QJsonDocument(notes).toJson(QJsonDocument::Compact);
}

/// The texts of the notes in the settings file, as the next start would read them.
QStringList textsInFile(const QString& path)
{
    QStringList texts;
    const auto bytes = JsonFileUserDefaults(path).dataForKey(notesKey);
    for (const QJsonValue& note : QJsonDocument::fromJson(bytes.value_or(QByteArray())).array())
        texts << note.toObject().value("text").toString();
    return texts;
}
} // namespace

class TestQuillhavenNotes : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_program.startSession(/*compositor=*/true)); }

    void notesSavedInABurstSurviveAKillSoonAfterTheLast()
    {
        const ProgramSession& session = m_program.session();
        constexpr int storedCount = 10000;
        {
            JsonFileUserDefaults defaults(session.defaultsPath());
            defaults.setBool(QStringLiteral("quickNoteTimestamp"), false);
            defaults.setString(QStringLiteral("quickNoteSaveLocation"), QStringLiteral("onmymac"));
            defaults.setData(notesKey, storedNotes(storedCount));
        }
        QVERIFY(m_program.launch());
        QProcess& app = m_program.process();

        // The island opened on the Note facet (its tab at the top centre of the 1920-point
        // screen), the editor clicked, and a first note saved to see that typing reaches it.
        // A sanitised build over a long list answers slowly: each step waits a while.
        xdotool({"mousemove", "960",  "12",  "sleep", "0.2", "mousemove", "960",  "16",  "sleep", "3",
                 "mousemove", "1120", "136", "sleep", "0.2", "mousemove", "1120", "140", "sleep", "3",
                 "mousemove", "960",  "234", "sleep", "0.2", "mousemove", "960",  "238", "click", "1",
                 "sleep", "2"});
        // One xdotool per "type": it takes every argument after it as text.
        xdotool({"type", "first of all"});
        xdotool({"key", "Return"});
        QTRY_VERIFY_WITH_TIMEOUT(textsInFile(session.defaultsPath()).value(0) == QStringLiteral("first of all"), 60000);

        constexpr int burst = 20;
        QStringList burstTexts;
        for (int i = 1; i <= burst; ++i) {
            burstTexts.prepend(QStringLiteral("burst %1").arg(i));
            xdotool({"type", "--delay", "1", burstTexts.first()});
            xdotool({"key", "Return"});
        }
        // Each save exports its note at once: once the last file is there, the last save has run.
        // Its note is in the settings file within about a second, whatever the list's length; the
        // bound here leaves room for a loaded machine and a sanitised, unoptimised build, where
        // one encoding of the list takes seconds (encoding every list of the burst took minutes).
        const QDir exports(session.home.filePath(QStringLiteral("Documents/Nimbrel Notes")));
        QTRY_COMPARE_WITH_TIMEOUT(exports.entryList(QDir::Files).size(), 1 + burst, 120000);
        QTest::qWait(10000);
        QCOMPARE(app.state(), QProcess::Running);
        ::kill(static_cast<pid_t>(app.processId()), SIGKILL);
        QVERIFY(app.waitForFinished(10000));

        const QStringList stored = textsInFile(session.defaultsPath());
        QCOMPARE(stored.size(), storedCount + 1 + burst);
        QCOMPARE(stored.mid(0, burst + 1), burstTexts + QStringList{"first of all"});
    }

private:
    RunningProgram m_program;
};

QTEST_GUILESS_MAIN(TestQuillhavenNotes)
#include "tst_quillhaven_notes.moc"
