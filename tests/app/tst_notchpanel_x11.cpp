#include "app/QtScreenProvider.h"
#include "island/PassthroughHostingView.h"
#include "model/PanelController.h"
#include "paint/IslandShape.h"
#include "platform/linux/NotchPanel.h"
#include "platform/linux/X11PanelHints.h"
#include "support/IslandTestServices.h"
#include "support/LoadedMachine.h"
#include "support/PrivateXSession.h"

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QWindow>

#include <xcb/shape.h>

namespace {


xcb_connection_t* connection()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

xcb_atom_t atom(const char* name)
{
    auto* reply = xcb_intern_atom_reply(connection(), xcb_intern_atom(connection(), 0, std::strlen(name), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

QList<quint32> windowProperty(WId window, const char* name)
{
    auto* reply = xcb_get_property_reply(
        connection(), xcb_get_property(connection(), 0, window, atom(name), XCB_ATOM_ANY, 0, 64), nullptr);
    QList<quint32> values;
    if (reply) {
        const auto* data = static_cast<const quint32*>(xcb_get_property_value(reply));
        for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i)
            values << data[i];
    }
    std::free(reply);
    return values;
}

QRect rootGeometry(WId window)
{
    xcb_connection_t* xcb = connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(xcb)).data->root;
    auto* geometry = xcb_get_geometry_reply(xcb, xcb_get_geometry(xcb, window), nullptr);
    auto* position = xcb_translate_coordinates_reply(xcb, xcb_translate_coordinates(xcb, window, root, 0, 0), nullptr);
    const QRect result(position->dst_x, position->dst_y, geometry->width, geometry->height);
    std::free(geometry);
    std::free(position);
    return result;
}

QList<QRect> boundingShape(WId window)
{
    auto* reply = xcb_shape_get_rectangles_reply(
        connection(), xcb_shape_get_rectangles(connection(), window, XCB_SHAPE_SK_BOUNDING), nullptr);
    QList<QRect> result;
    const xcb_rectangle_t* rectangles = xcb_shape_get_rectangles_rectangles(reply);
    for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply); ++i)
        result << QRect(rectangles[i].x, rectangles[i].y, rectangles[i].width, rectangles[i].height);
    std::free(reply);
    return result;
}

/// The window that has the X server's keyboard focus.
WId xInputFocus()
{
    auto* reply = xcb_get_input_focus_reply(connection(), xcb_get_input_focus(connection()), nullptr);
    const WId focus = reply ? reply->focus : 0;
    std::free(reply);
    return focus;
}

void click(QPoint devicePixel)
{
    QCOMPARE(QProcess::execute("xdotool", {"mousemove", QString::number(devicePixel.x()),
                                          QString::number(devicePixel.y()), "click", "1"}),
             0);
}

/// Counts presses that reach a widget.
struct PressCounter : QObject {
    int presses = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Two clicks in quick succession arrive as a press and a double click.
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            ++presses;
        return false;
    }
};

QPainterPath islandOutline(const QRectF& rect, double bottomRadius)
{
    return IslandShape::outline(rect, bottomRadius);
}

/// What the X server holds as the window's input region.
QRegion readBackInputRegion(WId window)
{
    QRegion region;
    for (const QRect& rect : X11PanelHints::inputRegion(window).value_or(QList<QRect>{QRect(-1, -1, 1, 1)}))
        region += rect;
    return region;
}

/// The real panel on the private X server, placed by the controller on Qt's screen.
struct RealPanelFixture : IslandModelFixture {
    QtScreenProvider qtScreens{scheduler};
    FakeScreenLockMonitor screenLock;
    PanelController controller{views(qtScreens), screenLock,
                               [] { return std::make_unique<NotchPanel>(&islandOutline); },
                               &PassthroughHostingView::create};
    QLineEdit* editor = nullptr;

