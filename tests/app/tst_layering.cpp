// The layer rule, read from the sources' own #include lines: core < platform < controllers < app <
// views (island, facets, settings), and only the composition root includes the Linux back-ends.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

/// The composition root: the one place that builds, and so includes, the Linux back-ends.
const QStringList compositionRoot{QStringLiteral("app/LinuxServices.h"), QStringLiteral("app/LinuxServices.cpp")};
const QStringList views{QStringLiteral("island/"), QStringLiteral("facets/"), QStringLiteral("settings/")};

struct Rule {
    QString name;
    /// Whether the rule covers a file, by its path below src/.
    std::function<bool(const QString& file)> covers;
    /// Folders below src/ that a covered file may not include from.
    QStringList forbidden;
};

bool under(const QString& file, const QString& folder) { return file.startsWith(folder); }

const QList<Rule>& rules()
{
    static const QList<Rule> all{
        {QStringLiteral("core includes nothing above it"), [](const QString& file) { return under(file, "core/"); },
         QStringList{"platform/", "controllers/", "app/"} + views},
        {QStringLiteral("platform interfaces include nothing above them"),
         [](const QString& file) {
             return under(file, "platform/") && !under(file, "platform/linux/") && !under(file, "platform/fake/");
         },
         QStringList{"controllers/", "app/"} + views},
        {QStringLiteral("controllers include neither the application nor the views"),
         [](const QString& file) { return under(file, "controllers/"); }, QStringList{"app/"} + views},
        {QStringLiteral("only the composition root includes the Linux back-ends"),
         [](const QString& file) { return !under(file, "platform/linux/") && !compositionRoot.contains(file); },
         QStringList{"platform/linux/"}},
    };
    return all;
}

/// Every quoted include of every source below `root`, as "file:line: rule (included)" for each
/// one a rule forbids. Includes are resolved the way the build does: against src/, or failing
/// that against the including file's own folder.
QStringList violations(const QString& root, int* filesRead = nullptr)
{
    static const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s*"([^"]+)\")"));
    const QDir base(root);
    QStringList found;
    int files = 0;
    QDirIterator it(root, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString file = base.relativeFilePath(path);
        QFile source(path);
        if (!source.open(QIODevice::ReadOnly | QIODevice::Text)) {
            found << file + QStringLiteral(": unreadable");
            continue;
        }
        ++files;
        int lineNumber = 0;
        while (!source.atEnd()) {
            const QString line = QString::fromUtf8(source.readLine());
            ++lineNumber;
            const QRegularExpressionMatch match = include.match(line);
            if (!match.hasMatch())
                continue;
            QString included = match.captured(1);
            const QString beside = QDir::cleanPath(QFileInfo(path).dir().filePath(included));
            if (!QFileInfo::exists(base.filePath(included)) && QFileInfo::exists(beside))
                included = base.relativeFilePath(beside);
            for (const Rule& rule : rules()) {
                if (!rule.covers(file))
                    continue;
                for (const QString& folder : rule.forbidden) {
                    if (included.startsWith(folder))
                        found << QStringLiteral("%1:%2: %3 (%4)").arg(file).arg(lineNumber).arg(rule.name, included);
                }
            }
        }
    }
    if (filesRead)
        *filesRead = files;
    return found;
}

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
    void theSourcesKeepTheLayers()
    {
        int filesRead = 0;
        const QStringList found = violations(QStringLiteral(QH_SOURCE_DIR), &filesRead);
        // A wrong folder would read nothing and find nothing wrong.
        QVERIFY2(filesRead > 100, qPrintable(QString::number(filesRead)));
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
    }

    void aPlantedIncludeIsCaught_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("included");
        QTest::addColumn<bool>("caught");

        // clang-format off
        QTest::newRow("core includes a platform interface") << "core/A.h" << "platform/Pasteboard.h" << true;
        QTest::newRow("core includes a controller") << "core/A.cpp" << "controllers/NoteSettings.h" << true;
        QTest::newRow("core includes the application") << "core/A.h" << "app/SettingsModel.h" << true;
        QTest::newRow("core includes a view") << "core/A.h" << "island/IslandView.h" << true;
        QTest::newRow("core includes core") << "core/A.h" << "core/Published.h" << false;
        QTest::newRow("an interface includes a controller") << "platform/A.h" << "controllers/ClipItem.h" << true;
        QTest::newRow("an interface includes the application") << "platform/A.h" << "app/IslandModel.h" << true;
        QTest::newRow("an interface includes a back-end") << "platform/A.h" << "platform/linux/SysRoot.h" << true;
        QTest::newRow("a fake includes a back-end") << "platform/fake/A.h" << "platform/linux/SysRoot.h" << true;
        QTest::newRow("an interface includes core") << "platform/A.h" << "core/Scheduler.h" << false;
        QTest::newRow("a back-end includes a back-end") << "platform/linux/A.cpp" << "platform/linux/SysRoot.h" << false;
        QTest::newRow("a controller includes the application") << "controllers/A.cpp" << "app/SettingsModel.h" << true;
        QTest::newRow("a controller includes a view") << "controllers/A.h" << "facets/ClipCard.h" << true;
        QTest::newRow("a controller includes a back-end") << "controllers/A.cpp" << "platform/linux/PosixFileOps.h" << true;
        QTest::newRow("a controller includes an interface") << "controllers/A.h" << "platform/FileOps.h" << false;
        QTest::newRow("the model includes a back-end") << "app/IslandModel.cpp" << "platform/linux/X11KeyGrabber.h" << true;
        QTest::newRow("the application includes a controller") << "app/A.cpp" << "controllers/ClipItem.h" << false;
        QTest::newRow("a view includes a back-end") << "island/A.cpp" << "platform/linux/X11PanelHints.h" << true;
        QTest::newRow("the composition root includes a back-end") << "app/LinuxServices.cpp" << "platform/linux/X11KeyGrabber.h" << false;
        QTest::newRow("a back-end included from beside it") << "core/A.h" << "../platform/linux/SysRoot.h" << true;
        // clang-format on
    }
    void aPlantedIncludeIsCaught()
    {
        QFETCH(QString, file);
        QFETCH(QString, included);
        QFETCH(bool, caught);
        QTemporaryDir root;
        write(root.filePath("platform/linux/SysRoot.h"), "#pragma once\n");
        write(root.filePath(file), "#pragma once\n\n#include <QString>\n#include \"" + included.toUtf8() + "\"\n");

        const QStringList found = violations(root.path());
        QVERIFY2(found.isEmpty() != caught, qPrintable(found.join(u'\n')));
        for (const QString& violation : found)
            QVERIFY2(violation.startsWith(file + ":4: "), qPrintable(violation));
    }
};

QTEST_GUILESS_MAIN(LayeringTest)
#include "tst_layering.moc"
