// The layer rule, read from the sources' own #include lines: core < platform < controllers < model <
// views (island, facets, settings) < app, the shell; the painting toolkit (paint) rests on core
// alone, holds no widget and serves the views; the controls several views share (controls) rest
// on paint and core and include no view; no view includes another, but the island hosts the
// facets; the controllers hold no widget; and only the composition root includes the Linux
// back-ends.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

namespace {

/// The composition root: the one place that builds, and so includes, the Linux back-ends.
const QStringList compositionRoot{QStringLiteral("app/LinuxServices.h"), QStringLiteral("app/LinuxServices.cpp")};
// Folder prefixes that count as views; the trailing slash keeps a prefix test from also matching a
// sibling folder whose name merely begins the same way.
const QStringList views{QStringLiteral("island/"), QStringLiteral("facets/"), QStringLiteral("settings/")};
/// What lies above the models and controllers: the views and the shell.
const QStringList aboveModels = QStringList{QStringLiteral("app/")} + views;

// One layering rule, applied file by file. Several rules can cover the same file, and each rule
// that forbids an include reports it separately, so one bad include may yield more than one entry.
// For example, core/A.h including platform/linux/SysRoot.h is reported by the core rule (through
// "platform/") and again by the Linux back-end rule.
struct Rule {
    // Printed verbatim in each violation message after "file:line: ".
    QString name;
    /// Whether the rule covers a file, by its path below src/.
    std::function<bool(const QString& file)> covers;
    /// Folders below src/ that a covered file may not include from.
    QStringList forbidden;
    /// Qt modules whose headers a covered file may not include.
    QStringList forbiddenQtModules = {};
};

// A plain prefix test on paths relative to src/ with '/' separators, so a folder must be given
// with its trailing slash.
bool under(const QString& file, const QString& folder) { return file.startsWith(folder); }

// The full rule set, checked against every include line of every file.
const QList<Rule>& rules()
{
    // Built once on first use and then shared; violations() calls rules() for every matching
    // include line.
    static const QList<Rule> all{
        {QStringLiteral("core includes nothing above it"), [](const QString& file) { return under(file, "core/"); },
         QStringList{"platform/", "controllers/", "model/", "paint/", "controls/"} + aboveModels},
        {QStringLiteral("platform interfaces include nothing above them"),
         [](const QString& file) {
             // Back-ends and fakes are left out of the interface rule; their includes of back-ends
             // are judged only by the last rule, which exempts platform/linux/ itself but still
             // covers platform/fake/.
             return under(file, "platform/") && !under(file, "platform/linux/") && !under(file, "platform/fake/");
         },
         QStringList{"controllers/", "model/", "paint/", "controls/"} + aboveModels},
        {QStringLiteral("controllers include neither the models, the views nor the shell"),
         [](const QString& file) { return under(file, "controllers/"); },
         QStringList{"model/", "controls/"} + aboveModels},
        // A controller gathers and publishes state; what shows it, or is dragged, is a view's.
        {QStringLiteral("controllers hold no widget"), [](const QString& file) { return under(file, "controllers/"); },
         QStringList{}, QStringList{"QtWidgets"}},
        {QStringLiteral("models include neither the views nor the shell"),
         [](const QString& file) { return under(file, "model/"); }, QStringList{"controls/"} + aboveModels},
        {QStringLiteral("the painting toolkit includes nothing but core"),
         [](const QString& file) { return under(file, "paint/"); },
         QStringList{"platform/", "controllers/", "model/", "controls/"} + aboveModels},
        // What paints is handed a painter; what is pressed or dragged is a control.
        {QStringLiteral("paint holds no widget"), [](const QString& file) { return under(file, "paint/"); },
         QStringList{}, QStringList{"QtWidgets"}},
        // Controls are shared by views, so they know none of them.
        {QStringLiteral("controls include no view"), [](const QString& file) { return under(file, "controls/"); },
         QStringList{"platform/", "controllers/", "model/"} + aboveModels},
        {QStringLiteral("views include paint and below, never the shell"),
         [](const QString& file) {
             // A file is a view if it lies below any of the three view folders.
             return std::any_of(views.cbegin(), views.cend(), [&](const QString& view) { return under(file, view); });
         },
         QStringList{"app/"}},
        // The island hosts the facet row and the drop zones; otherwise views are strangers.
        {QStringLiteral("the island includes no view but the facets"),
         [](const QString& file) { return under(file, "island/"); }, QStringList{"settings/"}},
        {QStringLiteral("the facets include no other view"), [](const QString& file) { return under(file, "facets/"); },
         QStringList{"island/", "settings/"}},
        {QStringLiteral("the settings window includes no other view"),
         [](const QString& file) { return under(file, "settings/"); }, QStringList{"island/", "facets/"}},
        {QStringLiteral("only the composition root includes the Linux back-ends"),
         [](const QString& file) { return !under(file, "platform/linux/") && !compositionRoot.contains(file); },
         QStringList{"platform/linux/"}},
    };
    // Rules with an empty forbidden list match no quoted include and only ever fire on angled Qt
    // headers.
    return all;
}

/// The Qt module a Qt header belongs to ("QtWidgets" for <QLabel> or <QtWidgets/QLabel>), found
/// among the headers Qt installed; empty for any other header.
QString qtModuleOf(const QString& header)
{
    // Only these three modules are recognised; a header from any other Qt module maps to an empty
    // name and so is never forbidden.
    static const QStringList modules{QStringLiteral("QtCore"), QStringLiteral("QtGui"), QStringLiteral("QtWidgets")};
    // The headers directory of the Qt installation the test runs against, so the answer depends on
    // which headers that installation provides.
    const QDir headers(QLibraryInfo::path(QLibraryInfo::HeadersPath));
    for (const QString& module : modules) {
        // Either the module is written in the include itself, or the bare class header exists in
        // that module's folder. For <QWidget>, QtCore/QWidget and QtGui/QWidget are not found but
        // QtWidgets/QWidget is, giving "QtWidgets"; <QImage> resolves to "QtGui".
        if (header.startsWith(module + u'/') || QFileInfo::exists(headers.filePath(module + u'/' + header)))
            return module;
    }
    // Reached for non-Qt names and for Qt headers outside the three modules; callers treat empty
    // as "no module".
    return {};
}

/// Every include of every source below `root`, as "file:line: rule (included)" for each one a
/// rule forbids. Quoted includes are resolved the way the build does: against src/, or failing
/// that against the including file's own folder; angled ones are looked up among Qt's headers.
QStringList violations(const QString& root, int* filesRead = nullptr)
{
    // Captures the path between the quotes of a quoted include; leading whitespace and a space
    // after '#' are allowed.
    static const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s*"([^"]+)\")"));
    // Only angled includes whose name starts with 'Q' are matched, so standard headers such as
    // <algorithm> fall through to the quoted pattern, fail it, and are skipped.
    static const QRegularExpression qtInclude(QStringLiteral(R"(^\s*#\s*include\s*<(Q[^>]+)>)"));
    // Paths are judged relative to this root, which stands for src/.
    const QDir base(root);
    QStringList found;
    int files = 0;
    // Walks every subfolder but reads only .h and .cpp files; other extensions are never checked.
    QDirIterator it(root, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The root-relative path, e.g. "core/A.h", is what rules test with covers().
        const QString file = base.relativeFilePath(path);
        QFile source(path);
        // An unreadable file is reported as a violation rather than skipped, and it is not counted
        // in files.
        if (!source.open(QIODevice::ReadOnly | QIODevice::Text)) {
            found << file + QStringLiteral(": unreadable");
            continue;
        }
        ++files;
        // Line numbers start at 1, matching what an editor shows.
        int lineNumber = 0;
        while (!source.atEnd()) {
            const QString line = QString::fromUtf8(source.readLine());
            ++lineNumber;
            // Angled Qt includes are judged only by forbiddenQtModules; the folder rules never see
            // them.
            if (const QRegularExpressionMatch qt = qtInclude.match(line); qt.hasMatch()) {
                const QString module = qtModuleOf(qt.captured(1));
                for (const Rule& rule : rules()) {
                    if (rule.covers(file) && !module.isEmpty() && rule.forbiddenQtModules.contains(module))
                        found << QStringLiteral("%1:%2: %3 (%4)").arg(file).arg(lineNumber).arg(rule.name, qt.captured(1));
                }
                // An angled line is finished here and is never tried against the quoted pattern.
                continue;
            }
            const QRegularExpressionMatch match = include.match(line);
            if (!match.hasMatch())
                continue;
            // Left as written when it exists under the root or when it exists nowhere, so an
            // include of a missing file is still judged by its literal prefix.
            QString included = match.captured(1);
            // The include resolved against the including file's folder, with ".." segments folded
            // away.
            const QString beside = QDir::cleanPath(QFileInfo(path).dir().filePath(included));
            // Example: core/A.h includes "../platform/linux/SysRoot.h". root/../platform/... does
            // not exist, but beside becomes root/platform/linux/SysRoot.h, so included is
            // rewritten to "platform/linux/SysRoot.h" and the back-end rules see it.
            if (!QFileInfo::exists(base.filePath(included)) && QFileInfo::exists(beside))
                included = base.relativeFilePath(beside);
            for (const Rule& rule : rules()) {
                if (!rule.covers(file))
                    continue;
                for (const QString& folder : rule.forbidden) {
                    // Each forbidden prefix that matches adds its own entry.
                    if (included.startsWith(folder))
                        found << QStringLiteral("%1:%2: %3 (%4)").arg(file).arg(lineNumber).arg(rule.name, included);
                }
            }
        }
    }
    // The count is optional; callers that want it can tell an empty tree from a clean one.
    if (filesRead)
        *filesRead = files;
    return found;
}

