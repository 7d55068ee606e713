#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class ClipboardController;
class SettingsModel;
class ShelfController;

/// Owns the settings window: built on the first `show`, kept when closed, brought forward on
/// every `show`. Main thread only.
class SettingsWindowController : public QObject {
    Q_OBJECT
public:
    /// The tray and the clipboard history may be absent while the island model does not own them.
    SettingsWindowController(SettingsModel& settings, ShelfController* shelf, ClipboardController* clipboard,
                             QObject* parent = nullptr);
    ~SettingsWindowController() override;

    /// Builds the settings pages for the window.
    using ViewFactory = std::function<QWidget*(SettingsModel&, ShelfController*, ClipboardController*)>;
    ViewFactory makeSettingsView;

    virtual void show();

    QWidget* window() const { return m_window; }

private:
    void buildWindow();

    SettingsModel& m_settings;
    QPointer<ShelfController> m_shelf;
    QPointer<ClipboardController> m_clipboard;
    QPointer<QWidget> m_window;
};
