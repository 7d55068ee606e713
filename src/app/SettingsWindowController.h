#pragma once

#include "model/ViewEnvironment.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class WindowManagerHints;

/// Owns the settings window: built on the first `show`, kept when closed, brought forward on
/// every `show`. Main thread only.
class SettingsWindowController : public QObject {
    Q_OBJECT
public:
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

private:
    void buildWindow();

    ViewEnvironment m_views;
    QPointer<QWidget> m_window;
};
