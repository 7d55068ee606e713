// The settings window on a small screen, under a real window manager: its whole frame (title bar
// and close button included) inside the screen's available area and clear of the island, centred
// where it can be, shorter and narrower than its full size where the screen is, with the page
// column and the sidebar scrolling instead; placed again when the screen shrinks (RandR) while it
// shows or while it is closed. The screen and scale come from the test's registration: 1366x768 at
// 1.25, 1440x900, 1024x600 and 800x600 at 2.

#include "SettingsViewFixture.h"

#include "app/SettingsWindowController.h"
#include "platform/linux/X11WindowManagerHints.h"
#include "settings/OverlayScrollArea.h"
#include "settings/OverlayScrollBar.h"
#include "settings/SettingsDetail.h"
#include "support/LoadedMachine.h"
#include "settings/SettingsSidebar.h"
#include "settings/SidebarRow.h"
#include "support/PrivateXSession.h"

#include <QApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <optional>

namespace {
constexpr int waitMs = LoadedMachine::waitMs;

xcb_atom_t atom(xcb_connection_t* xcb, const char* name)
{
    auto* reply = xcb_intern_atom_reply(xcb, xcb_intern_atom(xcb, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

/// What any other client of the X server sees, in device pixels: the work area the window manager
/// announces and a window's frame as it stands.
class ServerView {
public:
    ServerView() : m_xcb(xcb_connect(nullptr, nullptr)) {}
    ~ServerView() { xcb_disconnect(m_xcb); }

    std::optional<QRect> workArea() const
    {
        const std::optional<QList<quint32>> values = cardinals(root(), "_NET_WORKAREA", 4);
        if (!values)
            return std::nullopt;
        return QRect(int((*values)[0]), int((*values)[1]), int((*values)[2]), int((*values)[3]));
    }

    /// The frame around `window`: its place on the root grown by the extents the manager set.
    std::optional<QRect> frame(xcb_window_t window) const
    {
        const std::optional<QList<quint32>> extents = cardinals(window, "_NET_FRAME_EXTENTS", 4);
        auto* geometry = xcb_get_geometry_reply(m_xcb, xcb_get_geometry(m_xcb, window), nullptr);
        auto* place = xcb_translate_coordinates_reply(m_xcb, xcb_translate_coordinates(m_xcb, window, root(), 0, 0),
                                                      nullptr);
        std::optional<QRect> result;
        if (extents && geometry && place)
            result = QRect(place->dst_x, place->dst_y, geometry->width, geometry->height)
                         .marginsAdded(QMargins(int((*extents)[0]), int((*extents)[2]), int((*extents)[1]),
                                                int((*extents)[3])));
        std::free(geometry);
        std::free(place);
        return result;
    }

private:
    xcb_window_t root() const { return xcb_setup_roots_iterator(xcb_get_setup(m_xcb)).data->root; }

    std::optional<QList<quint32>> cardinals(xcb_window_t window, const char* name, int count) const
    {
        auto* reply = xcb_get_property_reply(
            m_xcb, xcb_get_property(m_xcb, 0, window, atom(m_xcb, name), XCB_ATOM_CARDINAL, 0, count), nullptr);
        std::optional<QList<quint32>> result;
        if (reply && xcb_get_property_value_length(reply) >= int(count * sizeof(quint32))) {
            const auto* values = static_cast<const quint32*>(xcb_get_property_value(reply));
            result = QList<quint32>(values, values + count);
        }
        std::free(reply);
        return result;
    }

    xcb_connection_t* m_xcb;
};

/// A desktop panel along the top of the screen, `height` device pixels tall, which the window
/// manager keeps out of the work area.
class TopPanel {
public:
    explicit TopPanel(int height) : m_xcb(xcb_connect(nullptr, nullptr))
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_xcb)).data;
        m_window = xcb_generate_id(m_xcb);
        xcb_create_window(m_xcb, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, screen->width_in_pixels,
                          quint16(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        const xcb_atom_t dock = atom(m_xcb, "_NET_WM_WINDOW_TYPE_DOCK");
        xcb_change_property(m_xcb, XCB_PROP_MODE_REPLACE, m_window, atom(m_xcb, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM,
                            32, 1, &dock);
        // left, right, top, bottom, then the start and end of each along its edge.
        const quint32 strut[12] = {0, 0, quint32(height), 0, 0, 0, 0, 0, 0, quint32(screen->width_in_pixels - 1), 0, 0};
        xcb_change_property(m_xcb, XCB_PROP_MODE_REPLACE, m_window, atom(m_xcb, "_NET_WM_STRUT_PARTIAL"),
                            XCB_ATOM_CARDINAL, 32, 12, strut);
        xcb_map_window(m_xcb, m_window);
        xcb_flush(m_xcb);
    }
    ~TopPanel()
    {
        xcb_destroy_window(m_xcb, m_window);
        xcb_disconnect(m_xcb);
    }

private:
    xcb_connection_t* m_xcb;
    xcb_window_t m_window;
};

/// The screen's resolution changed through RandR, as the desktop's display settings change it;
/// the resolution it had comes back when this goes.
class ScreenResolution {
public:
    ScreenResolution() : m_original(QGuiApplication::primaryScreen()->geometry().size() *
                                     QGuiApplication::primaryScreen()->devicePixelRatio()) {}
    ~ScreenResolution()
    {
        if (!m_changed)
            return;
        (void)set(m_original);
        // The next test starts on the screen it was registered with.
        (void)QTest::qWaitFor([this] { return deviceSize() == m_original; }, waitMs);
    }

    /// Switches the only output to a mode of `size` device pixels, made for it the first time.
    bool set(const QSize& size)
    {
        const QString output = outputName();
        if (output.isEmpty())
            return false;
        const QString name = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        if (!xrandr({}).value_or(QString()).contains(name)) {
            // Any timings do on a virtual screen; only the size counts.
            const QList<int> h{size.width(), size.width() + 24, size.width() + 160, size.width() + 320};
            const QList<int> v{size.height(), size.height() + 3, size.height() + 9, size.height() + 25};
            QStringList mode{"--newmode", name, "40"};
            for (int value : h + v)
                mode << QString::number(value);
            if (!xrandr(mode) || !xrandr({"--addmode", output, name}))
                return false;
        }
        m_changed = true;
        return xrandr({"--output", output, "--mode", name, "--fb", name}).has_value();
    }

    static QSize deviceSize()
    {
        const QScreen* screen = QGuiApplication::primaryScreen();
        return screen->geometry().size() * screen->devicePixelRatio();
    }

private:
    /// What xrandr printed, none when it failed.
    static std::optional<QString> xrandr(const QStringList& arguments)
    {
        QProcess process;
        process.start(QStringLiteral("xrandr"), arguments);
        if (!process.waitForFinished(waitMs) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            return std::nullopt;
        return QString::fromLocal8Bit(process.readAllStandardOutput());
    }

    static QString outputName()
    {
        const QRegularExpressionMatch connected =
            QRegularExpression(QStringLiteral("^(\\S+) connected"), QRegularExpression::MultilineOption)
                .match(xrandr({}).value_or(QString()));
        return connected.hasMatch() ? connected.captured(1) : QString();
    }

    QSize m_original;
    bool m_changed = false;
};

/// The island's place on the screen now, in device pixels.
QRect islandInDevicePixels()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect points = SettingsWindowController::islandArea(screen->geometry());
    const double ratio = screen->devicePixelRatio();
    return QRectF(points.x() * ratio, points.y() * ratio, points.width() * ratio, points.height() * ratio)
        .toAlignedRect();
}

QString describe(const QRect& frame, const QRect& area)
{
    return QStringLiteral("frame %1,%2 %3x%4 in %5,%6 %7x%8")
        .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())
        .arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height());
}

} // namespace

class TestSettingsWindowX11 : public QObject {
    Q_OBJECT

