// The facets over real parts: the X11 clipboard of an X server of the test's own (fed and read by
// xclip), a real tray folder with the real file operations and the freedesktop Trash, a file
// manager on a private session bus, and this machine's /proc. Real time: the clipboard poll and
// the system monitor run on their own timers.

#include "controllers/ClipboardController.h"
#include "controllers/ShelfController.h"
#include "controllers/SystemMonitorController.h"
#include "core/QtScheduler.h"
#include "facets/ClipboardPopover.h"
#include "facets/ClipboardRow.h"
#include "facets/ConfigRow.h"
#include "controls/LabelButton.h"
#include "facets/FileDragView.h"
#include "facets/FilesPopover.h"
#include "facets/FilesRow.h"
#include "facets/SystemPopover.h"
#include "model/IslandModel.h"
#include "platform/linux/FileManagerRevealer.h"
#include "platform/linux/HwmonSmcTransport.h"
#include "platform/linux/ProcSystemStats.h"
#include "platform/linux/QClipboardPasteboard.h"
#include "support/ClipTexts.h"
#include "support/FakeDBusService.h"
#include "support/IslandTestServices.h"
#include "support/LoadedMachine.h"
#include "support/PrivateXSession.h"
#include "support/TemporaryDataHome.h"
#include "support/TrayFixture.h"
#include "support/TrayServices.h"

#include <QApplication>
#include <QMimeData>
#include <QProcess>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

constexpr int timeoutMs = 5000;

/// The island model over the real clipboard, tray files, Trash, file manager and /proc; fakes
/// for the rest.
struct RealParts {
    TestSettings settings;
    QtScheduler scheduler;
    IslandTestServices fakes;
    QClipboardPasteboard pasteboard;
    ProcSystemStats systemStats;
    HwmonSmcTransport sensors;
    BusConnection bus{qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS")};
    FileManagerRevealer revealer{bus.connection};
    std::unique_ptr<IslandModel> model;
    FakeScreenProvider screens;
    FakeAutomationBackend automation;

    RealParts()
    {
        IslandServices services = fakes.services();
        services.pasteboard = &pasteboard;
        services.systemStats = &systemStats;
        services.sensors = &sensors;
        services.shelf.revealer = &revealer;
        model = std::make_unique<IslandModel>(settings.settings, scheduler, services);
    }
    ~RealParts() { model.reset(); }

    ViewEnvironment views()
    {
        return ViewEnvironment{*model, settings.settings, scheduler, pasteboard, fakes.workspace, revealer, screens,
                               fakes.accessibilityTrust, automation, [] {}};
    }
};

/// Runs xclip with `args` and `input`; the event loop keeps running, since this program may be
/// the clipboard's owner that xclip asks.
QByteArray xclip(const QStringList& args, const QByteArray& input = {})
{
    QProcess process;
    process.start(QStringLiteral("xclip"), args);
    if (!process.waitForStarted(timeoutMs))
        return "<no xclip>";
    if (!input.isNull()) {
        process.write(input);
        process.closeWriteChannel();
    }
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, timeoutMs))
        return "<no answer>";
    return process.readAllStandardOutput();
}

QByteArray readClipboard(const QString& target)
{
    return xclip({QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                  target});
}

/// xclip keeps owning the clipboard in the background until someone else takes it.
std::unique_ptr<QProcess> xclipCopies(const QByteArray& text)
{
    auto process = std::make_unique<QProcess>();
    process->start(QStringLiteral("xclip"), {QStringLiteral("-quiet"), QStringLiteral("-selection"),
                                             QStringLiteral("clipboard")});
    process->waitForStarted(timeoutMs);
    process->write(text);
    process->closeWriteChannel();
    return process;
}

} // namespace

class FacetsRealPartsTest : public QObject {
    Q_OBJECT