// Creates any missing parent folders, then writes the bytes; the QFile closes when it goes out of
// scope, so the text is on disk before violations() reads it.
void write(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

} // namespace

class LayeringTest : public QObject {
    Q_OBJECT

private slots:
    // Runs every rule over the real sources and requires that none is broken.
    void theSourcesKeepTheLayers()
    {
        int filesRead = 0;
        // QH_SOURCE_DIR is the source root this test is built with.
        const QStringList found = violations(QStringLiteral(QH_SOURCE_DIR), &filesRead);
        // A wrong folder would read nothing and find nothing wrong.
        QVERIFY2(filesRead > 100, qPrintable(QString::number(filesRead)));
        // On failure the message lists every violation, one per line.
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
    }

    // Each row plants one include into one file and states whether the rules must report it.
    // "included" is either a bare quoted path or a full <...> header.
    void aPlantedIncludeIsCaught_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("included");
        QTest::addColumn<bool>("caught");

        // clang-format off
        QTest::newRow("core includes a platform interface") << "core/A.h" << "platform/Pasteboard.h" << true;
        QTest::newRow("core includes a controller") << "core/A.cpp" << "controllers/NoteSettings.h" << true;
        QTest::newRow("core includes a model") << "core/A.h" << "model/SettingsModel.h" << true;
        QTest::newRow("core includes the painting toolkit") << "core/A.h" << "paint/Fonts.h" << true;
        QTest::newRow("core includes the shell") << "core/A.h" << "app/AppDelegate.h" << true;
        QTest::newRow("core includes a view") << "core/A.h" << "island/IslandView.h" << true;
        QTest::newRow("core includes core") << "core/A.h" << "core/Published.h" << false;
        QTest::newRow("an interface includes a controller") << "platform/A.h" << "controllers/ClipItem.h" << true;
        QTest::newRow("an interface includes a model") << "platform/A.h" << "model/IslandModel.h" << true;
        QTest::newRow("an interface includes the painting toolkit") << "platform/A.h" << "paint/Colors.h" << true;
        QTest::newRow("an interface includes the shell") << "platform/A.h" << "app/QtScreenProvider.h" << true;
        // The interface rule does not forbid back-ends; only the Linux back-end rule reports this
        // one.
        QTest::newRow("an interface includes a back-end") << "platform/A.h" << "platform/linux/SysRoot.h" << true;
        // Fakes fall outside the interface rule, so this too is caught only by the Linux back-end
        // rule.
        QTest::newRow("a fake includes a back-end") << "platform/fake/A.h" << "platform/linux/SysRoot.h" << true;
        QTest::newRow("an interface includes core") << "platform/A.h" << "core/Scheduler.h" << false;
        // Files below platform/linux/ are outside the back-end rule, so back-ends may include one
        // another.
        QTest::newRow("a back-end includes a back-end") << "platform/linux/A.cpp" << "platform/linux/SysRoot.h" << false;
        QTest::newRow("a controller includes a model") << "controllers/A.cpp" << "model/SettingsModel.h" << true;
        QTest::newRow("a controller includes the shell") << "controllers/A.cpp" << "app/AppDelegate.h" << true;
        QTest::newRow("a controller includes a view") << "controllers/A.h" << "facets/ClipCard.h" << true;
        QTest::newRow("a controller includes a back-end") << "controllers/A.cpp" << "platform/linux/PosixFileOps.h" << true;
        QTest::newRow("a controller includes an interface") << "controllers/A.h" << "platform/FileOps.h" << false;
        QTest::newRow("a controller holds a widget") << "controllers/A.h" << "<QWidget>" << true;
        QTest::newRow("a controller holds a widget, by module") << "controllers/A.cpp" << "<QtWidgets/QLabel>" << true;
        QTest::newRow("a controller holds an image") << "controllers/A.cpp" << "<QImage>" << false;
        // No widget rule covers models, so a widget header passes there.
        QTest::newRow("a model holds a widget") << "model/A.h" << "<QWidget>" << false;
        QTest::newRow("a model includes the island") << "model/A.cpp" << "island/PassthroughHostingView.h" << true;
        QTest::newRow("a model includes the facets") << "model/A.h" << "facets/DropZone.h" << true;
        QTest::newRow("a model includes the settings window") << "model/A.cpp" << "settings/SettingsView.h" << true;
        QTest::newRow("a model includes the shell") << "model/A.cpp" << "app/AppDelegate.h" << true;
        QTest::newRow("a model includes a back-end") << "model/IslandModel.cpp" << "platform/linux/X11KeyGrabber.h" << true;
        QTest::newRow("a model includes a controller") << "model/A.cpp" << "controllers/ClipItem.h" << false;
        QTest::newRow("a model includes the painting toolkit") << "model/A.cpp" << "paint/Colors.h" << false;
        QTest::newRow("the toolkit includes the island") << "paint/A.cpp" << "island/IslandView.h" << true;
        QTest::newRow("the toolkit includes the facets") << "paint/A.h" << "facets/FacetGeometry.h" << true;
        QTest::newRow("the toolkit includes the settings window") << "paint/A.h" << "settings/SettingsMetrics.h" << true;
        QTest::newRow("the toolkit includes a model") << "paint/A.cpp" << "model/IslandModel.h" << true;
        QTest::newRow("the toolkit includes a controller") << "paint/A.cpp" << "controllers/ClipItem.h" << true;
        QTest::newRow("the toolkit includes an interface") << "paint/A.cpp" << "platform/Pasteboard.h" << true;
        QTest::newRow("the toolkit includes the shell") << "paint/A.h" << "app/AppDelegate.h" << true;
        QTest::newRow("the toolkit includes core") << "paint/A.h" << "core/Animated.h" << false;
        QTest::newRow("the toolkit includes itself") << "paint/A.cpp" << "paint/BlurCache.h" << false;
        QTest::newRow("the toolkit holds a widget") << "paint/A.h" << "<QWidget>" << true;
        QTest::newRow("the toolkit holds a slider, by module") << "paint/A.cpp" << "<QtWidgets/QAbstractSlider>" << true;
        QTest::newRow("the toolkit holds an image") << "paint/A.cpp" << "<QImage>" << false;
        QTest::newRow("the toolkit includes a control") << "paint/A.h" << "controls/GestureSlider.h" << true;
        QTest::newRow("a control includes the island") << "controls/A.cpp" << "island/NowPlayingHero.h" << true;
        QTest::newRow("a control includes the facets") << "controls/A.h" << "facets/FacetGeometry.h" << true;
        QTest::newRow("a control includes the settings window") << "controls/A.h" << "settings/SettingsMetrics.h" << true;
        QTest::newRow("a control includes the shell") << "controls/A.cpp" << "app/AppDelegate.h" << true;
        QTest::newRow("a control includes a model") << "controls/A.cpp" << "model/IslandModel.h" << true;
        QTest::newRow("a control includes a controller") << "controls/A.cpp" << "controllers/ClipItem.h" << true;
        QTest::newRow("a control includes an interface") << "controls/A.cpp" << "platform/Pasteboard.h" << true;
        QTest::newRow("a control includes the painting toolkit") << "controls/A.cpp" << "paint/Fonts.h" << false;
        QTest::newRow("a control includes core") << "controls/A.h" << "core/Scheduler.h" << false;
        // Controls have no widget rule; <QAbstractButton> is allowed.
        QTest::newRow("a control holds a widget") << "controls/A.h" << "<QAbstractButton>" << false;
        QTest::newRow("core includes a control") << "core/A.h" << "controls/FocusRing.h" << true;
        QTest::newRow("a model includes a control") << "model/A.cpp" << "controls/LabelButton.h" << true;
        QTest::newRow("a view includes a control") << "island/A.cpp" << "controls/GestureSlider.h" << false;
        QTest::newRow("the island includes the shell") << "island/A.cpp" << "app/AppDelegate.h" << true;
        QTest::newRow("the facets include the shell") << "facets/A.h" << "app/QtScreenProvider.h" << true;
        // Caught by the view rule through its "app/" prefix, not by the composition-root
        // exemption, which covers only the includer.
        QTest::newRow("the settings window includes the shell") << "settings/A.cpp" << "app/LinuxServices.h" << true;
        QTest::newRow("a view includes the painting toolkit") << "settings/A.cpp" << "paint/Fonts.h" << false;
        QTest::newRow("a view includes a model") << "facets/A.cpp" << "model/IslandModel.h" << false;
        QTest::newRow("a view includes a controller") << "island/A.h" << "controllers/ShelfItem.h" << false;
        QTest::newRow("the island includes the settings window") << "island/A.cpp" << "settings/SettingsView.h" << true;
        QTest::newRow("the island includes the facets") << "island/A.cpp" << "facets/DropZonesOverlay.h" << false;
        QTest::newRow("the facets include the island") << "facets/A.cpp" << "island/IslandView.h" << true;
        QTest::newRow("the facets include the settings window") << "facets/A.h" << "settings/StepSlider.h" << true;
        QTest::newRow("the settings window includes the island") << "settings/A.cpp" << "island/IslandView.h" << true;
        QTest::newRow("the settings window includes the facets") << "settings/A.h" << "facets/FacetCard.h" << true;
        QTest::newRow("a view includes another part of itself") << "facets/A.cpp" << "facets/KeyedRows.h" << false;
        QTest::newRow("the application includes a controller") << "app/A.cpp" << "controllers/ClipItem.h" << false;
        QTest::newRow("the application includes a view") << "app/A.cpp" << "settings/SettingsView.h" << false;
        QTest::newRow("a view includes a back-end") << "island/A.cpp" << "platform/linux/X11PanelHints.h" << true;
        // The composition root is exempt from the back-end rule, and no other rule covers app/.
        QTest::newRow("the composition root includes a back-end") << "app/LinuxServices.cpp" << "platform/linux/X11KeyGrabber.h" << false;
        // Relies on SysRoot.h being planted so that the include resolves beside the file and is
        // rewritten to a root-relative path.
        QTest::newRow("a back-end included from beside it") << "core/A.h" << "../platform/linux/SysRoot.h" << true;
        // clang-format on
    }
    // Builds a fresh tree holding just the planted file and SysRoot.h, then checks whether the
    // row's include is reported and where.
    void aPlantedIncludeIsCaught()
    {
        QFETCH(QString, file);
        QFETCH(QString, included);
        QFETCH(bool, caught);
        // The directory and everything written into it are removed when root is destroyed.
        QTemporaryDir root;
        // Needed so the beside-resolution row can find a real file; it includes nothing, so it
        // adds no violations of its own.
        write(root.filePath("platform/linux/SysRoot.h"), "#pragma once\n");
        // Angled rows are written as given; quoted rows get their quotes here.
        const QByteArray includeLine = included.startsWith(u'<') ? included.toUtf8() : '"' + included.toUtf8() + '"';
        write(root.filePath(file), "#pragma once\n\n#include <QString>\n#include " + includeLine + "\n");

        // No file count is requested here, since the tree is tiny by design.
        const QStringList found = violations(root.path());
        // Passes when violations exist exactly when the row expects a catch.
        QVERIFY2(found.isEmpty() != caught, qPrintable(found.join(u'\n')));
        for (const QString& violation : found)
            QVERIFY2(violation.startsWith(file + ":4: "), qPrintable(violation));
    }
};

// Only paths and files are inspected, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(LayeringTest)
#include "tst_layering.moc"
