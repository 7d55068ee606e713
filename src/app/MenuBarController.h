#pragma once

#include "platform/StatusItemHost.h"

#include <QIcon>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class ColorSchemeSource;

/// The tray item with its small menu: the product name, "Settings…" and "Quit Nimbrel".
/// Main thread only.
class MenuBarController : public QObject {
    Q_OBJECT
public:
    /// `requestQuit` asks the application to quit through its normal path (which cleans up).
    /// `panelLook` tells whether the desktop is dark, and so its panel; without it the panel is
    /// taken as light.
    MenuBarController(StatusItemHost& host, std::function<void()> requestQuit, ColorSchemeSource* panelLook = nullptr,
                      QObject* parent = nullptr);
    ~MenuBarController() override;

    /// Opens the settings window; nothing happens while it is unset.
    std::function<void()> onOpenSettings;

    /// Installs the item when asked to show and there is none; removes it when asked to hide and
    /// there is one. Each showing builds a new item and menu.
    virtual void setVisible(bool visible);
    void installStatusItem();
    void openSettings();
    void quit();

    bool hasStatusItem() const { return m_statusItem != nullptr; }

    /// The item's monochrome picture: a rounded screen with its top third filled, 70/3 × 14
    /// points, centred in square pixmaps because trays pick a square size. Drawn dark for a light
    /// panel and light for a dark one, since many trays show it as it is.
    static QIcon icon(bool darkPanel);
    /// The colour the picture is drawn in on a light or a dark panel.
    static QColor glyphColor(bool darkPanel);

private:
    QList<StatusMenuEntry> menu();
    bool panelIsDark() const;
    void followPanelLook();

    StatusItemHost& m_host;
    std::function<void()> m_requestQuit;
    QPointer<ColorSchemeSource> m_panelLook;
    std::unique_ptr<StatusItem> m_statusItem;
};
