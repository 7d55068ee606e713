#include "island/ActivityOverlay.h"

#include "app/IslandModel.h"
#include "app/ViewEnvironment.h"
#include "app/ViewHelpers.h"
#include "island/Fonts.h"
#include "island/Gradients.h"
#include "island/Insets.h"
#include "island/RoundedShapes.h"
#include "island/SymbolRegistry.h"
#include "island/TextDrawing.h"

#include <QPainter>
#include <QPainterPath>

namespace {

struct BannerLook {
    SymbolName symbol;
    double symbolSize = 18;
    QColor symbolColor = Qt::white;
    /// Transparent for the device symbols, which stand on their own.
    QColor backing = Qt::transparent;
    QString title;
    QString subtitle;
    SymbolName trailing;
    double trailingSize = 15;
    QColor trailingColor;
};

BannerLook lookOf(const LiveActivity& activity)
{
    const QColor green = colorFromHex(QStringLiteral("#30D158"));
    QColor greenBacking = green;
    greenBacking.setAlphaF(0.22f);
    if (const auto* device = activity.as<LiveActivity::Device>()) {
        const SymbolName symbols[] = {"airpodspro"_symbol, "keyboard.fill"_symbol, "magicmouse.fill"_symbol,
                                      "dot.radiowaves.left.and.right"_symbol};
        return {symbols[static_cast<int>(device->kind)], 22, Qt::white, Qt::transparent, device->name,
                QStringLiteral("Connected"), "battery.75"_symbol, 15, colorFromHex(QStringLiteral("#34C759"))};
    }
    if (const auto* charging = activity.as<LiveActivity::Charging>()) {
        return {"bolt.fill"_symbol, 18, green, greenBacking, QStringLiteral("Charging"),
                QString::number(charging->percent) + QStringLiteral("% • Plugged in"), "battery.100.bolt"_symbol, 17,
                green};
    }
    if (activity.type() == LiveActivity::Case::unlock)
        return {"lock.open.fill"_symbol, 18, green, greenBacking, QStringLiteral("Unlocked"),
                QStringLiteral("Welcome back"), {}, 0, {}};
    return {"lock.fill"_symbol, 18, Qt::white, white(0.14), QStringLiteral("Locked"), QStringLiteral("MacBook Pro"),
            {}, 0, {}};
}

} // namespace

ActivityOverlay::ActivityOverlay(const ViewEnvironment& environment, QWidget* parent)
    : QWidget(parent), m_shown(environment.model.activity())
{
    setAttribute(Qt::WA_TranslucentBackground);
    environment.model.activity.subscribeLater(this, [this](const std::optional<LiveActivity>& activity) {
        if (activity) {
            m_shown = activity;
            update();
        }
    });
}

ActivityOverlay::~ActivityOverlay() = default;

void ActivityOverlay::paintEvent(QPaintEvent*)
{
    if (!m_shown)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_shown->type() == LiveActivity::Case::launch)
        paintLaunch(painter);
    else
        paintStandard(painter, *m_shown);
}

void ActivityOverlay::paintLaunch(QPainter& painter)
{
    const QRectF row = Insets{34, 20, 12, 18}.inset(rect());
    const QRectF icon(row.left(), row.center().y() - 22, 44, 44);
    painter.fillPath(continuousRoundedRect(icon, 11),
                     topLeadingToBottomTrailingGradient(icon, {colorFromHex(QStringLiteral("#FF3D9A")),
                                                               colorFromHex(QStringLiteral("#A24BFF")),
                                                               colorFromHex(QStringLiteral("#3DC9FF"))}));
    const QRectF pill(icon.left() + 9, icon.center().y() - 5, 26, 10);
    painter.fillPath(capsule(pill), Qt::black);
    const double textLeft = icon.right() + 13;
    const double textWidth = row.right() - textLeft;
    drawTextLine(painter, QRectF(textLeft, row.center().y() - 21, textWidth, 24), QStringLiteral("Nimbrel"),
                 Fonts::ui(18, Fonts::Weight::bold, this), Qt::white);
    drawTextLine(painter, QRectF(textLeft, row.center().y() + 4, textWidth, 15), QStringLiteral("Your notch, alive"),
                 Fonts::ui(11.5, Fonts::Weight::regular, this), white(0.6));
}

void ActivityOverlay::paintStandard(QPainter& painter, const LiveActivity& activity)
{
    const BannerLook look = lookOf(activity);
    const QRectF row = Insets{34, 18, 12, 18}.inset(rect());
    const double middle = row.center().y();
    const double frameWidth = look.backing.alpha() > 0 ? 36 : 34;
    const QRectF symbolFrame(row.left(), middle - 18, frameWidth, 36);
    if (look.backing.alpha() > 0) {
        QPainterPath circle;
        circle.addEllipse(symbolFrame);
        painter.fillPath(circle, look.backing);
    }
    SymbolRegistry::shared().paint(painter, symbolFrame, look.symbol, look.symbolSize, Fonts::Weight::regular,
                                   look.symbolColor);

    double textRight = row.right();
    if (!look.trailing.isEmpty()) {
        const double side = SymbolRegistry::boxSide(look.trailingSize);
        const QRectF trailing(row.right() - side, middle - side / 2, side, side);
        SymbolRegistry::shared().paint(painter, trailing, look.trailing, look.trailingSize, Fonts::Weight::regular,
                                       look.trailingColor);
        textRight = trailing.left() - 13;
    }
    const double textLeft = symbolFrame.right() + 13;
    const double textWidth = textRight - textLeft;
    drawTextLine(painter, QRectF(textLeft, middle - 18, textWidth, 19), look.title,
                 Fonts::ui(14, Fonts::Weight::semibold, this), Qt::white);
    drawTextLine(painter, QRectF(textLeft, middle + 2, textWidth, 15), look.subtitle,
                 Fonts::ui(11, Fonts::Weight::regular, this), white(0.55));
}