    FakeDBusService* m_fileManager = nullptr;
    QStringList m_shown;

private slots:
    void initTestCase()
    {
        // A file manager on the private bus: the tray's "New Folder" asks it to show the folder.
        m_fileManager = new FakeDBusService(QStringLiteral("org.freedesktop.FileManager1"),
                                            qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"));
        m_fileManager->setMethod(QStringLiteral("/org/freedesktop/FileManager1"),
                                 QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"),
                                 [this](const QDBusMessage& call, QString&) {
                                     m_shown << call.arguments().value(0).toStringList();
                                     return QVariantList{};
                                 });
        QVERIFY(m_fileManager->claimName());
    }
    void cleanupTestCase() { delete m_fileManager; }

    void filesFacetOverARealTray()
    {
        RealParts parts;
        parts.model->start();
        ShelfController& shelf = parts.model->shelf();
        TrayFixture outside;
        TrayFixture::write(outside.out("report.txt"), "quarterly");
        TrayFixture::write(outside.out("notes.md"), "# notes");
        QVERIFY(takeDrop(shelf, {outside.outUrl("report.txt"), outside.outUrl("notes.md")}, false));
        QCOMPARE(shelf.items().size(), 2);

        FilesPopover view(shelf, parts.model->expandedShelfPath, parts.scheduler, parts.pasteboard);
        view.resize(410, view.heightForWidth(410));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view, LoadedMachine::waitMs));
        QCOMPARE(view.rows().size(), 2);

        // Copy: a file the desktop's file managers paste, offered as a file and never as text.
        FilesRow* report = view.row(shelf.trayPath() + QStringLiteral("/report.txt"));
        QTest::mouseClick(view.windowHandle(), Qt::LeftButton, {}, report->copyButton()->mapTo(&view, QPoint(13, 15)));
        const QUrl reportUrl = QUrl::fromLocalFile(shelf.trayPath() + QStringLiteral("/report.txt"));
        QCOMPARE(readClipboard(QStringLiteral("x-special/gnome-copied-files")), "copy\n" + reportUrl.toEncoded());
        QCOMPARE(readClipboard(QStringLiteral("text/uri-list")).trimmed(), reportUrl.toEncoded());
        const QByteArray targets = readClipboard(QStringLiteral("TARGETS"));
        QVERIFY2(targets.contains("text/uri-list") && targets.contains("x-special/gnome-copied-files"), targets);
        // The clipboard history, polling this very clipboard, keeps no entry for it.
        QTest::qWait(2000);
        QVERIFY2(parts.model->clipboard().items->isEmpty(), qPrintable(clipTexts(parts.model->clipboard().items()).join('|')));

        // Dragged out with remove-after-drop, and taken: the file goes to the real Trash.
        shelf.removeAfterDrop = true;
        FilesRow* notes = view.row(shelf.trayPath() + QStringLiteral("/notes.md"));
        std::unique_ptr<QMimeData> dropped;
        notes->dragArea()->setDragStarter([&dropped](QMimeData* data, const QPixmap&, Qt::DropActions, Qt::DropAction) {
            dropped.reset(data);
            return Qt::CopyAction; // the target took it
        });
        const QPoint grip = notes->dragArea()->mapTo(&view, QPoint(20, 17));
        QTest::mousePress(view.windowHandle(), Qt::LeftButton, {}, grip);
        QTest::mouseMove(view.windowHandle(), grip + QPoint(40, 0));
        QTest::mouseRelease(view.windowHandle(), Qt::LeftButton, {}, grip + QPoint(40, 0));
        QCOMPARE(dropped->urls().size(), 1); // and read it after the drop
        const QString trash = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash");
        QTRY_COMPARE_WITH_TIMEOUT(TrayFixture::read(trash + QStringLiteral("/files/notes.md")), QByteArray("# notes"),
                                  int(FileDragView::kDeliveryWindow * 1000) + 2000);
        QVERIFY(QFile::exists(trash + QStringLiteral("/info/notes.md.trashinfo")));
        QTRY_COMPARE(view.rows().size(), 1);