    RealPanelFixture()
    {
        // An island with a text field in it, standing in for the note editor.
        controller.makeRootView = [this](const ViewEnvironment&) {
            auto* root = new QWidget;
            editor = new QLineEdit(root);
            editor->setGeometry(400, 2, 80, 26);
            return root;
        };
        controller.showPanel();
    }
    NotchPanel& panel() { return *static_cast<NotchPanel*>(controller.panel()); }
    double ratio() { return panel().devicePixelRatioF(); }
    /// A point of the panel (points) as a screen position in device pixels.
    QPoint onScreen(QPointF point)
    {
        const QPointF global = QPointF(panel().geometry().topLeft()) + point;
        return QPoint(qRound(global.x() * ratio()), qRound(global.y() * ratio()));
    }
    QRect devicePixels(QRectF rect)
    {
        const double r = ratio();
        return QRectF(rect.x() * r, rect.y() * r, rect.width() * r, rect.height() * r).toAlignedRect();
    }
    QRegion devicePixels(const QList<QRectF>& rects) { return NotchPanel::devicePixelRegion(rects, ratio()); }
};

} // namespace

class TestNotchPanelX11 : public QObject {
    Q_OBJECT
public:
    /// The X server the test runs on: its compositing manager is stopped and started again.
    explicit TestNotchPanelX11(PrivateXServer& server) : m_server(server) {}

private slots:
    void everyDisplayHasAName()
    {
        VirtualScheduler scheduler;
        QtScreenProvider screens(scheduler);
        const QList<ScreenInfo> all = screens.screens();
        QVERIFY(!all.isEmpty());
        for (const ScreenInfo& screen : all)
            QVERIFY2(!screen.name.trimmed().isEmpty(), qPrintable(screen.id));
        QCOMPARE(screens.mainScreen()->name, QtScreenProvider::describe(QGuiApplication::primaryScreen()).name);
    }