    /// The settings window shown as the program shows it, with the real pages.
    struct ShownWindow {
        SettingsViewFixture f;
        X11WindowManagerHints hints;
        SettingsWindowController controller{f.environment()};

        ShownWindow()
        {
            controller.windowManagerHints = &hints;
            controller.makeSettingsView = [this](const ViewEnvironment& views) {
                return new SettingsView(views, f.scheme);
            };
            controller.show();
        }
        ~ShownWindow()
        {
            if (controller.window())
                controller.window()->close();
        }
        QWidget& window() const { return *controller.window(); }
    };

    /// Waits for the window's frame to lie inside the work area the window manager announces and
    /// clear of the island, then checks it: the title bar and the close button in reach.
    static void verifyFrameInReach(const QWidget& window)
    {
        ServerView server;
        const xcb_window_t id = xcb_window_t(window.winId());
        const QRect island = islandInDevicePixels();
        std::optional<QRect> area;
        std::optional<QRect> frame;
        auto inReach = [&] {
            area = server.workArea();
            frame = server.frame(id);
            return area && frame && area->contains(*frame) && !frame->intersects(island);
        };
        (void)QTest::qWaitFor(inReach, waitMs);
        QVERIFY(area && frame);
        const QString where = describe(*frame, *area);
        QVERIFY2(area->contains(*frame), qPrintable(where));
        QVERIFY2(!frame->intersects(island), qPrintable(where));
        // A title bar is there, and it is on the screen.
        QVERIFY2(frame->height() > window.height() * window.devicePixelRatio(), qPrintable(where));
        // Nothing keeps the window larger than the area: its smallest size fits in the frame.
        const QSize smallest = window.minimumSize() * window.devicePixelRatio();
        QVERIFY2(smallest.width() <= frame->width() && smallest.height() <= frame->height(), qPrintable(where));
    }

