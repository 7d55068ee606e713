/*
 * Tests desktop-entry lookup, launching and address opening against a temporary XDG tree.
 * initTestCase points all four XDG variables into one temporary root; init wipes that root and
 * recreates the applications and config folders before every test, so no entry or mimeapps.list
 * survives from one test to the next. writeEntry and writeDefaults put .desktop files and a
 * default-applications list there. execArguments is checked as a pure parser of Exec lines; the
 * other tests find applications by identifier or default type, then launch them or open addresses
 * and observe the real processes through files they create.
 */
#include "platform/linux/XdgWorkspace.h"

#include "platform/DesktopSettingsApplication.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

/// Desktop entries and default applications live in a temporary XDG tree set for this process.
class XdgWorkspaceTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void execArguments_data();
    void execArguments();
    void spotifyByItsDesktopEntries_data();
    void spotifyByItsDesktopEntries();
    void musicIsTheDefaultAudioPlayer();
    void desktopSettingsApplication_data();
    void desktopSettingsApplication();
    void launchRunsTheProgramWithoutAShell();
    void anEntryWhoseProgramIsGoneCannotBeLaunched();
    void addressWithoutHandlerDoesNothing();
    void addressGoesToItsSchemeHandler();

private:
    // Writes an application entry named Player with the given Exec and one extra line, followed by
    // an action group whose Exec is "wrong", so taking the action's Exec would run the wrong
    // command.
    void writeEntry(const QString& fileName, const QString& exec, const QString& extra = {});
    // Always adds an Added Associations line sending audio/mpeg to wrong.desktop ahead of the
    // given Default Applications lines, so the defaults must win over it.
    void writeDefaults(const QString& lines);

    // The whole XDG tree lives here and is removed with the object at the end.
    QTemporaryDir m_root;
    QString m_applications;
};

void XdgWorkspaceTest::initTestCase()
{
    QVERIFY(m_root.isValid());
    // Set once for the process before any XdgWorkspace is built; every workspace in the tests is
    // made after these.
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_root.filePath("home-data")));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(m_root.filePath("data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_root.filePath("config")));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(m_root.filePath("config-dirs")));
    // Entries go under XDG_DATA_DIRS; home-data and config-dirs are never created.
    m_applications = m_root.filePath("data/applications");
}

void XdgWorkspaceTest::init()
{
    // removeRecursively deletes the root folder itself as well; the mkpath calls recreate it with
    // the applications folder and the config folder that mimeapps.list goes into.
    QDir(m_root.path()).removeRecursively();
    QVERIFY(QDir().mkpath(m_applications));
    QVERIFY(QDir().mkpath(m_root.filePath("config")));
}

void XdgWorkspaceTest::writeEntry(const QString& fileName, const QString& exec, const QString& extra)
{
    QFile file(QDir(m_applications).filePath(fileName));
    // QVERIFY in a void helper returns from the helper only; the failure is still recorded for the
    // running test.
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The two-argument arg replaces %1 and %2 in one pass, so field codes such as %U inside exec
    // survive untouched.
    file.write(QString("[Desktop Entry]\nType=Application\nName=Player\nExec=%1\n%2\n[Desktop Action x]\nExec=wrong\n")
                   .arg(exec, extra)
                   .toUtf8());
}

void XdgWorkspaceTest::writeDefaults(const QString& lines)
{
    QFile file(m_root.filePath("config/mimeapps.list"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(("[Added Associations]\naudio/mpeg=wrong.desktop;\n[Default Applications]\n" + lines + "\n").toUtf8());
}

void XdgWorkspaceTest::execArguments_data()
{
    QTest::addColumn<QString>("exec");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QStringList>("expected");
    // %U with no address is dropped, leaving only the program.
    QTest::newRow("plain") << "spotify %U" << "" << QStringList{"spotify"};
    // %u becomes the address as one argument of its own.
    QTest::newRow("address code") << "player --open %u" << "music://x" << QStringList{"player", "--open", "music://x"};
    // %i, %c and %k vanish; %f is removed from inside --x=, leaving --x=.
    QTest::newRow("other codes dropped") << "player %i %c %k --x=%f" << "" << QStringList{"player", "--x="};
    // %% becomes a single %.
    QTest::newRow("percent") << "player 100%%" << "" << QStringList{"player", "100%"};
    // Double quotes group words with spaces, and a backslash-quote inside them keeps the quote.
    QTest::newRow("quoted") << R"("/opt/My Player/run" "a \"b\"" c)" << ""
                            << QStringList{"/opt/My Player/run", "a \"b\"", "c"};
    // Shell characters are plain text; only spaces split arguments.
    QTest::newRow("shell characters stay text") << "player ;rm -rf x $(id) `id` |" << ""
                                                << QStringList{"player", ";rm", "-rf", "x", "$(id)", "`id`", "|"};
    // Four backslashes inside quotes come out as one: the line is unescaped twice, each pass
    // halving them.
    QTest::newRow("escaped backslash in quotes") << R"("a\\\\b")" << "" << QStringList{R"(a\b)"};
    // An unterminated quote refuses the whole line.
    QTest::newRow("unterminated quote") << R"(player "open)" << "" << QStringList{};
    QTest::newRow("empty") << "" << "" << QStringList{};
}

void XdgWorkspaceTest::execArguments()
{
    QFETCH(QString, exec);
    QFETCH(QString, url);
    QFETCH(QStringList, expected);
    const std::optional<QStringList> arguments = XdgWorkspace::execArguments(exec, url);
    // value_or turns a refused line into an empty list, so refused and empty results compare alike
    // here.
    QCOMPARE(arguments.value_or(QStringList{}), expected);
}

void XdgWorkspaceTest::spotifyByItsDesktopEntries_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<bool>("found");
    // Both file names count as an entry for the identifier looked up below.
    QTest::newRow("deb package") << "spotify.desktop" << "" << true;
    QTest::newRow("flatpak") << "com.spotify.Client.desktop" << "" << true;
    // A hidden entry or one that is not an application is not found.
    QTest::newRow("hidden") << "spotify.desktop" << "Hidden=true" << false;
    QTest::newRow("not an application") << "spotify.desktop" << "Type=Link" << false;
    // A name that only begins the same way does not match.
    QTest::newRow("other name") << "spotify-fan.desktop" << "" << false;
}