    void panelIsADockAboveEverythingOnEveryDesktop()
    {
        RealPanelFixture f;
        NotchPanel& panel = f.panel();
        QVERIFY(QTest::qWaitForWindowExposed(&panel, LoadedMachine::waitMs));
        const WId id = panel.winId();

        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QRect expected(screen.center().x() + 1 - 440, 0, 880, 720);
        QTRY_COMPARE(panel.geometry(), expected);
        QTRY_COMPARE(rootGeometry(id).topLeft(), QPoint(qRound(expected.x() * f.ratio()), 0));
        QCOMPARE(rootGeometry(id).size(), expected.size() * f.ratio());

        QCOMPARE(windowProperty(id, "_NET_WM_WINDOW_TYPE"), QList<quint32>{atom("_NET_WM_WINDOW_TYPE_DOCK")});
        const QList<quint32> states = windowProperty(id, "_NET_WM_STATE");
        for (const char* state : {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"})
            QVERIFY2(states.contains(atom(state)), state);
        QTRY_COMPARE(windowProperty(id, "_NET_WM_DESKTOP"), QList<quint32>{0xFFFFFFFF});
        // Shown without taking activation.
        QVERIFY(!windowProperty(xcb_setup_roots_iterator(xcb_get_setup(connection())).data->root, "_NET_ACTIVE_WINDOW")
                     .contains(quint32(id)));

        // Hidden by a lock and shown again: the window manager gets the states afresh.
        f.screenLock.lock();
        QTRY_VERIFY(!panel.isVisible());
        // The window manager drops the states once it has seen the window withdrawn; a show that
        // came before that would have its fresh states dropped too (a real unlock comes seconds later).
        QTRY_VERIFY(!windowProperty(id, "_NET_WM_STATE").contains(atom("_NET_WM_STATE_ABOVE")));
        f.screenLock.unlock();
        f.scheduler.advance(0.7);
        QVERIFY(QTest::qWaitForWindowExposed(&panel, LoadedMachine::waitMs));
        QTRY_VERIFY(windowProperty(id, "_NET_WM_STATE").contains(atom("_NET_WM_STATE_ABOVE")));
        QTRY_COMPARE(windowProperty(id, "_NET_WM_DESKTOP"), QList<quint32>{0xFFFFFFFF});
    }

    void inputShapeFollowsTheIslandAndTheCatcher()
    {
        RealPanelFixture f;
        NotchPanel& panel = f.panel();
        QVERIFY(QTest::qWaitForWindowExposed(&panel, LoadedMachine::waitMs));
        const WId id = panel.winId();
        auto region = [&] { return readBackInputRegion(id); };
        const QRectF catcher(300, 0, 280, 34);

        // Collapsed: the island and the catcher, which here covers it.
        QCOMPARE(region(), f.devicePixels({QRectF(342, 0, 196, 32), catcher}));
        QCOMPARE(region(), QRegion(f.devicePixels(catcher)));
        f.model.showHUD(HUDKind::brightness, 0.25);
        QCOMPARE(region(), QRegion(f.devicePixels(QRectF(296, 0, 288, 70))));
        f.scheduler.advance(2);
        // A lock banner is narrower than the catcher and reaches below it: the region has two parts.
        f.model.showActivity(LiveActivity::lock());
        f.scheduler.runDue();
        QCOMPARE(region(), f.devicePixels({QRectF(305, 0, 270, 86), catcher}));
        f.scheduler.advance(3);
        f.model.setState(IslandState::expanded);
        QCOMPARE(region(), QRegion(f.devicePixels(QRectF(200, 0, 480, 200))));
        QCOMPARE(panel.appliedInputRegion(), region());

        // Hiding and showing keeps it.
        f.screenLock.lock();
        f.screenLock.unlock();
        f.scheduler.advance(0.7);
        QVERIFY(QTest::qWaitForWindowExposed(&panel, LoadedMachine::waitMs));
        QCOMPARE(region(), QRegion(f.devicePixels(QRectF(200, 0, 480, 200))));
    }

    void clicksOutsideReachTheWindowBelowAndInsideTheIsland()
    {
        // Undecorated, so that its own pixels, not a title bar, lie under the panel's top edge; not
        // the whole screen, which a window manager would take for a full-screen window.
        QWidget below(nullptr, Qt::FramelessWindowHint);
        below.setWindowTitle("below");
        below.setGeometry(QGuiApplication::primaryScreen()->geometry().adjusted(0, 0, -20, -20));
        PressCounter belowPresses;
        below.installEventFilter(&belowPresses);
        below.show();
        QVERIFY(QTest::qWaitForWindowExposed(&below, LoadedMachine::waitMs));

        RealPanelFixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.panel(), LoadedMachine::waitMs));
        PressCounter islandPresses;
        f.controller.rootView()->installEventFilter(&islandPresses);

        // The window below is activated and raised: the dock stays above it.
        below.raise();
        below.activateWindow();
        QTRY_VERIFY_WITH_TIMEOUT(below.isActiveWindow(), LoadedMachine::waitMs);

        const double r = f.ratio();
        enum class Reaches { island, windowBelow, neither };
        struct Case {
            QPoint at;
            Reaches reaches;
        };
        // The island is 196 × 32 points at x 342, the hover catcher 280 × 34 at x 300: in device
        // pixels the last column and row of each are inside, the next ones outside. The catcher
        // takes the pointer beside the island, and the island refuses the clicks there.
        const QPoint origin = f.onScreen(QPointF(342, 0));
        const int right = origin.x() + qRound(196 * r), bottom = qRound(32 * r);
        const QPoint catcherOrigin = f.onScreen(QPointF(300, 0));
        const int catcherRight = catcherOrigin.x() + qRound(280 * r), catcherBottom = qRound(34 * r);
        // The window manager's frame around the panel lets the clicks through as well.
        const QList<Case> cases{{f.onScreen(QPointF(440, 400)), Reaches::windowBelow},
                                {f.onScreen(QPointF(360, 10)), Reaches::island},
                                {{right - 1, bottom - 1}, Reaches::island},
                                {{right, 5}, Reaches::neither},
                                {{origin.x() + 20, bottom}, Reaches::neither},
                                {{catcherRight, 5}, Reaches::windowBelow},
                                {{catcherOrigin.x() - 1, 5}, Reaches::windowBelow},
                                {{origin.x() + 20, catcherBottom}, Reaches::windowBelow},
                                {f.onScreen(QPointF(440, 400)), Reaches::windowBelow}};
        for (const Case& c : cases) {
            const int islandBefore = islandPresses.presses, belowBefore = belowPresses.presses;
            click(c.at);
            const QString where = QStringLiteral("click at %1,%2").arg(c.at.x()).arg(c.at.y());
            if (c.reaches == Reaches::neither) {
                QTest::qWait(300);
                QVERIFY2(islandPresses.presses == islandBefore && belowPresses.presses == belowBefore, qPrintable(where));
                continue;
            }
            QTRY_COMPARE(islandPresses.presses + belowPresses.presses, islandBefore + belowBefore + 1);
            QVERIFY2((islandPresses.presses > islandBefore) == (c.reaches == Reaches::island), qPrintable(where));
        }
    }

