// What the island does with the keyboard focus and with a held button, in the real panel on a
// private X server with a window manager (openbox), while another X client, the user's window,
// holds the focus. Driven by xdotool; time other than the X server's own is virtual.

#include "app/QtScreenProvider.h"
#include "controllers/NowPlayingController.h"
#include "facets/ConfigRow.h"
#include "facets/FacetView.h"
#include "facets/NoteEditor.h"
#include "facets/NotePopover.h"
#include "island/ExpandedContent.h"
#include "island/IslandView.h"
#include "island/NowPlayingHero.h"
#include "island/NowPlayingScrubber.h"
#include "island/PassthroughHostingView.h"
#include "island/TransportButton.h"
#include "model/PanelController.h"
#include "paint/IslandShape.h"
#include "platform/linux/NotchPanel.h"
#include "platform/linux/X11KeyboardFocus.h"
#include "platform/linux/X11PointerButtons.h"
#include "support/IslandTestServices.h"
#include "support/PlayingSnapshot.h"
#include "support/PrivateXSession.h"
#include "support/SecondClient.h"
#include "support/Xdotool.h"

#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>

#include <cstdio>
#include <utility>

namespace {

// ---- The user's window: another X client ----------------------------------------------------------

/// A plain text field in a window of its own, in the lower half of the screen: the window the user
/// was typing into. It prints "ready" once exposed, then "window <id>", then "typed <text>" with
/// its whole text whenever that changes.
class UsersWindow : public QLineEdit {
protected:
    void paintEvent(QPaintEvent* event) override
    {
        QLineEdit::paintEvent(event);
        if (std::exchange(m_saidReady, true))
            return;
        std::printf("ready\nwindow %llu\n", static_cast<unsigned long long>(winId()));
        std::fflush(stdout);
    }

private:
    bool m_saidReady = false;
};

bool isUsersWindow(int argc, char** argv) { return argc > 1 && qstrcmp(argv[1], "--users-window") == 0; }

int runUsersWindow(int argc, char** argv)
{
    QApplication app(argc, argv);
    UsersWindow window;
    window.setWindowTitle(QStringLiteral("the user's window"));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    window.setGeometry(screen.width() / 10, screen.height() * 6 / 10, screen.width() / 3, screen.height() / 10);
    QObject::connect(&window, &QLineEdit::textChanged, [](const QString& text) {
        std::printf("typed %s\n", qPrintable(text));
        std::fflush(stdout);
    });
    window.show();
    return app.exec();
}

/// The user's window as the test sees it: its X window and what was typed into it.
struct UsersWindowClient {
    SecondClient process{{QStringLiteral("--users-window")}};
    WId window = 0;
    QString text;

    bool start()
    {
        if (!process.waitUntilReady() || !QTest::qWaitFor([&] { return process.canReadLine(); }, 10000))
            return false;
        const QByteArray line = process.readLine();
        window = line.startsWith("window ") ? line.mid(7).toULongLong() : 0;
        // The window manager gives a new window the focus.
        return window != 0 && QTest::qWaitFor([&] { return X11KeyboardFocus::inputFocus() == window; }, 10000);
    }
    /// Waits until the window's text reads `expected`.
    bool reads(const QString& expected)
    {
        return QTest::qWaitFor([&] {
            while (process.canReadLine()) {
                const QByteArray line = process.readLine();
                if (line.startsWith("typed"))
                    text = QString::fromUtf8(line.mid(6));
            }
            return text == expected;
        }, 10000);
    }
};

// ---- The island ------------------------------------------------------------------------------------

QPainterPath islandOutline(const QRectF& rect, double bottomRadius) { return IslandShape::outline(rect, bottomRadius); }

/// The island view in the real panel, with the real pointer buttons.
struct FocusPanel : IslandModelFixture {
    QtScreenProvider qtScreens{scheduler};
    FakeScreenLockMonitor screenLock;
    X11PointerButtons buttons;
    PanelController controller{environment(), screenLock, [] { return std::make_unique<NotchPanel>(&islandOutline); },
                               &PassthroughHostingView::create};

