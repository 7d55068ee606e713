#pragma once

#include "model/ViewEnvironment.h"

#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>

class WindowManagerHints;

/// Owns the settings window: built on the first `show`, kept when closed, brought forward on
/// every `show`. Main thread only.
class SettingsWindowController : public QObject {
    Q_OBJECT
public:
    /// The window's content size where the screen has room for it.
    static constexpr QSize contentSize{760, 620};
    /// Below this the pages are no longer usable; a screen smaller still gets the title bar in
    /// reach, at the top left of its available area.
    static constexpr QSize minimumContentSize{480, 300};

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
    /// it; the content as large as `contentSize` where that fits, smaller where it does not.
    static QRect fittedContent(const QRect& available, const QMargins& frame);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    void placeWindow(const QMargins& frame);

    ViewEnvironment m_views;
    QPointer<QWidget> m_window;
    /// The frame the window was placed for; the window manager's own is known once it shows.
    QMargins m_placedFor;
    bool m_framed = false;
};