    void textInTheIslandTakesTheKeyboard()
    {
        RealPanelFixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.panel(), LoadedMachine::waitMs));
        click(f.onScreen(QPointF(440, 15)));
        QTRY_VERIFY(f.editor->hasFocus());
        // Qt moves its own focus at once; the X server hands the panel the keyboard a moment later,
        // and a key typed before that goes to the window that had it.
        QTRY_COMPARE(xInputFocus(), f.panel().winId());
        QCOMPARE(QProcess::execute("xdotool", {"type", "--delay", "20", "note"}), 0);
        QTRY_COMPARE(f.editor->text(), QStringLiteral("note"));
    }

    void withoutACompositorTheWindowIsCutToTheIsland()
    {
        RealPanelFixture f;
        NotchPanel& panel = f.panel();
        QVERIFY(QTest::qWaitForWindowExposed(&panel, LoadedMachine::waitMs));
        QVERIFY(!panel.isShapedToIsland());

        QVERIFY(m_server.stopCompositor());
        f.controller.repositionPanel();
        QVERIFY(panel.isShapedToIsland());
        const QRect island = f.devicePixels(QRectF(342, 0, 196, 32));
        QRect shape;
        for (const QRect& rect : boundingShape(panel.winId()))
            shape |= rect;
        QVERIFY2(island.contains(shape) && shape.width() > island.width() - 4,
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(shape.x()).arg(shape.y()).arg(shape.width()).arg(shape.height())));

        QVERIFY(m_server.startCompositor());
        f.controller.repositionPanel();
        QVERIFY(!panel.isShapedToIsland());
    }

    void aCompositorComingOrGoingWhileShownIsSeenAtOnce()
    {
        RealPanelFixture f;
        NotchPanel& panel = f.panel();
        QVERIFY(QTest::qWaitForWindowExposed(&panel, LoadedMachine::waitMs));
        QList<bool> reported;
        connect(&f.controller, &PanelController::translucencyChanged, this, [&](bool translucent) { reported << translucent; });

        // As on a desktop that starts its compositor after this program: nothing moves the panel.
        QVERIFY(m_server.stopCompositor());
        QTRY_VERIFY(panel.isShapedToIsland());
        QVERIFY(!panel.mask().isEmpty());
        QVERIFY(m_server.startCompositor());
        QTRY_VERIFY(!panel.isShapedToIsland());
        QVERIFY(panel.mask().isEmpty());
        QTRY_COMPARE(reported, (QList<bool>{false, true}));
    }

private:
    PrivateXServer& m_server;
};

int main(int argc, char* argv[])
{
    // A display of twice the size for twice the scale, so the panel fits as it would on such a screen.
    const char* screen = qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? "3840x2160x24" : "1920x1080x24";
    return runOnPrivateXSession<TestNotchPanelX11>(argc, argv,
                                                   {.screen = screen, .windowManager = true, .compositor = true});
}
#include "tst_notchpanel_x11.moc"