void XdgWorkspaceTest::spotifyByItsDesktopEntries()
{
    QFETCH(QString, entry);
    QFETCH(QString, extra);
    QFETCH(bool, found);
    // Type= rows write their own file because writeEntry always writes Type=Application.
    if (extra.startsWith("Type=")) {
        QFile file(QDir(m_applications).filePath(entry));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(("[Desktop Entry]\n" + extra + "\nExec=/bin/true\n").toUtf8());
    } else {
        writeEntry(entry, "/bin/true", extra);
    }
    XdgWorkspace workspace;
    const std::optional<QString> application = workspace.applicationForBundleIdentifier("com.spotify.client");
    QCOMPARE(application.has_value(), found);
    if (found)
        QCOMPARE(*application, QDir(m_applications).filePath(entry));
    QCOMPARE(workspace.applicationForBundleIdentifier("com.example.unknown"), std::nullopt);
}

void XdgWorkspaceTest::musicIsTheDefaultAudioPlayer()
{
    // The workspace is made before any defaults exist, and the second lookup finds them, so the
    // default list is read at lookup time.
    XdgWorkspace workspace;
    writeEntry("org.example.Tunes.desktop", "/bin/true %U");
    // An installed player is not enough: with no default for audio/mpeg nothing is found.
    QCOMPARE(workspace.applicationForBundleIdentifier("com.apple.Music"), std::nullopt);
    // missing.desktop has no file, so the next entry in the list is taken, and the Added
    // Associations line is not.
    writeDefaults("audio/mpeg=missing.desktop;org.example.Tunes.desktop;");
    QCOMPARE(workspace.applicationForBundleIdentifier("com.apple.Music"),
             std::optional<QString>(QDir(m_applications).filePath("org.example.Tunes.desktop")));
}

void XdgWorkspaceTest::desktopSettingsApplication_data()
{
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("expected");
    // With several settings applications installed, the rows fix which one wins, including one
    // under an older file name.
    QTest::newRow("none installed") << QStringList{} << QString();
    QTest::newRow("Xfce only") << QStringList{"xfce-settings-manager.desktop"} << "xfce-settings-manager.desktop";
    QTest::newRow("KDE before Xfce") << QStringList{"xfce-settings-manager.desktop", "systemsettings.desktop"}
                                     << "systemsettings.desktop";
    QTest::newRow("GNOME before KDE")
        << QStringList{"systemsettings.desktop", "org.gnome.Settings.desktop"} << "org.gnome.Settings.desktop";
    QTest::newRow("GNOME under its former name")
        << QStringList{"systemsettings.desktop", "gnome-control-center.desktop"} << "gnome-control-center.desktop";
}

