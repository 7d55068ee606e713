/*
 * Exercises the XDG autostart service. The cases cover quoting a program path into an Exec value,
 * writing and removing the desktop entry under a config folder, reading whether an existing entry
 * is enabled, and reporting failures. parseExec reads an Exec value the way a launcher does, so
 * each case can check that what was written parses back to exactly the one path. Every case uses a
 * QTemporaryDir as the config root, and the service derives its entry path from it. FileSizeLimit
 * stands for a full disk during one registration.
 */
#include "platform/linux/XdgAutostartLoginItemService.h"
#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {
/// Reads an Exec value back the way a desktop-entry launcher does: string escapes first, then
/// field codes, then the quoting rules. Returns the argument list.
QStringList parseExec(const QString& value)
{
    // First pass: string escapes. \s, \n, \t and \r become their characters and any other escaped
    // character stands for itself, so a doubled backslash becomes one; a backslash at the very end
    // is kept as is.
    QString unescaped;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == u'\\' && i + 1 < value.size()) {
            const QChar next = value[++i];
            unescaped += next == u'n' ? QChar(u'\n') : next == u't' ? QChar(u'\t') : next == u'r' ? QChar(u'\r')
                         : next == u's'                            ? QChar(u' ')
                                                                   : next;
        } else {
            unescaped += value[i];
        }
    }
    // Second pass: "%%" becomes "%", and any other percent is a field code, which returns a
    // sentinel that can never equal a one-path list.
    QString expanded;
    for (qsizetype i = 0; i < unescaped.size(); ++i) {
        if (unescaped[i] == u'%') {
            if (i + 1 < unescaped.size() && unescaped[i + 1] == u'%') {
                expanded += u'%';
                ++i;
                continue;
            }
            return {"<field code>"};
        }
        expanded += unescaped[i];
    }
    // Third pass: the value is split on unquoted spaces, and inside quotes a backslash takes the
    // next character literally.
    QStringList arguments;
    QString current;
    bool quoted = false, inArgument = false;
    for (qsizetype i = 0; i < expanded.size(); ++i) {
        const QChar c = expanded[i];
        if (quoted) {
            if (c == u'\\' && i + 1 < expanded.size()) {
                current += expanded[++i];
            } else if (c == u'"') {
                quoted = false;
            } else {
                current += c;
            }
        } else if (c == u'"') {
            // Opening a quote starts an argument, so an empty quoted pair still yields an empty
            // argument.
            quoted = inArgument = true;
        } else if (c == u' ') {
            if (inArgument)
                arguments << current;
            current.clear();
            inArgument = false;
        } else {
            current += c;
            inArgument = true;
        }
    }
    // An unclosed quote returns a sentinel instead of a partial argument list.
    if (quoted)
        return {"<unterminated>"};
    if (inArgument)
        arguments << current;
    return arguments;
}

QString execLineOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Returns the first line starting with "Exec=" in any group; a missing file or line gives an
    // empty string.
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith("Exec="))
            return QString::fromUtf8(line.mid(5));
    }
    return {};
}

void writeFile(const QString& path, const QByteArray& content)
{
    // Parent folders are created first, so an entry can be planted where the service expects it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}
} // namespace

