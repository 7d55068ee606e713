#pragma once

#include "model/ViewEnvironment.h"

#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>

class QScreen;
class WindowManagerHints;

/// Owns the settings window: built on the first `show`, kept when closed, brought forward on
/// every `show`. The window is placed again at every `show` and whenever its screen's available
/// area changes, so it is never larger than that area nor out of it. Main thread only.
class SettingsWindowController : public QObject {
    Q_OBJECT
public:
    /// The window's content size where the screen has room for it.
    static constexpr QSize contentSize{760, 620};

    explicit SettingsWindowController(ViewEnvironment views, QObject* parent = nullptr);
    ~SettingsWindowController() override;

    /// Builds the settings pages for the window over the environment; an empty page until set
    /// otherwise.
    using ViewFactory = std::function<QWidget*(const ViewEnvironment&)>;
    ViewFactory makeSettingsView;
    /// Tells the window manager what the fixed-size window offers; none leaves Qt's own hints.
    WindowManagerHints* windowManagerHints = nullptr;

    virtual void show();

    QWidget* window() const { return m_window; }

    /// Where the window's content goes on a screen whose available area is `available`, with a
    /// window-manager frame of `frame` around it: the whole frame inside the area and centred in
    /// it, the content as large as `contentSize` where that fits and smaller where it does not,
    /// and its title bar out from under `keepClear` (the island) where the frame would reach it.
    static QRect fittedContent(const QRect& available, const QMargins& frame, const QRect& keepClear = {});
    /// Where the island sits on a screen of `geometry`, collapsed: hanging from the top edge,
    /// centred. The window's title bar keeps out from under it.
    static QRect islandArea(const QRect& geometry);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Placement { centred, keptWhereItFits };
    void buildWindow();
    void followScreens();
    void followScreen(QScreen* screen);
    void placeWindow(const QMargins& frame, Placement placement);
    /// Placed again after a change of the screens while the window shows; a hidden one is placed
    /// when it shows.
    void screensChanged();
    QScreen* windowScreen() const;
    QMargins currentFrame();

    ViewEnvironment m_views;
    QPointer<QWidget> m_window;
    /// The frame the window was placed for; the window manager's own is known once it shows.
    QMargins m_placedFor;
    /// The window manager's frame around the window, as last seen while it showed.
    QMargins m_frame;
    bool m_framed = false;
};