        // New Folder: everything moves to a new Desktop folder, which the file manager shows.
        QTest::mouseClick(view.windowHandle(), Qt::LeftButton, {}, view.newFolderButton()->geometry().center());
        const QString folder = parts.fakes.trayRoot.filePath(QStringLiteral("Desktop/New Folder"));
        QCOMPARE(TrayFixture::read(folder + QStringLiteral("/report.txt")), QByteArray("quarterly"));
        QTRY_COMPARE(m_shown, QStringList{QUrl::fromLocalFile(folder).toString(QUrl::FullyEncoded)});
        QTRY_VERIFY(view.showsEmptyText());
        parts.model->stop();
    }

    void clipboardFacetOverTheRealClipboard()
    {
        RealParts parts;
        parts.model->start();
        ClipboardController& clipboard = parts.model->clipboard();
        ClipboardPopover view(clipboard, parts.scheduler);
        view.resize(410, view.heightForWidth(410));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view, LoadedMachine::waitMs));

        const QByteArray markup = "<img src=\"/usr/share/pixmaps/debian-logo.png\"> first";
        auto first = xclipCopies(markup);
        QTRY_COMPARE_WITH_TIMEOUT(clipTexts(clipboard.items()), QStringList{QString::fromUtf8(markup)}, timeoutMs);
        auto second = xclipCopies("second\nline");
        QTRY_COMPARE_WITH_TIMEOUT(clipboard.items().size(), 2, timeoutMs);
        QTRY_COMPARE(view.rows().size(), 2);
        QCOMPARE(view.rows().at(1)->shownPreview(), QString::fromUtf8(markup));
        QCOMPARE(view.rows().at(0)->shownPreview(), QStringLiteral("second\u2026"));

        // Picking the older entry puts it back on the clipboard, read by another client.
        view.resize(410, view.heightForWidth(410));
        QTest::mouseClick(view.windowHandle(), Qt::LeftButton, {}, view.rows().at(1)->mapTo(&view, view.rows().at(1)->rect().center()));
        QCOMPARE(readClipboard(QStringLiteral("UTF8_STRING")), markup);
        QCOMPARE(view.rows().at(0)->item().text, QString::fromUtf8(markup));
        QVERIFY(view.rows().at(0)->isCopied());
        // The pick is not captured again as a new entry.
        QTest::qWait(2000);
        QCOMPARE(clipboard.items().size(), 2);
        parts.model->stop();
    }

    void systemFacetSamplesThisMachineOnlyWhileItShows()
    {
        RealParts parts;
        SystemMonitorController& monitor = parts.model->system();
        Published<std::optional<IslandFacet>> facet{std::nullopt};
        // As the island view does: the monitor samples while the System facet is open.
        const Subscription sampling = facet.subscribeLater(
            [&](const std::optional<IslandFacet>& open) { parts.model->setSystemMonitoring(open == IslandFacet::system); });
        QWidget island;
        island.resize(480, 720);
        auto* layout = new QVBoxLayout(&island);
        layout->setContentsMargins(20, 34, 20, 14);
        auto* row = new ConfigRow(parts.views(), facet, &island);
        layout->addWidget(row);
        layout->addStretch();
        island.show();
        QVERIFY(QTest::qWaitForWindowExposed(&island, LoadedMachine::waitMs));
        QVERIFY(!monitor.isSampling());

        // The X server's own pointer: its motion, enter and leave events come back as a hand's do.
        auto pointAt = [&](IslandFacet tab) { return row->mapToGlobal(row->tabRect(tab).center()); };
        QCursor::setPos(pointAt(IslandFacet::system));
        QTRY_VERIFY(monitor.isSampling());
        auto* view = qobject_cast<SystemPopover*>(row->facetView());
        QVERIFY(view);
        // This machine's figures: a processor name and its cores from /proc, the root volume.
        QVERIFY(monitor.cores() >= 1);
        QVERIFY(view->headerDetail().endsWith(QStringLiteral(" \u00b7 %1-core").arg(monitor.cores())));
        QVERIFY(!monitor.volumes().isEmpty());
        QTRY_VERIFY(row->height() >= row->heightForWidth(row->width()));
        const QList<int> before = monitor.cpuHistory();
        QTRY_VERIFY_WITH_TIMEOUT(monitor.cpuHistory() != before || monitor.cpuHistory().last() != 18, 3000);
        QVERIFY(monitor.cpu() >= 0 && monitor.cpu() <= 100);
        QVERIFY(monitor.ram() > 0 && monitor.ram() <= 100);

        // Another facet, then away: no more samples.
        QCursor::setPos(pointAt(IslandFacet::clipboard));
        QTRY_COMPARE(facet(), std::optional(IslandFacet::clipboard));
        QVERIFY(!monitor.isSampling());
        QCursor::setPos(pointAt(IslandFacet::system));
        QTRY_COMPARE(facet(), std::optional(IslandFacet::system));
        QVERIFY(monitor.isSampling());
        QCursor::setPos(island.mapToGlobal(QPoint(5, 5)));
        QTRY_COMPARE(facet(), std::nullopt);
        QVERIFY(!monitor.isSampling());
        const QList<int> stopped = monitor.cpuHistory();
        QTest::qWait(1500);
        QCOMPARE(monitor.cpuHistory(), stopped);
    }
};

int main(int argc, char** argv)
{
    TemporaryDataHome home; // the Trash lands here
    return runOnPrivateXSession<FacetsRealPartsTest>(argc, argv, {.bus = true});
}
#include "tst_facets_realparts.moc"