void XdgWorkspaceTest::desktopSettingsApplication()
{
    QFETCH(QStringList, installed);
    QFETCH(QString, expected);
    for (const QString& entry : installed)
        writeEntry(entry, "/bin/true");
    const std::optional<QString> application =
        XdgWorkspace().applicationForBundleIdentifier(DesktopSettingsApplication::bundleIdentifier);
    // An empty expected means none; value_or maps nullopt to an empty string so both sides
    // compare.
    QCOMPARE(application.value_or(QString()),
             expected.isEmpty() ? QString() : QDir(m_applications).filePath(expected));
}

void XdgWorkspaceTest::launchRunsTheProgramWithoutAShell()
{
    // Through a shell the semicolon would split the command and the quotes would vanish.
    const QString marker = m_root.filePath("launched;\"x\"");
    // The marker's path holds a semicolon and double quotes that must reach touch unchanged.
    QString quoted = marker;
    // Backslashes are escaped first, so the backslashes added before quotes are not doubled again.
    quoted.replace("\\", "\\\\\\\\").replace("\"", "\\\"");
    // %U is dropped since the launch passes no address.
    writeEntry("spotify.desktop", QString("/usr/bin/touch \"%1\" %U").arg(quoted));
    XdgWorkspace workspace;
    const std::optional<QString> application = workspace.applicationForBundleIdentifier("com.spotify.client");
    QVERIFY(application);
    QVERIFY(workspace.openApplication(*application));
    // QTRY_VERIFY polls while processing events, since the process runs on its own.
    QTRY_VERIFY(QFile::exists(marker));
    // A file named just "launched" would exist only if the semicolon had split the command.
    QVERIFY(!QFile::exists(m_root.filePath("launched")));
}

void XdgWorkspaceTest::anEntryWhoseProgramIsGoneCannotBeLaunched()
{
    // Left behind when the program was removed.
    writeEntry("org.gnome.Settings.desktop", m_root.filePath("uninstalled/gnome-control-center"));
    XdgWorkspace workspace;
    const std::optional<QString> application =
        workspace.applicationForBundleIdentifier(DesktopSettingsApplication::bundleIdentifier);
    QVERIFY(application);
    // The Exec program's file does not exist, so openApplication returns false.
    QVERIFY(!workspace.openApplication(*application));
}

void XdgWorkspaceTest::addressWithoutHandlerDoesNothing()
{
    // A music player is installed, but nothing claims the "music" scheme.
    XdgWorkspace workspace;
    // Tunes is the audio default and takes %u; control handles only the other scheme.
    writeEntry("org.example.Tunes.desktop", "/usr/bin/touch " + m_root.filePath("tunes") + " %u");
    writeEntry("control.desktop", "/usr/bin/touch " + m_root.filePath("control"));
    writeDefaults("audio/mpeg=org.example.Tunes.desktop;\nx-scheme-handler/other=control.desktop;");
    workspace.openUrl(QUrl("music://"));
    workspace.openUrl(QUrl("other://"));
    QTRY_VERIFY(QFile::exists(m_root.filePath("control")));
    QVERIFY(!QFile::exists(m_root.filePath("tunes")));
}

void XdgWorkspaceTest::addressGoesToItsSchemeHandler()
{
    XdgWorkspace workspace;
    const QString out = m_root.filePath("address");
    // %% in the entry becomes a literal %, so sh runs printf %s with the address as its first
    // positional argument ("sh" fills $0) and writes it to out.
    writeEntry("handler.desktop", QString("/bin/sh -c \"printf %%s \\\\\"$1\\\\\" > %1\" sh %u").arg(out));
    writeDefaults("x-scheme-handler/music=handler.desktop;");
    workspace.openUrl(QUrl("music://"));
    // The shell creates the file before printf writes, so the wait is also for a non-empty file.
    QTRY_VERIFY(QFile::exists(out) && QFileInfo(out).size() > 0);
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The address arrives byte for byte.
    QCOMPARE(file.readAll(), QByteArray("music://"));
}

// A QCoreApplication runs the tests; no window is needed.
QTEST_GUILESS_MAIN(XdgWorkspaceTest)
#include "tst_xdgworkspace.moc"
