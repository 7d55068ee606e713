// The settings window on a small screen, under a real window manager: its whole frame (title bar
// and close button included) inside the screen's available area, centred, shorter than its full
// size where the screen is, with the page column scrolling instead. The screen and scale come from
// the test's registration: 1366x768 at 1.25, 1440x900 at 2.

#include "SettingsViewFixture.h"

#include "app/SettingsWindowController.h"
#include "platform/linux/X11WindowManagerHints.h"
#include "settings/SettingsDetail.h"
#include "support/LoadedMachine.h"
#include "support/PrivateXSession.h"

#include <QApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <optional>

namespace {
constexpr int waitMs = 5000;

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

private slots:
    void theWholeFrameIsInsideTheAvailableAreaAndCentred_data()
    {
        QTest::addColumn<int>("panelHeight"); // device pixels; 0: no panel
        QTest::newRow("the whole screen") << 0;
        QTest::newRow("under a panel") << 40;
    }
    void theWholeFrameIsInsideTheAvailableAreaAndCentred()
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
        const xcb_window_t window = xcb_window_t(shown.window().winId());
        std::optional<QRect> frame;
        (void)QTest::qWaitFor([&] { return (frame = server.frame(window)) && area.contains(*frame); }, waitMs);
        QVERIFY(frame);
        const QString where = QStringLiteral("frame %1,%2 %3x%4 in %5,%6 %7x%8")
                                  .arg(frame->x()).arg(frame->y()).arg(frame->width()).arg(frame->height())
                                  .arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height());
        QVERIFY2(area.contains(*frame), qPrintable(where));
        // A title bar is there, and it is on the screen.
        QVERIFY2(frame->height() > shown.window().height() * shown.window().devicePixelRatio(), qPrintable(where));
        // Centred, give or take the rounding of a fractional scale.
        QVERIFY2(std::abs(frame->center().x() - area.center().x()) <= 2, qPrintable(where));
        QVERIFY2(std::abs(frame->center().y() - area.center().y()) <= 2, qPrintable(where));
        // These screens are shorter than the window: it is shorter, never taller than its full size.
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
        // And the page is as wide as the column allows: nothing of it cut off at the side.
        QVERIFY(page->mapTo(detail, QPoint(page->width(), 0)).x() <= detail->width());
    }
};

int main(int argc, char* argv[])
{
    const QByteArray screen = qEnvironmentVariableIsSet("QH_TEST_SCREEN") ? qgetenv("QH_TEST_SCREEN")
                                                                          : QByteArray("1366x768x24");
    return runOnPrivateXSession<TestSettingsWindowX11>(argc, argv,
                                                       {.screen = screen.constData(), .windowManager = true});
}
#include "tst_settingswindow_x11.moc"
