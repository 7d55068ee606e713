#include "controllers/FileDragView.h"
#include "support/PrivateXServer.h"

#include <QtTest>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QProcess>

#include <cstdio>

namespace {

/// The other X client: a window that accepts file URLs and prints each drop it receives
/// ("drop <possible actions> <proposed action> <formats> <url>…") on its standard output.
class DropReceiver : public QWidget {
public:
    DropReceiver()
    {
        setAcceptDrops(true);
        setWindowFlags(Qt::FramelessWindowHint);
        setGeometry(400, 100, 300, 300);
    }

protected:
    // The URL is read while the pointer is over the window: Qt's own XDND receiver here gets
    // empty data when it asks only at the drop (the source's transaction is looked up by the
    // drop's timestamp, which the synthetic pointer events do not match), whereas during the
    // drag it asks the source directly.
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        m_urls = event->mimeData()->urls();
        m_formats = event->mimeData()->formats();
        if (event->mimeData()->hasUrls())
            event->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent* event) override { event->acceptProposedAction(); }
    void dropEvent(QDropEvent* event) override
    {
        QStringList line{QStringLiteral("drop"), QString::number(int(event->possibleActions())),
                         QString::number(int(event->proposedAction())), m_formats.join(QLatin1Char(','))};
        for (const QUrl& url : m_urls)
            line << url.toString(QUrl::FullyEncoded);
        std::printf("%s\n", qPrintable(line.join(QLatin1Char(' '))));
        std::fflush(stdout);
        event->acceptProposedAction();
    }
    void showEvent(QShowEvent*) override
    {
        std::printf("ready\n");
        std::fflush(stdout);
    }

private:
    QList<QUrl> m_urls;
    QStringList m_formats;
};

int runReceiver(int argc, char** argv)
{
    QApplication app(argc, argv);
    DropReceiver receiver;
    receiver.show();
    return app.exec();
}

} // namespace

/// A real drag out of a tray row, over XDND, to a second X client under a private X server,
/// driven by a real pointer (xdotool).
class FileDragViewXdndTest : public QObject {
    Q_OBJECT
private slots:
    void dropOnAnotherClientReceivesTheFileAsACopy()
    {
        QProcess receiver;
        receiver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        receiver.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--receive")});
        QVERIFY(receiver.waitForStarted());
        QVERIFY2(receiver.waitForReadyRead(10000), qPrintable(receiver.errorString()));
        QVERIFY(receiver.readLine().startsWith("ready"));
        QTest::qWait(300); // let the receiver's window map and announce itself as a drop target

        const QUrl url = QUrl::fromLocalFile(QStringLiteral("/tray/a file.txt"));
        FileDragView view;
        view.setWindowFlags(Qt::FramelessWindowHint);
        view.setContent(new QLabel(QStringLiteral("a file.txt")));
        int ended = 0;
        QList<QUrl> removed;
        view.configure(url, true, [&ended] { ++ended; });
        view.setSourceRemover([&removed](const QUrl& dragged) { removed << dragged; });
        view.setGeometry(50, 50, 200, 40);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        QProcess pointer;
        pointer.start(QStringLiteral("xdotool"),
                      {"mousemove", "100", "70", "sleep", "0.2", "mousedown", "1", "sleep", "0.2", "mousemove",
                       "130", "70", "sleep", "0.2", "mousemove", "300", "150", "sleep", "0.3", "mousemove", "540",
                       "240", "sleep", "0.3", "mousemove", "550", "250", "sleep", "0.5", "mouseup", "1"});
        QTRY_COMPARE_WITH_TIMEOUT(ended, 1, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(pointer.state(), QProcess::NotRunning, 10000);
        QCOMPARE(pointer.exitCode(), 0);

        QTRY_VERIFY_WITH_TIMEOUT(receiver.canReadLine(), 5000);
        const QStringList drop = QString::fromUtf8(receiver.readLine()).trimmed().split(QLatin1Char(' '));
        receiver.kill();
        receiver.waitForFinished();
        // Offered as a copy only, carrying the one file URL.
        QCOMPARE(drop.size(), 5);
        QCOMPARE(drop.mid(0, 3), (QStringList{"drop", QString::number(int(Qt::CopyAction)),
                                              QString::number(int(Qt::CopyAction))}));
        QVERIFY2(drop[3].split(QLatin1Char(',')).contains("text/uri-list"), qPrintable(drop[3]));
        QCOMPARE(drop[4], url.toString(QUrl::FullyEncoded));
        // The target took it, so with the remove-after-drop flag the tray lets the file go.
        QCOMPARE(removed, QList<QUrl>{url});
        QCOMPARE(ended, 1);
    }
};

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--receive") == 0)
        return runReceiver(1, argv);
    PrivateXServer server;
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty() || !server.start("800x600x24")) {
        std::fprintf(stderr, "Xvfb and xdotool are needed\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    FileDragViewXdndTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_filedragview_xdnd.moc"
