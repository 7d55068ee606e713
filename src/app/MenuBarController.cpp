/*
 * Builds the tray item and keeps it in step with the desktop. The item's picture is drawn in code
 * at six square sizes, in a colour chosen for a light or a dark panel. Its menu calls back into
 * the controller through callbacks that do nothing once the controller is gone. `setVisible` asks
 * the host for an item only when none exists, and drops the item on hide. A colour-scheme change
 * redraws the picture only while an item exists.
 */
#include "app/MenuBarController.h"

#include "platform/ColorSchemeSource.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>

namespace {

// The glyph's width in points, about 23.3; each pixmap scales it to fill the square's width. For
// example, side 22 gives scale 0.943 and a body 22 wide and 13.2 high, starting 4.4 down.
constexpr double glyphWidth = 70.0 / 3.0;
constexpr double glyphHeight = 14.0;

QPixmap drawGlyph(int side, const QColor& glyphColor)
{
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);

    const double scale = side / glyphWidth;
    const QRectF body((side - glyphWidth * scale) / 2, (side - glyphHeight * scale) / 2, glyphWidth * scale,
                      glyphHeight * scale);
    // The pen is never thinner than one pixel; at side 16 it is 1.5 × 0.686 ≈ 1.03.
    const double stroke = std::max(1.0, 1.5 * scale);
    // Inset by half the pen width, so the stroke stays inside the body rectangle instead of being
    // clipped at the pixmap edges.
    const QRectF outline = body.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    const double radius = 3.0 * scale;

    painter.setPen(QPen(glyphColor, stroke));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(outline, radius, radius);

    // The top third, inset from the frame: the island at the top of a screen.
    const double inset = stroke * 1.5;
    // Inset at the left, top and right only; the band's height comes from the outline, a third of
    // it, not from this rectangle.
    const QRectF inner = outline.adjusted(inset, inset, -inset, 0);
    QPainterPath band;
    band.addRoundedRect(QRectF(inner.left(), inner.top(), inner.width(), outline.height() / 3.0), radius / 2,
                        radius / 2);
    painter.fillPath(band, glyphColor);
    return pixmap;
}

} // namespace

MenuBarController::MenuBarController(StatusItemHost& host, std::function<void()> requestQuit,
                                     ColorSchemeSource* panelLook, QObject* parent)
    : QObject(parent), m_host(host), m_requestQuit(std::move(requestQuit)), m_panelLook(panelLook)
{
    // Without a source nothing is connected, and the picture stays the one drawn for a light
    // panel.
    if (panelLook)
        connect(panelLook, &ColorSchemeSource::changed, this, &MenuBarController::followPanelLook);
}

MenuBarController::~MenuBarController() = default;

void MenuBarController::setVisible(bool visible)
{
    // Hiding destroys the item; showing again builds a new item and menu through the host.
    if (visible)
        installStatusItem();
    else
        m_statusItem.reset();
}

void MenuBarController::installStatusItem()
{
    // A second show while the item exists keeps it rather than asking the host for another.
    if (m_statusItem)
        return;
    m_statusItem = m_host.create(icon(panelIsDark()), QStringLiteral("Nimbrel"), menu());
}

// `m_panelLook` is a QPointer, so a source that has been destroyed also counts as light.
bool MenuBarController::panelIsDark() const { return m_panelLook && m_panelLook->prefersDark(); }

void MenuBarController::followPanelLook()
{
    // A scheme change while hidden is dropped; the next install reads the current scheme instead.
    if (m_statusItem)
        m_statusItem->setIcon(icon(panelIsDark()));
}

void MenuBarController::openSettings()
{
    if (onOpenSettings)
        onOpenSettings();
}

void MenuBarController::quit()
{
    if (m_requestQuit)
        m_requestQuit();
}

QList<StatusMenuEntry> MenuBarController::menu()
{
    // The item keeps these callbacks; the QPointer makes each of them do nothing once the
    // controller is destroyed.
    QPointer<MenuBarController> self(this);
    auto whileAlive = [self](void (MenuBarController::*action)()) {
        return [self, action] {
            if (self)
                (self->*action)();
        };
    };
    // The first entry carries no callback, so choosing it does nothing; it only shows the name.
    return {
        {StatusMenuEntry::Kind::action, QStringLiteral("Nimbrel"), {}, false, {}},
        StatusMenuEntry::separator(),
        {StatusMenuEntry::Kind::action, QStringLiteral("Settings…"), QKeySequence(Qt::CTRL | Qt::Key_Comma), true,
         whileAlive(&MenuBarController::openSettings)},
        StatusMenuEntry::separator(),
        {StatusMenuEntry::Kind::action, QStringLiteral("Quit Nimbrel"), QKeySequence(Qt::CTRL | Qt::Key_Q), true,
         whileAlive(&MenuBarController::quit)},
    };
}

QColor MenuBarController::glyphColor(bool darkPanel)
{
    // The settings window's text colours: near black on light, near white on dark.
    return darkPanel ? QColor(0xF5, 0xF5, 0xF7) : QColor(0x1D, 0x1D, 0x1F);
}

QIcon MenuBarController::icon(bool darkPanel)
{
    QIcon icon;
    // Six square sizes, so the tray can take the one nearest its own.
    for (int side : {16, 22, 24, 32, 44, 64})
        icon.addPixmap(drawGlyph(side, glyphColor(darkPanel)));
    // Lets trays that tint monochrome icons recolour it for light and dark panels.
    icon.setIsMask(true);
    return icon;
}
