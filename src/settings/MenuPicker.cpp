/*
 * Implements a hand-drawn combo box: a rounded field holding the current label and up/down
 * chevrons, with its pop-up list drawn by one shared Fusion style in the theme's colours. Options
 * are stored as item data under their labels. `showValue` and `setOptions` select an option by
 * stored value through the alias table and block signals while they do, so only a user's choice
 * emits `activated`. `sizeHint` measures the widest label, so the button keeps one width whatever
 * is chosen. A theme change re-runs `applyTheme`, and the focus handlers drive the ring drawn by
 * `paintEvent`.
 */
#include "settings/MenuPicker.h"

#include "paint/Colors.h"
#include "paint/Fonts.h"
#include "paint/RoundedShapes.h"
#include "paint/TextDrawing.h"
#include "paint/TextMetrics.h"
#include "settings/SettingsMetrics.h"
#include "settings/SettingsTheme.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyleFactory>
#include <QWheelEvent>

#include <cmath>

namespace {

// The space left of the label and the width kept for the chevrons are shared by `sizeHint` and
// `paintEvent`, so the text never runs under the arrows.
constexpr double textInset = 9;
constexpr double arrowsWidth = 18;

QFont pickerFont(const QWidget* widget)
{
    return Fonts::ui(SettingsMetrics::pickerTextSize, Fonts::Weight::regular, widget);
}

QStyle* menuStyle()
{
    // One look on every desktop: the list is drawn by Fusion in the window's own colours.
    static QStyle* style = QStyleFactory::create(QStringLiteral("Fusion"));
    return style;
}

/// The up and down chevrons of a pop-up button, centred on `centre`.
void drawArrows(QPainter& painter, QPointF centre, const QColor& color)
{
    QPen pen(color, 1.4);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Each chevron is 6.4 wide, and its ends sit 1.6 from the centre: the upper one peaks 4.2
    // above the centre and the lower one dips 4.2 below it.
    const double w = 3.2, h = 2.6, gap = 1.6;
    painter.drawPolyline(QPolygonF{{centre.x() - w, centre.y() - gap}, {centre.x(), centre.y() - gap - h},
                                   {centre.x() + w, centre.y() - gap}});
    painter.drawPolyline(QPolygonF{{centre.x() - w, centre.y() + gap}, {centre.x(), centre.y() + gap + h},
                                   {centre.x() + w, centre.y() + gap}});
}

} // namespace

MenuPicker::MenuPicker(SettingsTheme& theme, QWidget* parent) : QComboBox(parent), m_theme(theme)
{
    if (QStyle* style = menuStyle()) {
        setStyle(style);
        // The list view is a separate widget and needs the style set on it as well.
        view()->setStyle(style);
    }
    setFocusPolicy(Qt::StrongFocus);
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFont(pickerFont(this));
    // Labels in the open list are never elided.
    view()->setTextElideMode(Qt::ElideNone);
    applyTheme();
    connect(&m_theme, &SettingsTheme::changed, this, &MenuPicker::applyTheme);
}

void MenuPicker::setOptions(const Options& options)
{
    // Signals are blocked so that clearing and refilling emit no index change a listener could
    // take for a choice.
    const QSignalBlocker blocker(this);
    clear();
    for (const auto& [value, label] : options)
        addItem(label, value);
    // The remembered value is selected again, so the choice survives when its value is still
    // offered. Otherwise `findData` gives -1 and the button shows empty.
    showValue(m_shownValue);
    updateGeometry();
}

void MenuPicker::showValue(const QString& value)
{
    const QSignalBlocker blocker(this);
    m_shownValue = value;
    // An alias is translated to its offered value before the lookup. With aliases {legacy ->
    // main}, `showValue("legacy")` selects the Main option, while `m_shownValue` stays "legacy".
    setCurrentIndex(findData(m_aliases.value(value, value)));
    update();
}

void MenuPicker::setAliases(const QHash<QString, QString>& aliases)
{
    m_aliases = aliases;
    // Showing the remembered value again lets a new alias table take effect at once.
    showValue(m_shownValue);
}

QString MenuPicker::valueAt(int index) const { return itemData(index).toString(); }

QString MenuPicker::valueChosen(int index, const QString& stored) const
{
    const QString offered = valueAt(index);
    // With aliases {x -> main}, choosing main over a stored "x" returns "x" unchanged; over a
    // stored "y" it returns "main".
    return m_aliases.value(stored) == offered ? stored : offered;
}

QSize MenuPicker::sizeHint() const
{
    const TextMetrics metrics(pickerFont(this), this);
    double widest = 0;
    for (int i = 0; i < count(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(itemText(i)));
    // The width is the inset, the widest label, an 8-pixel gap and the arrow area: a widest label
    // of 100 gives ceil(9 + 100 + 8 + 18) = 135.
    return {static_cast<int>(std::ceil(textInset + widest + 8 + arrowsWidth)),
            static_cast<int>(SettingsMetrics::pickerHeight)};
}

// The minimum equals the preferred size, so layouts never squeeze the label.
QSize MenuPicker::minimumSizeHint() const { return sizeHint(); }

void MenuPicker::applyTheme()
{
    const QHPalette& colors = m_theme.palette();
    QPalette palette = this->palette();
    // The list uses a fixed dark grey in dark mode and white in light mode, and that one colour
    // fills every background role.
    const QColor menu = m_theme.isDark() ? colorFromHex(QStringLiteral("#323234")) : QColor(Qt::white);
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button, QPalette::AlternateBase})
        palette.setColor(role, menu);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, colors.text);
    palette.setColor(QPalette::Highlight, m_theme.accent());
    palette.setColor(QPalette::HighlightedText, Qt::white);
    setPalette(palette);
    // The open list is a separate widget and needs the palette set on it too.
    view()->setPalette(palette);
    update();
}

void MenuPicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QHPalette& colors = m_theme.palette();
    // The half-pixel inset puts the 1-pixel stroke on whole pixels inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = continuousRoundedRect(box, SettingsMetrics::pickerRadius);
    const bool dark = m_theme.isDark();
    painter.fillPath(shape, dark ? white(0.1) : QColor(Qt::white));
    painter.strokePath(shape, QPen(dark ? white(0.12) : black(0.14), 1));
    // While the list is open the field gets an extra tint, so the button reads as pressed.
    if (view()->isVisible())
        painter.fillPath(shape, dark ? white(0.06) : black(0.05));

    // The label runs from the inset to the start of the arrow area and is elided past it.
    const QRectF textRect(textInset, 0, width() - textInset - arrowsWidth, height());
    drawTextLine(painter, textRect, currentText(), pickerFont(this), colors.text, Qt::ElideRight);
    // The chevrons are centred in the arrow area, 2 pixels in from the right edge: on a picker 135
    // wide they sit at x = 124.
    drawArrows(painter, QPointF(width() - arrowsWidth / 2 - 2, height() / 2.0), colors.sub);

    if (m_focusRing.isShown(*this))
        FocusRing::paint(painter, shape, m_theme.accent());
}

void MenuPicker::wheelEvent(QWheelEvent* event)
{
    // Scrolling the page over the menu must not move the island to another display.
    event->ignore();
}

void MenuPicker::focusInEvent(QFocusEvent* event)
{
    m_focusRing.focusIn(*event);
    QComboBox::focusInEvent(event);
}

void MenuPicker::focusOutEvent(QFocusEvent* event)
{
    m_focusRing.focusOut();
    QComboBox::focusOutEvent(event);
}
