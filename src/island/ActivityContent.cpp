/*
 * Turns one live activity into a banner widget. `presentationFor` maps the activity to what the
 * banner shows, and `layout` places those parts in the widget's size. The paint methods then draw
 * them, driven by two animated values. `m_entered` carries the entrance from 0 to 1 and starts on
 * the first show. `m_presence` scales the whole banner's opacity for a fade-in or dismissal. The
 * layout is recomputed on every paint from the current size, so a resize needs no stored geometry.
 */
#include "island/ActivityContent.h"

#include "island/IslandGeometry.h"
#include "island/LayoutGeometry.h"
#include "paint/ApplicationIcon.h"
#include "paint/BlurPainting.h"
#include "paint/Colors.h"
#include "paint/Fonts.h"
#include "paint/Insets.h"
#include "paint/ScopedOpacity.h"
#include "paint/ScopedPainterState.h"
#include "paint/SymbolRegistry.h"
#include "paint/TextDrawing.h"
#include "paint/TextMetrics.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPainter>

#include <algorithm>

namespace {

using namespace IslandGeometry::Activity;

// Each font is built for the device it measures or paints on. `layout` and the paint methods both
// pass the widget, so the text rectangles match the drawn text's metrics.
QFont titleFont(const QPaintDevice* device) { return Fonts::ui(14, Fonts::Weight::semibold, device); }
QFont subtitleFont(const QPaintDevice* device) { return Fonts::ui(11, Fonts::Weight::regular, device); }
QFont launchTitleFont(const QPaintDevice* device) { return Fonts::ui(18, Fonts::Weight::bold, device); }
QFont launchSubtitleFont(const QPaintDevice* device) { return Fonts::ui(11.5, Fonts::Weight::regular, device); }

// Progress above 1 from spring overshoot extrapolates past `to`: lerp(0.5, 1, 1.1) gives 1.05.
double lerp(double from, double to, double progress) { return from + (to - from) * progress; }

QColor green() { return colorFromHex(QStringLiteral("#30D158")); }

// `generic` breaks out of the switch and shares the radio-waves symbol with any kind the switch
// does not list.
SymbolName deviceSymbol(DeviceKind kind)
{
    switch (kind) {
    case DeviceKind::airpods:
        return "airpodspro"_symbol;
    case DeviceKind::keyboard:
        return "keyboard.fill"_symbol;
    case DeviceKind::mouse:
        return "magicmouse.fill"_symbol;
    case DeviceKind::generic:
        break;
    }
    return "dot.radiowaves.left.and.right"_symbol;
}

/// The application's icon as the desktop knows it, else the one drawn for it.
QIcon applicationIcon()
{
    const QIcon icon = QGuiApplication::windowIcon();
    return icon.isNull() ? ApplicationIcon::icon() : icon;
}

} // namespace

// Fields a case leaves alone keep the struct's defaults. Lock and unlock get no trailing symbol,
// and the device banner gets no backing, so `layout` gives it the narrower unbacked frame.
// Charging at 80 reads "80% • Plugged in".
ActivityContent::Presentation ActivityContent::presentationFor(const LiveActivity& activity, const QString& machineName)
{
    Presentation p;
    switch (activity.type()) {
    case LiveActivity::Case::device: {
        const auto* device = activity.as<LiveActivity::Device>();
        p.leadingSymbol = deviceSymbol(device->kind);
        p.leadingSize = 22;
        p.leadingColor = Qt::white;
        p.entrance = Entrance::flip;
        p.title = device->name;
        p.subtitle = QStringLiteral("Connected");
        // A fixed three-quarter battery: the device's own charge is not known.
        p.trailingSymbol = "battery.75"_symbol;
        p.trailingSize = 15;
        p.trailingColor = colorFromHex(QStringLiteral("#34C759"));
        break;
    }
    case LiveActivity::Case::charging:
        p.leadingSymbol = "bolt.fill"_symbol;
        p.leadingSize = 18;
        p.leadingColor = green();
        p.backing = QColor::fromRgbF(green().redF(), green().greenF(), green().blueF(), 0.22f);
        p.entrance = Entrance::grow;
        p.title = QStringLiteral("Charging");
        p.subtitle = QString::number(activity.as<LiveActivity::Charging>()->percent) + QStringLiteral("% • Plugged in");
        p.trailingSymbol = "battery.100.bolt"_symbol;
        p.trailingSize = 17;
        p.trailingColor = green();
        break;
    case LiveActivity::Case::lock:
        p.leadingSymbol = "lock.fill"_symbol;
        p.leadingSize = 18;
        p.leadingColor = Qt::white;
        p.backing = white(0.14);
        p.entrance = Entrance::growAndTurn;
        p.title = QStringLiteral("Locked");
        p.subtitle = machineName;
        break;
    case LiveActivity::Case::unlock:
        p.leadingSymbol = "lock.open.fill"_symbol;
        p.leadingSize = 18;
        p.leadingColor = green();
        p.backing = QColor::fromRgbF(green().redF(), green().greenF(), green().blueF(), 0.22f);
        p.entrance = Entrance::growAndTurn;
        p.title = QStringLiteral("Unlocked");
        p.subtitle = QStringLiteral("Welcome back");
        break;
    case LiveActivity::Case::launch:
        p.launch = true;
        p.title = QStringLiteral("Nimbrel");
        p.subtitle = QStringLiteral("Your notch, alive");
        break;
    }
    return p;
}

