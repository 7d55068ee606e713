// A real drag out of a tray row, over XDND under a private X server, driven by a real pointer
// (xdotool), onto a drop target in another process that behaves as file managers do: it reads
// the file list when the file is dropped, not while the drag passes over it. The last file of
// the fullest tray is scrolled to with the wheel in the Files facet and dragged out the same way.

#include "controllers/ShelfController.h"
#include "core/FrameTicker.h"
#include "core/VirtualScheduler.h"
#include "facets/FileDragView.h"
#include "facets/FilesPopover.h"
#include "facets/FilesRow.h"
#include "facets/RowViewport.h"
#include "model/IslandModel.h"
#include "support/IslandTestServices.h"
#include "support/LoadedMachine.h"
#include "support/PrivateXSession.h"
#include "support/SecondClient.h"
#include "support/TrayFixture.h"

#include <QtTest>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QProcess>
#include <QTimer>

#include <cstdio>

namespace {

void say(const QStringList& words)
{
    std::printf("%s\n", qPrintable(words.join(QLatin1Char(' '))));
    std::fflush(stdout);
}

/// The other X client: a window that takes file drags while they pass over it and, at the drop,
/// does what its habit says, printing one line about it:
/// - "reads": reads the file list, prints "drop <possible actions> <proposed action> <url>…" and
///   accepts;
/// - "refuses": prints "refused" and refuses the drop without looking at it;
/// - "ignores": prints "unread" and accepts the drop without ever reading it.
/// It says "ready" once its window is exposed, and "settled" once it has answered the drop.
class DropTarget : public QWidget {
public:
    explicit DropTarget(QString habit) : m_habit(std::move(habit))
    {
        setAcceptDrops(true);
        setWindowFlags(Qt::FramelessWindowHint);
        setGeometry(450, 100, 300, 300);
    }

protected:
    // Whether the drag offers a file list is told by its types alone; nothing is read here.
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        if (event->mimeData()->hasUrls())
            event->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent* event) override { event->acceptProposedAction(); }
    void dropEvent(QDropEvent* event) override
    {
        // The drop is answered once this returns; nothing more is asked of the drag after that.
        QTimer::singleShot(0, [] { say({QStringLiteral("settled")}); });
        if (m_habit == QLatin1String("refuses")) {
            say({QStringLiteral("refused")});
            event->ignore();
            return;
        }
        if (m_habit == QLatin1String("ignores")) {
            say({QStringLiteral("unread")});
            event->acceptProposedAction();
            return;
        }
        QStringList line{QStringLiteral("drop"), QString::number(int(event->possibleActions())),
                         QString::number(int(event->proposedAction()))};
        for (const QUrl& url : event->mimeData()->urls())
            line << url.toString(QUrl::FullyEncoded);
        say(line);
        event->acceptProposedAction();
    }

private:
    QString m_habit;
};

int runDropTarget(int argc, char** argv)
{
    QApplication app(argc, argv);
    DropTarget target(QString::fromLatin1(argv[2]));
    target.show();
    // A drag finds the window as a drop target only once the X server shows it.
    if (!QTest::qWaitForWindowExposed(&target, LoadedMachine::waitMs))
        return 1;
    say({QStringLiteral("ready")});
    return app.exec();
}

/// Runs xdotool with `arguments` while this process goes on answering the X server; true when it
/// ended well.
bool xdotool(const QStringList& arguments)
{
    QProcess pointer;
    pointer.start(QStringLiteral("xdotool"), arguments);
    return QTest::qWaitFor([&] { return pointer.state() == QProcess::NotRunning; }, 15000) && pointer.exitCode() == 0;
}

QStringList pointAt(QPoint global) { return {"mousemove", QString::number(global.x()), QString::number(global.y())}; }

} // namespace

