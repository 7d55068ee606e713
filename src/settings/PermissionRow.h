#pragma once

#include "model/Permissions.h"
#include "paint/SymbolName.h"

#include "controls/FocusRing.h"

#include <QAbstractButton>
#include <QColor>
#include <QString>
#include <QWidget>

class PlainButton;
class SettingsPermissions;
class SettingsTheme;
class TextBlock;

/// How a permission state is shown: the badge's label and its tint.
struct PermissionBadge {
    QString label;
    QColor tint;
};
PermissionBadge permissionBadge(PermissionState state, const SettingsTheme& theme);

/// A permission's card content: a tile with its symbol, the title and explanation, the badge of
/// its state; below a line, "Request Access" (unless granted), "Open System Settings…" and
/// "Re-check". It follows the permission states as they are read.
class PermissionRow : public QWidget {
    Q_OBJECT
public:
    enum class Permission { accessibility, automation };

    PermissionRow(SettingsTheme& theme, SettingsPermissions& permissions, Permission permission,
                  QWidget* parent = nullptr);

    PermissionState state() const;
    QString badgeText() const;
    PlainButton& requestButton() const { return *m_request; }
    PlainButton& openSettingsButton() const { return *m_openSettings; }
    PlainButton& recheckButton() const { return *m_recheck; }

private:
    void follow();

    SettingsTheme& m_theme;
    SettingsPermissions& m_permissions;
    Permission m_permission;
    QWidget* m_tile;
    TextBlock* m_badge;
    PlainButton* m_request;
    PlainButton* m_openSettings;
    PlainButton* m_recheck;
};

/// The row that opens the reset confirmation: "Reset All Settings…" in red over its explanation,
/// and a chevron. The whole row is the button.
class ResetRow : public QAbstractButton {
    Q_OBJECT
public:
    explicit ResetRow(SettingsTheme& theme, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    SettingsTheme& m_theme;
    FocusRing m_focusRing;
};
