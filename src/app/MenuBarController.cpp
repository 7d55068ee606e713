#include "app/MenuBarController.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>

namespace {

constexpr double glyphWidth = 70.0 / 3.0;
constexpr double glyphHeight = 14.0;
// Panels that ignore the mask flag draw the pixmap as it is; a light grey reads on dark and light
// panels alike.
const QColor glyphColor(0xBE, 0xBE, 0xBE);

QPixmap drawGlyph(int side)
{
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);

    const double scale = side / glyphWidth;
    const QRectF body((side - glyphWidth * scale) / 2, (side - glyphHeight * scale) / 2, glyphWidth * scale,
                      glyphHeight * scale);
    const double stroke = std::max(1.0, 1.5 * scale);
    const QRectF outline = body.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    const double radius = 3.0 * scale;

    painter.setPen(QPen(glyphColor, stroke));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(outline, radius, radius);

    // The top third, inset from the frame: the island at the top of a screen.
    const double inset = stroke * 1.5;
    const QRectF inner = outline.adjusted(inset, inset, -inset, 0);
    QPainterPath band;
    band.addRoundedRect(QRectF(inner.left(), inner.top(), inner.width(), outline.height() / 3.0), radius / 2,
                        radius / 2);
    painter.fillPath(band, glyphColor);
    return pixmap;
}

} // namespace

MenuBarController::MenuBarController(StatusItemHost& host, std::function<void()> requestQuit, QObject* parent)
    : QObject(parent), m_host(host), m_requestQuit(std::move(requestQuit))
{
}

MenuBarController::~MenuBarController() = default;

void MenuBarController::setVisible(bool visible)
{
    if (visible)
        installStatusItem();
    else
        m_statusItem.reset();
}

void MenuBarController::installStatusItem()
{
    if (m_statusItem)
        return;
    m_statusItem = m_host.create(icon(), QStringLiteral("Nimbrel"), menu());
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
    QPointer<MenuBarController> self(this);
    auto whileAlive = [self](void (MenuBarController::*action)()) {
        return [self, action] {
            if (self)
                (self->*action)();
        };
    };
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

QIcon MenuBarController::icon()
{
    QIcon icon;
    for (int side : {16, 22, 24, 32, 44, 64})
        icon.addPixmap(drawGlyph(side));
    // Lets trays that tint monochrome icons recolour it for light and dark panels.
    icon.setIsMask(true);
    return icon;
}
