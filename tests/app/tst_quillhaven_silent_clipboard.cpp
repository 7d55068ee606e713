// The whole program while a clipboard owner that never answers holds the clipboard: hover still
// expands the island, and a termination signal is acted on at once.

#include "support/RunningProgram.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>

namespace {
/// The bounds of a window's input region, in root coordinates.
QRect inputBounds(xcb_window_t window)
{
    xcb_connection_t* xcb = xcb_connect(nullptr, nullptr);
    QRect bounds;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(xcb)).data->root;
    auto* shape =
        xcb_shape_get_rectangles_reply(xcb, xcb_shape_get_rectangles(xcb, window, XCB_SHAPE_SK_INPUT), nullptr);
    auto* position = xcb_translate_coordinates_reply(xcb, xcb_translate_coordinates(xcb, window, root, 0, 0), nullptr);
    if (shape && position) {
        const xcb_rectangle_t* rectangles = xcb_shape_get_rectangles_rectangles(shape);
        for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(shape); ++i)
            bounds |= QRect(rectangles[i].x, rectangles[i].y, rectangles[i].width, rectangles[i].height);
        bounds.translate(position->dst_x, position->dst_y);
    }
    std::free(shape);
    std::free(position);
    xcb_disconnect(xcb);
    return bounds;
}

/// The program's shown window that takes input in a small part of itself only: the island panel.
xcb_window_t islandPanel(qint64 pid)
{
    QProcess search;
    search.start("xdotool", {"search", "--onlyvisible", "--pid", QString::number(pid)});
    search.waitForFinished();
    for (const QByteArray& line : search.readAllStandardOutput().split('\n')) {
        const auto window = static_cast<xcb_window_t>(line.trimmed().toULong());
        const QRect bounds = window ? inputBounds(window) : QRect();
        if (!bounds.isEmpty() && bounds.height() < 200)
            return window;
    }
    return XCB_NONE;
}

/// What a silent owner cost before the clipboard was read off the main thread: Qt's own read held
/// the program five seconds for each format. The checks sit short of one such read, not at what a
/// quiet machine takes: a sanitized build beside the other tests may take seconds for the hover.
constexpr qint64 kShortOfOneHeldReadMs = 4000;
} // namespace

class TestQuillhavenSilentClipboard : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_program.startSession()); }

    void hoverAndTerminationAreNotHeldUpByASilentClipboardOwner()
    {
        QVERIFY(m_program.launch());
        QProcess& app = m_program.process();

        const xcb_window_t panel = islandPanel(app.processId());
        QVERIFY(panel != XCB_NONE);

        // The owner takes the clipboard after the start, so the program reads it, and is asked.
        QProcess owner;
        owner.start(QStringLiteral(SILENT_OWNER_PATH), {});
        QVERIFY(owner.waitForStarted());
        QByteArray asked;
        QTRY_VERIFY_WITH_TIMEOUT((asked += owner.readAllStandardOutput()).contains("request TARGETS"), 10000);

        // Hover expands the island while the read is out: the panel then takes input over the
        // expanded island. Qt's own read would hold the program for five seconds per format.
        QElapsedTimer sinceAsked;
        sinceAsked.start();
        const QRect collapsed = inputBounds(panel);
        // The top centre: the hover catcher, which expands the island whatever it shows (the
        // island's own area below it only keeps an open island open).
        const QPoint island(collapsed.center().x(), collapsed.top() + 4);
        QCOMPARE(QProcess::execute("xdotool", {"mousemove", QString::number(island.x()), QString::number(island.y())}),
                 0);
        QTRY_VERIFY_WITH_TIMEOUT(inputBounds(panel).height() > collapsed.height(), 10000);
        QVERIFY2(sinceAsked.elapsed() < kShortOfOneHeldReadMs,
                 qPrintable(QStringLiteral("expanded after %1 ms").arg(sinceAsked.elapsed())));

        QElapsedTimer sinceSignal;
        sinceSignal.start();
        ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
        QVERIFY(app.waitForFinished(30000));
        const qint64 exitMs = sinceSignal.elapsed();
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);
        // The owner is still silent: the read it was asked for is cut short, never waited out.
        QVERIFY2(exitMs < kShortOfOneHeldReadMs, qPrintable(QStringLiteral("exit took %1 ms").arg(exitMs)));
        owner.kill();
        owner.waitForFinished();
    }

private:
    RunningProgram m_program;
};

QTEST_GUILESS_MAIN(TestQuillhavenSilentClipboard)
#include "tst_quillhaven_silent_clipboard.moc"