// Every part is centred vertically on the padded room's middle. Title and subtitle are stacked and
// centred as one block: with heights 17 and 13 and a spacing of 2, the block is 32 high and starts
// 16 above the middle. Text widths are clamped at 0, so a banner too narrow for its text gets
// empty rectangles rather than negative ones.
ActivityContent::Layout ActivityContent::layout(const Presentation& presentation, const QSizeF& size,
                                                const QPaintDevice* device)
{
    Layout l;
    const QRectF whole(QPointF(), size);
    if (presentation.launch) {
        const QRectF room = launchPadding.inset(whole);
        const double middle = room.center().y();
        l.leading = QRectF(room.left(), middle - iconSide / 2, iconSide, iconSide);
        const double titleHeight = TextMetrics(launchTitleFont(device), device).height();
        const double subtitleHeight = TextMetrics(launchSubtitleFont(device), device).height();
        const double stackTop = middle - (titleHeight + launchTextSpacing + subtitleHeight) / 2;
        const double textLeft = l.leading.right() + rowSpacing;
        const double textWidth = std::max(0.0, room.right() - rowSpacing - textLeft);
        l.title = QRectF(textLeft, stackTop, textWidth, titleHeight);
        l.subtitle = QRectF(textLeft, l.title.bottom() + launchTextSpacing, textWidth, subtitleHeight);
        return l;
    }
    const QRectF room = standardPadding.inset(whole);
    const double middle = room.center().y();
    // A backed symbol gets a square frame, so `paintLeading` draws its backing as a circle. An
    // unbacked one gets a fixed width and the height of its symbol's box.
    if (presentation.backing) {
        l.leading = QRectF(room.left(), middle - backedSide / 2, backedSide, backedSide);
    } else {
        const double height = SymbolRegistry::boxSide(presentation.leadingSize);
        l.leading = QRectF(room.left(), middle - height / 2, deviceFrameWidth, height);
    }
    // With no trailing symbol, the text stops one row spacing short of the room's right edge.
    double textRight = room.right() - rowSpacing;
    if (!presentation.trailingSymbol.isEmpty()) {
        const double side = SymbolRegistry::boxSide(presentation.trailingSize);
        l.trailing = QRectF(room.right() - side, middle - side / 2, side, side);
        // The spacer between the texts and the trailing symbol has the row's spacing on both sides.
        textRight = l.trailing.left() - 2 * rowSpacing;
    }
    const double titleHeight = TextMetrics(titleFont(device), device).height();
    const double subtitleHeight = TextMetrics(subtitleFont(device), device).height();
    const double stackTop = middle - (titleHeight + standardTextSpacing + subtitleHeight) / 2;
    const double textLeft = l.leading.right() + rowSpacing;
    const double textWidth = std::max(0.0, textRight - textLeft);
    l.title = QRectF(textLeft, stackTop, textWidth, titleHeight);
    l.subtitle = QRectF(textLeft, l.title.bottom() + standardTextSpacing, textWidth, subtitleHeight);
    return l;
}

// The entrance starts at 0, so the first paint shows its opening state. Presence starts at 1, so a
// banner is fully opaque unless `fadeIn` resets it. Each presence frame runs `afterFrame`.
ActivityContent::ActivityContent(Scheduler& scheduler, const LiveActivity& activity, const QString& machineName,
                                 QWidget* parent)
    : QWidget(parent),
      m_activity(activity),
      m_presentation(presentationFor(activity, machineName)),
      m_entered(scheduler, 0.0, this),
      m_presence(scheduler, 1.0, [this] { afterFrame(); })
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

ActivityContent::~ActivityContent() = default;

// The entrance is started only on the first show. Hiding and showing again does not replay it,
// because `m_started` stays set.
void ActivityContent::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    m_entered.set(1.0, m_presentation.launch ? launchSpring : standardSpring);
}

// Jumping to 0 first makes the fade start from nothing even though presence was already 1.
void ActivityContent::fadeIn(const Animation& animation)
{
    m_presence.jump(0);
    m_presence.set(1, animation);
}

// The flag is set before the fade so that `afterFrame` deletes the banner once presence settles at
// 0. An unanimated dismissal, or one while hidden, deletes on the next event loop pass instead.
void ActivityContent::dismiss(const Animation& animation)
{
    m_dismissed = true;
    if (isAnimated(animation) && isVisible())
        m_presence.set(0, animation);
    else
        deleteLater();
}