class FileDragViewXdndTest : public QObject {
    Q_OBJECT
private slots:
    void fileLeavesTheTrayOnlyOnceItArrived_data()
    {
        QTest::addColumn<QString>("habit");
        QTest::addColumn<bool>("removeAfterDrop");
        QTest::addColumn<bool>("removed");
        QTest::newRow("read at the drop") << "reads" << false << false;
        QTest::newRow("read at the drop, remove after drop") << "reads" << true << true;
        QTest::newRow("refused at the drop, remove after drop") << "refuses" << true << false;
        QTest::newRow("accepted unread, remove after drop") << "ignores" << true << false;
    }

    void fileLeavesTheTrayOnlyOnceItArrived()
    {
        QFETCH(QString, habit);
        QFETCH(bool, removeAfterDrop);
        QFETCH(bool, removed);
        SecondClient target({QStringLiteral("--drop-target"), habit});
        QVERIFY(target.waitUntilReady());

        VirtualScheduler scheduler;
        const QUrl url = QUrl::fromLocalFile(QStringLiteral("/tray/a file.txt"));
        FileDragView view(scheduler);
        view.setWindowFlags(Qt::FramelessWindowHint);
        view.setContent(new QLabel(QStringLiteral("a file.txt")));
        int ended = 0;
        QList<QUrl> taken;
        view.configure(url, removeAfterDrop, [&ended] { ++ended; });
        view.setSourceRemover([&taken](const QUrl& dragged) { taken << dragged; });
        view.setGeometry(50, 50, 200, 40);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view, LoadedMachine::waitMs));

        // The pointer runs on its own: this process must answer the drag meanwhile.
        QProcess pointer;
        pointer.start(QStringLiteral("xdotool"),
                      {"mousemove", "100", "70", "sleep", "0.2", "mousedown", "1", "sleep", "0.2", "mousemove",
                       "130", "70", "sleep", "0.2", "mousemove", "300", "150", "sleep", "0.3", "mousemove", "540",
                       "240", "sleep", "0.3", "mousemove", "550", "250", "sleep", "0.5", "mouseup", "1"});
        QTRY_COMPARE_WITH_TIMEOUT(pointer.state(), QProcess::NotRunning, 15000);
        QCOMPARE(pointer.exitCode(), 0);

        QTRY_VERIFY_WITH_TIMEOUT(target.canReadLine(), 10000);
        const QStringList drop = QString::fromUtf8(target.readLine()).split(QLatin1Char(' '));
        if (habit == QLatin1String("reads")) {
            // Offered as a copy only, and the file list read at the drop holds the one file.
            QCOMPARE(drop, (QStringList{"drop", QString::number(int(Qt::CopyAction)),
                                        QString::number(int(Qt::CopyAction)), url.toString(QUrl::FullyEncoded)}));
        } else {
            QCOMPARE(drop.first(), habit == QLatin1String("refuses") ? "refused" : "unread");
        }

        // Whether the file arrived is known only a while after the drop: the tray keeps it until
        // then, and counts whatever the target read before it settled.
        QTRY_VERIFY_WITH_TIMEOUT(target.canReadLine(), 5000);
        QCOMPARE(target.readLine(), QByteArray("settled"));
        if (removeAfterDrop)
            QTRY_COMPARE_WITH_TIMEOUT(scheduler.pendingCount(), 1, 5000);
        QVERIFY(taken.isEmpty());
        scheduler.advance(FileDragView::kDeliveryWindow);
        QCOMPARE(taken, removed ? QList<QUrl>{url} : QList<QUrl>{});
        QCOMPARE(ended, 1);
    }

    // The tray at its largest: the fortieth file is reached with the wheel in the Files facet
    // and dragged out of its row onto another program, which reads it at the drop.
    void theLastFileOfTheFullestTrayIsScrolledToAndDraggedOut()
    {
        SecondClient target({QStringLiteral("--drop-target"), QStringLiteral("reads")});
        QVERIFY(target.waitUntilReady());
        AnimationSwitch::setAnimationsDisabled(true);
        auto restore = qScopeGuard([] { AnimationSwitch::setAnimationsDisabled(false); });

        IslandModelFixture fx;
        ShelfController& shelf = fx.model.shelf();
        shelf.maxItems = 40;
        shelf.start();
        auto name = [](int index) { return QStringLiteral("file %1.txt").arg(index, 2, 10, QLatin1Char('0')); };
        for (int i = 0; i < 40; ++i)
            TrayFixture::write(shelf.trayPath() + QLatin1Char('/') + name(i), "content");
        shelf.reload();
        QCOMPARE(shelf.items().size(), 40);
        FilesPopover view(shelf, fx.model.expandedShelfPath, fx.scheduler, fx.fakes.pasteboard);
        view.setWindowFlags(Qt::FramelessWindowHint);
        view.setGeometry(20, 20, 410, view.heightForWidth(410));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view, LoadedMachine::waitMs));
        QTRY_VERIFY(view.geometry().topLeft() == QPoint(20, 20));
        const QString lastPath = shelf.trayPath() + QLatin1Char('/') + name(39);
        auto lastInView = [&] {
            FilesRow* row = view.row(lastPath);
            return row && row->isVisible() && row->visibleRegion().boundingRect() == row->rect();
        };
        auto nextFrame = [&] { fx.scheduler.advance(fx.scheduler.frameTicker().frameInterval()); };
        QVERIFY(!lastInView());

        // The wheel, turned over the list by a hand the X server knows. Rows that come to rest
        // under the pointer open on the way, so it takes a few more turns than the list is long.
        const QPoint overList = view.mapToGlobal(QPoint(200, view.height() - 60));
        bool reached = false;
        for (int turn = 0; turn < 10 && !reached; ++turn) {
            QVERIFY(xdotool(pointAt(overList) + QStringList{"click", "--repeat", "15", "--delay", "20", "5"}));
            reached = QTest::qWaitFor([&] { return nextFrame(), lastInView(); }, 2000);
        }
        QVERIFY(reached);

        // Resting on it opens it in sight; its grip is where the drag starts.
        FilesRow* row = view.row(lastPath);
        QVERIFY(xdotool(pointAt(row->mapToGlobal(row->rect().center()))));
        QTRY_VERIFY((nextFrame(), row->isExpanded()));
        QVERIFY(lastInView());
        const QPoint grip = row->dragArea()->mapToGlobal(QPoint(30, row->dragArea()->height() / 2));
        QVERIFY(xdotool(pointAt(grip) + QStringList{"sleep", "0.2", "mousedown", "1", "sleep", "0.2", "mousemove",
                                                    QString::number(grip.x() + 30), QString::number(grip.y()), "sleep",
                                                    "0.2", "mousemove", "560", "200", "sleep", "0.3", "mousemove", "570",
                                                    "210", "sleep", "0.5", "mouseup", "1"}));
        QTRY_VERIFY_WITH_TIMEOUT(target.canReadLine(), 10000);
        const QStringList drop = QString::fromUtf8(target.readLine()).split(QLatin1Char(' '));
        QCOMPARE(drop.mid(0, 1), QStringList{"drop"});
        QCOMPARE(drop.mid(3), QStringList{QUrl::fromLocalFile(lastPath).toString(QUrl::FullyEncoded)});
        QTRY_VERIFY_WITH_TIMEOUT(target.canReadLine(), 5000);
        QCOMPARE(target.readLine(), QByteArray("settled"));
        fx.scheduler.advance(FileDragView::kDeliveryWindow);
        // Copied out, it stays in the tray.
        QVERIFY(TrayFixture::exists(lastPath));
        QCOMPARE(shelf.items().size(), 40);
    }
};

int main(int argc, char** argv)
{
    if (argc > 2 && qstrcmp(argv[1], "--drop-target") == 0)
        return runDropTarget(argc, argv);
    return runOnPrivateXSession<FileDragViewXdndTest>(argc, argv,
                                                      {.screen = "800x600x24", .programs = {QStringLiteral("xdotool")}});
}

#include "tst_filedragview_xdnd.moc"