class AutostartTest : public QObject {
    Q_OBJECT
private slots:
    void execValueQuotesEveryReservedCharacter_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "/usr/bin/quillhaven" << "\"/usr/bin/quillhaven\"";
        QTest::newRow("spaces") << "/opt/my apps/quillhaven" << "\"/opt/my apps/quillhaven\"";
        QTest::newRow("quote") << "/tmp/a\"b" << "\"/tmp/a\\\\\"b\"";
        QTest::newRow("dollar and backtick") << "/tmp/$HOME/`id`" << "\"/tmp/\\\\$HOME/\\\\`id\\\\`\"";
        // A percent is doubled, so the second pass leaves one literal percent rather than a field
        // code.
        QTest::newRow("percent") << "/tmp/100%f" << "\"/tmp/100%%f\"";
        // Four backslashes in the file become two after the string pass and one after the quote
        // pass.
        QTest::newRow("backslash") << "/tmp/a\\b" << "\"/tmp/a\\\\\\\\b\"";
        // A semicolon only needs the surrounding quotes, not an escape.
        QTest::newRow("semicolon") << "/tmp/x; rm -rf ~" << "\"/tmp/x; rm -rf ~\"";
    }
    void execValueQuotesEveryReservedCharacter()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(XdgAutostartLoginItemService::execValue(path), expected);
        QCOMPARE(parseExec(XdgAutostartLoginItemService::execValue(path)), QStringList{path});
    }

    void registerWritesAnEntryThatRunsExactlyThisProgram()
    {
        QTemporaryDir config;
        // The path combines spaces, quotes, shell characters, a field code, a backslash and a
        // semicolon, which is every rule parseExec applies.
        const QString hostile = "/tmp/my \"odd\" dir/$USER `id` 100%u back\\slash; rm -rf ~/quill";
        // The space in the config folder name checks that it is used as given.
        XdgAutostartLoginItemService service(hostile, config.path() + "/conf dir");
        QCOMPARE(service.status(), LoginItemService::Status::notRegistered);

        // A default Failure means success; failures carry a value, as failuresReportTheirReason
        // shows.
        QCOMPARE(service.registerItem(), LoginItemService::Failure());
        QCOMPARE(service.entryPath(), config.path() + "/conf dir/autostart/quillhaven.desktop");
        QCOMPARE(service.status(), LoginItemService::Status::enabled);
        // The path must parse back to exactly one argument equal to itself.
        QCOMPARE(parseExec(execLineOf(service.entryPath())), QStringList{hostile});

        QFile file(service.entryPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        QVERIFY(content.startsWith("[Desktop Entry]\n"));
        QVERIFY(content.contains("\nType=Application\n"));
        // The entry always has this fixed count of lines; characters in the path cannot end a line
        // early.
        QCOMPARE(content.count('\n'), 6); // the path cannot add lines
    }

    void unregisterRemovesTheEntryAndAbsenceCountsAsSuccess()
    {
        QTemporaryDir config;
        XdgAutostartLoginItemService service("/usr/bin/quillhaven", config.path());
        // Unregistering when no entry exists still succeeds.
        QCOMPARE(service.unregisterItem(), LoginItemService::Failure());
        QVERIFY(!service.registerItem());
        QVERIFY(!service.unregisterItem());
        QVERIFY(!QFile::exists(service.entryPath()));
        QCOMPARE(service.status(), LoginItemService::Status::notRegistered);
    }

    void statusHonoursDisabledEntries_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("plain") << QByteArray("[Desktop Entry]\nType=Application\nExec=x\n") << true;
        QTest::newRow("hidden") << QByteArray("[Desktop Entry]\nExec=x\nHidden=true\n") << false;
        QTest::newRow("hidden false") << QByteArray("[Desktop Entry]\nExec=x\nHidden=false\n") << true;
        QTest::newRow("gnome disabled") << QByteArray("[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n") << false;
        QTest::newRow("gnome enabled") << QByteArray("[Desktop Entry]\nX-GNOME-Autostart-enabled=true\n") << true;
        // Hidden under another group does not disable the entry; only keys of the [Desktop Entry]
        // group count.
        QTest::newRow("hidden in another group")
            << QByteArray("[Desktop Entry]\nExec=x\n[Desktop Action Quit]\nHidden=true\n") << true;
    }
    void statusHonoursDisabledEntries()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, enabled);
        QTemporaryDir config;
        XdgAutostartLoginItemService service("/usr/bin/quillhaven", config.path());
        writeFile(service.entryPath(), content);
        QCOMPARE(service.status() == LoginItemService::Status::enabled, enabled);
        if (!enabled) {
            QVERIFY(!service.registerItem()); // registering again turns a disabled entry back on
            QCOMPARE(service.status(), LoginItemService::Status::enabled);
        }
    }

    void failuresReportTheirReason()
    {
        QTemporaryDir config;
        // A plain file where the autostart folder should be: nothing can be written below it.
        writeFile(config.path() + "/autostart", "not a folder");
        XdgAutostartLoginItemService blocked("/usr/bin/quillhaven", config.path());
        const LoginItemService::Failure registerFailure = blocked.registerItem();
        QVERIFY(registerFailure.has_value());
        QVERIFY(!registerFailure->isEmpty());
        // A failed register leaves the status unchanged.
        QCOMPARE(blocked.status(), LoginItemService::Status::notRegistered);

        QTemporaryDir other;
        XdgAutostartLoginItemService stuck("/usr/bin/quillhaven", other.path());
        // A non-empty folder in place of the entry cannot be removed as a file.
        writeFile(stuck.entryPath() + "/keep", "x");
        const LoginItemService::Failure unregisterFailure = stuck.unregisterItem();
        QVERIFY(unregisterFailure.has_value());
        QVERIFY(!unregisterFailure->isEmpty());
        // The failed removal leaves the folder and its content in place.
        QVERIFY(QFile::exists(stuck.entryPath() + "/keep"));
    }

    void aFullDiskIsAFailureAndLeavesNoEmptyEntry()
    {
        QTemporaryDir config;
        XdgAutostartLoginItemService service("/usr/bin/quillhaven", config.path());
        LoginItemService::Failure failure;
        {
            // The zero file-size limit holds only inside this block, so the checks after it run
            // without the limit.
            FileSizeLimit full(0);
            failure = service.registerItem();
        }
        QVERIFY(failure.has_value());
        QVERIFY(!QFile::exists(service.entryPath()));
        // No partial or temporary file is left in the autostart folder either.
        QCOMPARE(QDir(config.path() + "/autostart").entryList(QDir::Files), QStringList());
        QCOMPARE(service.status(), LoginItemService::Status::notRegistered);
    }
};

QTEST_GUILESS_MAIN(AutostartTest)
#include "tst_autostart.moc"