// Repaints on each presence frame. Deletion waits until a dismissal's fade has settled; a settled
// fade-in only repaints.
void ActivityContent::afterFrame()
{
    update();
    if (m_dismissed && m_presence.isSettled())
        deleteLater();
}

void ActivityContent::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Presence wraps all painting, so the entrance's own opacities are applied under it.
    ScopedOpacity presence(painter, m_presence.value());
    const Layout l = layout(m_presentation, size(), this);
    const double progress = m_entered.value();
    if (m_presentation.launch)
        paintLaunch(painter, l, progress);
    else
        paintStandard(painter, l, progress);
}

// QTransform products apply left to right. The chain moves the frame's centre to the origin,
// scales, turns for `growAndTurn`, and moves back. A flip then adds its perspective turn about the
// centre. At progress 0.5, `grow` scales by 0.75, and `growAndTurn` also turns by −14°. A flip
// ends at 360°, facing front again.
QTransform ActivityContent::leadingMotion(Entrance entrance, const QRectF& frame, double progress)
{
    const QPointF centre = frame.center();
    const double scale = lerp(entrance == Entrance::flip ? 0.55 : 0.5, 1, progress);
    QTransform motion = QTransform::fromTranslate(-centre.x(), -centre.y()) * QTransform::fromScale(scale, scale);
    if (entrance == Entrance::growAndTurn)
        motion = motion * QTransform().rotate(lerp(-28, 0, progress));
    motion = motion * QTransform::fromTranslate(centre.x(), centre.y());
    if (entrance == Entrance::flip)
        motion = motion * perspectiveRotateY(lerp(0, 360, progress), centre, flipDistance);
    return motion;
}

void ActivityContent::paintLeading(QPainter& painter, const QRectF& frame, double progress)
{
    ScopedPainterState state(painter);
    // Passing true combines the motion with the painter's existing transform instead of replacing
    // it.
    painter.setTransform(leadingMotion(m_presentation.entrance, frame, progress), true);
    // The backing circle is drawn under the same motion, so it grows and turns with the symbol.
    if (m_presentation.backing) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(*m_presentation.backing);
        painter.drawEllipse(frame);
    }
    SymbolRegistry::shared().paint(painter, frame, m_presentation.leadingSymbol, m_presentation.leadingSize,
                                   Fonts::Weight::regular, m_presentation.leadingColor);
}

// The leading symbol only moves; the texts and trailing symbol fade in with progress. The texts
// also slide horizontally from `textSlide` to 0.
void ActivityContent::paintStandard(QPainter& painter, const Layout& l, double progress)
{
    paintLeading(painter, l.leading, progress);
    {
        ScopedOpacity appear(painter, progress);
        ScopedPainterState state(painter);
        painter.translate(lerp(textSlide, 0, progress), 0);
        drawTextLine(painter, l.title, m_presentation.title, titleFont(this), Qt::white);
        drawTextLine(painter, l.subtitle, m_presentation.subtitle, subtitleFont(this), white(0.55));
    }
    // An empty trailing rectangle is how `layout` reports a presentation without a trailing
    // symbol.
    if (!l.trailing.isEmpty()) {
        ScopedOpacity appear(painter, progress);
        SymbolRegistry::shared().paint(painter, l.trailing, m_presentation.trailingSymbol, m_presentation.trailingSize,
                                       Fonts::Weight::regular, m_presentation.trailingColor);
    }
}

// The icon fades in while growing from 0.3 about its centre. The two text lines fade in while
// rising from `launchTextRise` below their place.
void ActivityContent::paintLaunch(QPainter& painter, const Layout& l, double progress)
{
    {
        ScopedOpacity appear(painter, progress);
        ScopedPainterState state(painter);
        const QPointF centre = l.leading.center();
        const double scale = lerp(0.3, 1, progress);
        painter.translate(centre);
        painter.scale(scale, scale);
        painter.translate(-centre);
        const QIcon icon = applicationIcon();
        // With no icon at all, only the texts are drawn.
        if (!icon.isNull()) {
            // The pixmap is requested at the frame's size and the painter's pixel ratio, then
            // scaled from its whole source into the frame.
            const QPixmap pixmap = icon.pixmap(l.leading.size().toSize(), devicePixelRatioOf(painter));
            painter.drawPixmap(l.leading, pixmap, QRectF(QPointF(), pixmap.size()));
        }
    }
    // This opacity and state last to the end of the function, covering both text lines.
    ScopedOpacity appear(painter, progress);
    ScopedPainterState state(painter);
    painter.translate(0, lerp(launchTextRise, 0, progress));
    drawTextLine(painter, l.title, m_presentation.title, launchTitleFont(this), Qt::white);
    drawTextLine(painter, l.subtitle, m_presentation.subtitle, launchSubtitleFont(this), white(0.6));
}