    FocusPanel()
    {
        xdotool({"mousemove", "5", "5"});
        nowPlaying().snapshot = playingSnapshot(QStringLiteral("Song"), QStringLiteral("Band"), false);
        IslandView::hostIn(controller);
        controller.showPanel();
    }
    ViewEnvironment environment()
    {
        ViewEnvironment environment = views(qtScreens);
        environment.pointerButtons = &buttons;
        return environment;
    }
    NowPlayingController& nowPlaying() { return model.nowPlaying(); }
    NotchPanel& panel() { return *static_cast<NotchPanel*>(controller.panel()); }
    IslandView& view() { return *static_cast<IslandView*>(controller.rootView()); }
    ExpandedContent& expanded() { return *view().expandedContent(); }
    NowPlayingHero& hero() { return expanded().hero(); }
    double ratio() { return panel().devicePixelRatioF(); }
    WId panelWindow() { return panel().winId(); }

    QStringList screenArguments(QPointF point)
    {
        const QPointF global = (QPointF(panel().geometry().topLeft()) + point) * ratio();
        return {QString::number(qRound(global.x())), QString::number(qRound(global.y()))};
    }
    /// The centre of `widget` as a point of the panel.
    QPointF centreOf(const QWidget* widget) { return widget->mapTo(&panel(), QRectF(widget->rect()).center()); }
    void pointerTo(QPointF point) { xdotool(QStringList{"mousemove"} + screenArguments(point)); }
    void clickAt(QPointF point) { xdotool(QStringList{"mousemove"} + screenArguments(point) + QStringList{"click", "1"}); }
    bool pointerReaches(QPointF point, const std::function<bool()>& seen)
    {
        for (int attempt = 0; attempt < 25; ++attempt) {
            if (QProcess::execute("xdotool", QStringList{"mousemove"} + screenArguments(point)) != 0)
                return false;
            if (QTest::qWaitFor(seen, 200))
                return true;
        }
        return false;
    }
    /// Hovers the island open and lets the card grow in.
    bool expand()
    {
        if (!pointerReaches({440, 12}, [&] { return view().hover().isInIsland(); }))
            return false;
        scheduler.advance(SettingsDefaults::hoverDelay + 1);
        return model.state() == IslandState::expanded && view().expandedContent();
    }
    /// Rests the pointer on a facet's tab, which opens its card.
    bool openFacet(IslandFacet facet)
    {
        ConfigRow& row = expanded().configRow();
        const QPointF tab = row.mapTo(&panel(), QRectF(row.tabRect(facet)).center());
        if (!pointerReaches(tab, [&] { return row.cardFacet() == facet; }))
            return false;
        // The island grows to the card once the card's height has been measured and reported.
        return QTest::qWaitFor([&] {
            scheduler.advance(0.2);
            const FacetView* card = row.facetView();
            return card && view().islandRect().contains(card->mapTo(&panel(), QRectF(card->rect()).bottomRight()));
        }, 10000);
    }
    NoteEditor* noteEditor()
    {
        auto* note = qobject_cast<NotePopover*>(expanded().configRow().facetView());
        return note ? note->editor() : nullptr;
    }
    /// Moves the pointer far off the island and lets it collapse.
    bool collapse()
    {
        xdotool({"mousemove", "5", QString::number(qRound(900 * ratio()))});
        if (!QTest::qWaitFor([&] { return !view().hover().isInIsland(); }, 10000))
            return false;
        scheduler.advance(SettingsDefaults::autoCollapse + 0.1);
        return model.state() == IslandState::idle;
    }
};

void type(const QString& text) { xdotool({"type", "--delay", "30", text}); }

QMenu* shownMenu()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* menu = qobject_cast<QMenu*>(widget); menu && menu->isVisible())
            return menu;
    }
    return nullptr;
}

} // namespace