    /// Whether every corner of `widget` shows inside the window, once its scrolling area (if it
    /// lies in one) has scrolled to that corner.
    static bool reachable(QWidget& widget, QWidget& window)
    {
        QWidget* ancestor = widget.parentWidget();
        while (ancestor && !qobject_cast<OverlayScrollArea*>(ancestor))
            ancestor = ancestor->parentWidget();
        auto* scroll = qobject_cast<OverlayScrollArea*>(ancestor);
        QRect shown = window.rect();
        if (scroll) {
            // The user sees there is more to scroll to, either way.
            if (scroll->horizontalScrollBar()->maximum() > 0 && !scroll->horizontalIndicator().isVisible())
                return false;
            if (scroll->verticalScrollBar()->maximum() > 0 && !scroll->verticalIndicator().isVisible())
                return false;
            const QWidget* viewport = scroll->viewport();
            shown = shown.intersected(QRect(viewport->mapTo(&window, QPoint()), viewport->size()));
        }
        const QRect area = widget.rect();
        for (const QPoint& corner : {area.topLeft(), area.topRight(), area.bottomLeft(), area.bottomRight()}) {
            if (scroll) {
                const QPoint inContent = widget.mapTo(scroll->widget(), corner);
                scroll->ensureVisible(inContent.x(), inContent.y(), 1, 1);
            }
            if (!shown.contains(widget.mapTo(&window, corner)))
                return false;
        }
        return true;
    }

private slots:
    void theWholeFrameIsInsideTheAvailableAreaAndClearOfTheIsland_data()
    {
        QTest::addColumn<int>("panelHeight"); // device pixels; 0: no panel
        QTest::newRow("the whole screen") << 0;
        QTest::newRow("under a panel") << 40;
    }
    void theWholeFrameIsInsideTheAvailableAreaAndClearOfTheIsland()
    {
        QFETCH(int, panelHeight);
        std::optional<TopPanel> panel;
        ServerView server;
        if (panelHeight > 0) {
            panel.emplace(panelHeight);
            QTRY_VERIFY_WITH_TIMEOUT(server.workArea() && server.workArea()->top() == panelHeight, waitMs);
            // The program learns of the smaller area as any client does.
            QTRY_VERIFY_WITH_TIMEOUT(QGuiApplication::primaryScreen()->availableGeometry().top() > 0, waitMs);
        }
        // The window manager announces the work area once it manages the screen.
        QTRY_VERIFY_WITH_TIMEOUT(server.workArea(), waitMs);
        const QRect area = *server.workArea();

        ShownWindow shown;
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window(), LoadedMachine::waitMs));
        verifyFrameInReach(shown.window());
        const QRect frame = *server.frame(xcb_window_t(shown.window().winId()));
        const QString where = describe(frame, area);
        // Centred across, give or take the rounding of a fractional scale.
        QVERIFY2(std::abs(frame.center().x() - area.center().x()) <= 2, qPrintable(where));
        // And down, unless it is as tall as the room under the island.
        const bool underTheIsland = std::abs(frame.top() - (islandInDevicePixels().bottom() + 1)) <= 2 &&
                                    std::abs(frame.bottom() - area.bottom()) <= 2;
        QVERIFY2(underTheIsland || std::abs(frame.center().y() - area.center().y()) <= 2, qPrintable(where));
        // These screens are shorter than the window: it is shorter, never larger than its full size.
        QVERIFY(shown.window().height() < SettingsWindowController::contentSize.height());
        QVERIFY(shown.window().width() <= SettingsWindowController::contentSize.width());
    }

    void thePageColumnScrollsInTheShorterWindow()
    {
        ShownWindow shown;
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window(), LoadedMachine::waitMs));
        auto* detail = shown.window().findChild<SettingsDetail*>();
        QVERIFY(detail);
        QTRY_VERIFY_WITH_TIMEOUT(detail->height() == shown.window().height(), waitMs);
        QScrollArea& scroll = detail->scrollArea();
        QWidget* page = detail->currentPage();
        QVERIFY(page);
        // The General page is taller than the shortened column: its end is reached by scrolling.
        QTRY_VERIFY(scroll.verticalScrollBar()->maximum() > 0);
        scroll.verticalScrollBar()->setValue(scroll.verticalScrollBar()->maximum());
        const QRect pageEnd(page->mapTo(scroll.viewport(), QPoint(0, page->height() - 1)), QSize(1, 1));
        QVERIFY(scroll.viewport()->rect().contains(pageEnd));
        // And the page is as wide as the column allows: nothing of it cut off at the side, unless
        // the column is narrower than the page and scrolls across.
        if (scroll.horizontalScrollBar()->maximum() == 0)
            QVERIFY(page->mapTo(detail, QPoint(page->width(), 0)).x() <= detail->width());
    }

    void everyControlOfEveryPageIsReachedByScrolling()
    {
        ShownWindow shown;
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window(), LoadedMachine::waitMs));
        verifyFrameInReach(shown.window());
        auto* view = shown.window().findChild<SettingsView*>();
        QVERIFY(view);
        QWidget& window = shown.window();
        for (SettingsSection section : allSettingsSections) {
            SidebarRow* row = view->sidebar().row(section);
            QVERIFY2(reachable(*row, window), qPrintable(rawValue(section)));
            view->setSection(section);
            QWidget* page = view->detail().currentPage();
            // Every control and label of the page: the switches, "Granted", "Change…", "Markdown".
            for (QWidget* widget : page->findChildren<QWidget*>()) {
                if (!widget->isVisibleTo(page) || !widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty())
                    continue;
                const QString what = QStringLiteral("%1 on %2 at %3,%4 %5x%6")
                                         .arg(QString::fromLatin1(widget->metaObject()->className()), rawValue(section))
                                         .arg(widget->mapTo(page, QPoint()).x()).arg(widget->mapTo(page, QPoint()).y())
                                         .arg(widget->width()).arg(widget->height());
                QVERIFY2(reachable(*widget, window), qPrintable(what));
            }
        }
    }

    void staysInReachWhenTheScreenShrinks_data()
    {
        QTest::addColumn<QSize>("resolution");
        QTest::addColumn<bool>("whileShown");
        QTest::newRow("to 1024x600 while shown") << QSize(1024, 600) << true;
        QTest::newRow("to 1024x600 while closed") << QSize(1024, 600) << false;
        QTest::newRow("to 800x600 while shown") << QSize(800, 600) << true;
        QTest::newRow("to 800x600 while closed") << QSize(800, 600) << false;
    }
    void staysInReachWhenTheScreenShrinks()
    {
        QFETCH(QSize, resolution);
        QFETCH(bool, whileShown);
        const QSize start = ScreenResolution::deviceSize();
        if (resolution.width() >= start.width() && resolution.height() >= start.height())
            QSKIP("this screen is no larger");
        ServerView server;
        QTRY_VERIFY_WITH_TIMEOUT(server.workArea(), waitMs);
        ShownWindow shown;
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window(), LoadedMachine::waitMs));
        verifyFrameInReach(shown.window());
        if (!whileShown)
            shown.window().close();

        ScreenResolution screen;
        QVERIFY(screen.set(resolution));
        QTRY_COMPARE_WITH_TIMEOUT(ScreenResolution::deviceSize(), resolution, waitMs);
        QTRY_VERIFY_WITH_TIMEOUT(server.workArea() && server.workArea()->size() == resolution, waitMs);
        if (!whileShown) {
            shown.controller.show();
            QVERIFY(QTest::qWaitForWindowExposed(&shown.window(), LoadedMachine::waitMs));
        }
        verifyFrameInReach(shown.window());

        // Closed and opened again on the smaller screen, it is still in reach.
        shown.window().close();
        shown.controller.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window(), LoadedMachine::waitMs));
        verifyFrameInReach(shown.window());
    }
};

int main(int argc, char* argv[])
{
    const QByteArray screen = qEnvironmentVariableIsSet("QH_TEST_SCREEN") ? qgetenv("QH_TEST_SCREEN")
                                                                          : QByteArray("1366x768x24");
    return runOnPrivateXSession<TestSettingsWindowX11>(
        argc, argv, {.screen = screen.constData(), .windowManager = true, .programs = {QStringLiteral("xrandr")}});
}
#include "tst_settingswindow_x11.moc"