class TestIslandFocusX11 : public QObject {
    Q_OBJECT

private slots:
    void clicksOnTheIslandLeaveTheKeyboardWithTheUsersWindow_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("play button") << QStringLiteral("play");
        QTest::newRow("card background") << QStringLiteral("background");
        QTest::newRow("facet tab") << QStringLiteral("tab");
    }
    void clicksOnTheIslandLeaveTheKeyboardWithTheUsersWindow()
    {
        QFETCH(QString, target);
        UsersWindowClient users;
        QVERIFY(users.start());
        FocusPanel f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.panel()));
        QVERIFY(f.expand());

        const int scriptsBefore = int(f.fakes.playerRunner.scripts().size());
        QPointF at;
        if (target == "play")
            at = f.centreOf(f.hero().playButton());
        else if (target == "background")
            at = f.hero().mapTo(&f.panel(), QPointF(f.hero().width() - 12, 12));
        else
            at = f.expanded().configRow().mapTo(
                &f.panel(), QRectF(f.expanded().configRow().tabRect(IslandFacet::system)).center());
        f.clickAt(at);
        if (target == "play")
            QTRY_VERIFY(f.fakes.playerRunner.scripts().size() > scriptsBefore);
        // Typed on, the keys still reach the user's window, with the island open and once it closed.
        type(QStringLiteral("ab"));
        QVERIFY(users.reads(QStringLiteral("ab")));
        QCOMPARE(X11KeyboardFocus::inputFocus(), users.window);
        QVERIFY(f.collapse());
        type(QStringLiteral("c"));
        QVERIFY(users.reads(QStringLiteral("abc")));
        QCOMPARE(X11KeyboardFocus::inputFocus(), users.window);
    }

    void theNoteEditorBorrowsTheKeyboardAndHandsItBack_data()
    {
        QTest::addColumn<bool>("byShortcut");
        QTest::newRow("clicked into") << false;
        QTest::newRow("quick-note shortcut") << true;
    }
    void theNoteEditorBorrowsTheKeyboardAndHandsItBack()
    {
        QFETCH(bool, byShortcut);
        UsersWindowClient users;
        QVERIFY(users.start());
        FocusPanel f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.panel()));
        if (byShortcut) {
            f.model.quickNoteHotkeyFired();
            f.scheduler.advance(1);
            QVERIFY(f.noteEditor());
        } else {
            QVERIFY(f.expand());
            QVERIFY(f.openFacet(IslandFacet::note));
            QVERIFY(f.noteEditor());
            f.clickAt(f.centreOf(f.noteEditor()));
        }
        // The keyboard is the island's while the note is typed.
        QTRY_COMPARE(X11KeyboardFocus::inputFocus(), f.panelWindow());
        QTRY_VERIFY(f.noteEditor()->hasFocus());
        type(QStringLiteral("note"));
        QTRY_COMPARE(f.noteEditor()->toPlainText(), QStringLiteral("note"));

        // Closed, it hands the keyboard back to the window that had it.
        if (byShortcut) {
            // The shortcut's island stays open until the pointer has been in and out.
            QVERIFY(f.pointerReaches({440, 12}, [&] { return f.view().hover().isInIsland(); }));
        }
        QVERIFY(f.collapse());
        QTRY_COMPARE(X11KeyboardFocus::inputFocus(), users.window);
        type(QStringLiteral("back"));
        QVERIFY(users.reads(QStringLiteral("back")));
    }

    void aFocusTakenElsewhereMeanwhileIsLeftThere()
    {
        UsersWindowClient users;
        QVERIFY(users.start());
        FocusPanel f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.panel()));
        QVERIFY(f.expand());
        QVERIFY(f.openFacet(IslandFacet::note));
        f.clickAt(f.centreOf(f.noteEditor()));
        QTRY_COMPARE(X11KeyboardFocus::inputFocus(), f.panelWindow());

        // While the note is open, the user turns to a third window.
        QLineEdit third;
        third.setWindowTitle(QStringLiteral("third"));
        third.setGeometry(QRect(QPoint(1200, 700) / f.ratio(), QSize(300, 60)));
        third.show();
        QVERIFY(QTest::qWaitForWindowExposed(&third));
        xdotool({"windowactivate", "--sync", QString::number(third.winId())});
        QTRY_COMPARE(X11KeyboardFocus::inputFocus(), third.winId());
        QVERIFY(f.collapse());
        type(QStringLiteral("here"));
        QTRY_COMPARE(third.text(), QStringLiteral("here"));
        QCOMPARE(X11KeyboardFocus::inputFocus(), third.winId());
        QVERIFY(users.reads(QString()));
    }

    void tabStillReachesTheCardsControlsWhileTheIslandHoldsTheKeyboard()
    {
        UsersWindowClient users;
        QVERIFY(users.start());
        FocusPanel f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.panel()));
        QVERIFY(f.expand());
        f.panel().takeKeyboardFocus();
        QTRY_VERIFY(f.panel().isActiveWindow());
        QStringList reached;
        for (int press = 0; press < 4; ++press) {
            xdotool({"key", "Tab"});
            QTest::qWait(100);
            QWidget* focused = QApplication::focusWidget();
            reached << (focused ? focused->accessibleName() : QStringLiteral("nothing"));
        }
        QCOMPARE(reached, (QStringList{"Previous", "Play", "Next", "Position"}));
        QVERIFY(f.hero().scrubber()->showsFocusRing());
        QVERIFY(f.collapse());
        QTRY_COMPARE(X11KeyboardFocus::inputFocus(), users.window);
    }

    void aClickOnATabEndsTheSlidersKeyboardFocus()
    {
        FocusPanel f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.panel()));
        QVERIFY(f.expand());
        f.panel().takeKeyboardFocus();
        QTRY_VERIFY(f.panel().isActiveWindow());
        NowPlayingScrubber* scrubber = f.hero().scrubber();
        for (int press = 0; press < 4; ++press)
            xdotool({"key", "Tab"});
        QTRY_VERIFY(scrubber->showsFocusRing());
        const int position = scrubber->sliderPosition();
        const int scriptsBefore = int(f.fakes.playerRunner.scripts().size());

        // A click on the Note tab: the slider lets go of the keyboard and its ring.
        ConfigRow& row = f.expanded().configRow();
        f.clickAt(row.mapTo(&f.panel(), QRectF(row.tabRect(IslandFacet::note)).center()));
        QTRY_VERIFY(!scrubber->hasFocus());
        QVERIFY(!scrubber->showsFocusRing());
        xdotool({"key", "Left"});
        // Into the note, and Left there moves the text cursor, never the track.
        QVERIFY(f.openFacet(IslandFacet::note));
        f.clickAt(f.centreOf(f.noteEditor()));
        QTRY_VERIFY(f.noteEditor() && f.noteEditor()->hasFocus());
        type(QStringLiteral("ab"));
        xdotool({"key", "Left"});
        QTRY_COMPARE(f.noteEditor()->textCursor().position(), 1);
        f.scheduler.advance(1);
        QCOMPARE(scrubber->sliderPosition(), position);
        QVERIFY(!scrubber->isSliderDown());
        for (const QString& script : f.fakes.playerRunner.scripts().mid(scriptsBefore))
            QVERIFY2(!script.contains(QStringLiteral("set player position")), qPrintable(script));
    }

    void aHoldWhoseReleaseWentElsewhereEndsCollapsed_data()
    {
        QTest::addColumn<bool>("releasedInTheMenu");
        // Let go while the menu had the pointer, or after it closed, away from the island where
        // no window of the panel hears it.
        QTest::newRow("released in the menu") << true;
        QTest::newRow("released away after the menu") << false;
    }
    void aHoldWhoseReleaseWentElsewhereEndsCollapsed()
    {
        QFETCH(bool, releasedInTheMenu);
        FocusPanel f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.panel()));
        QVERIFY(f.expand());
        // Held on the card's background, a right click opens the island's menu, which takes the
        // pointer and with it the left button's release.
        f.pointerTo(f.hero().mapTo(&f.panel(), QPointF(f.hero().width() - 12, 12)));
        xdotool({"mousedown", "1"});
        const auto letGo = qScopeGuard([] { QProcess::execute("xdotool", {"mouseup", "1"}); });
        QTRY_VERIFY(f.view().hover().isHeld());
        xdotool({"click", "3"});
        QTRY_VERIFY(shownMenu());
        if (releasedInTheMenu)
            xdotool({"mouseup", "1"});
        xdotool({"key", "Escape"});
        QTRY_VERIFY(!shownMenu());
        xdotool({"mousemove", "5", QString::number(qRound(900 * f.ratio()))});
        if (!releasedInTheMenu)
            xdotool({"mouseup", "1"});
        QTRY_VERIFY(!f.view().hover().isInIsland());
        f.scheduler.advance(SettingsDefaults::autoCollapse + 0.1);
        f.scheduler.advance(SettingsDefaults::autoCollapse + 0.1);
        QVERIFY(!f.view().hover().isHeld());
        QCOMPARE(f.model.state(), IslandState::idle);
    }
};

int main(int argc, char* argv[])
{
    if (isUsersWindow(argc, argv))
        return runUsersWindow(argc, argv);
    const char* screen = qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? "3840x2160x24" : "1920x1080x24";
    return runOnPrivateXSession<TestIslandFocusX11>(argc, argv,
                                                    {.screen = screen, .windowManager = true, .compositor = true});
}
#include "tst_islandfocus_x11.moc"
