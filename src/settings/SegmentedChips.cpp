/*
 * Implements a segmented choice: a rounded track in the field colour holding one `ChipButton` per
 * option, left to right. A chip click emits `chosen` with that option's value, but nothing is
 * selected locally; selection changes only through `showValue`, which marks each chip whose value
 * matches and clears the rest. The chips and the track both repaint on theme changes.
 */
#include "settings/SegmentedChips.h"

#include "paint/Fonts.h"
#include "paint/RoundedShapes.h"
#include "paint/TextDrawing.h"
#include "paint/TextMetrics.h"
#include "settings/SettingsMetrics.h"
#include "settings/SettingsTheme.h"

#include <QHBoxLayout>
#include <QPainter>

#include <cmath>

ChipButton::ChipButton(SettingsTheme& theme, const QString& label, QWidget* parent)
    : QAbstractButton(parent), m_theme(theme), m_label(label)
{
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&m_theme, &SettingsTheme::changed, this, qOverload<>(&QWidget::update));
}

void ChipButton::setSelected(bool selected)
{
    // There is no equality check, so every call repaints, even when the state is unchanged.
    m_selected = selected;
    update();
}

QFont ChipButton::labelFont() const { return Fonts::ui(SettingsMetrics::chipTextSize, Fonts::Weight::semibold, this); }

QSize ChipButton::sizeHint() const
{
    const TextMetrics metrics(labelFont(), this);
    const Insets& padding = SettingsMetrics::chipPadding;
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(m_label) + padding.horizontal())),
            static_cast<int>(std::ceil(metrics.height() + padding.vertical()))};
}

void ChipButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // No half-pixel inset is needed because chips have no stroke. An unselected chip paints
    // nothing behind its label, so the track shows through.
    const QPainterPath shape = continuousRoundedRect(rect(), SettingsMetrics::chipRadius);
    if (m_selected)
        painter.fillPath(shape, m_theme.accent());
    drawTextLine(painter, SettingsMetrics::chipPadding.inset(rect()), m_label, labelFont(),
                 m_selected ? QColor(Qt::white) : m_theme.palette().sub, Qt::ElideNone, Qt::AlignCenter);
    if (m_focusRing.isShown(*this))
        FocusRing::paint(painter, shape, m_theme.accent());
}

void ChipButton::focusInEvent(QFocusEvent* event)
{
    m_focusRing.focusIn(*event);
    QAbstractButton::focusInEvent(event);
}

void ChipButton::focusOutEvent(QFocusEvent* event)
{
    m_focusRing.focusOut();
    QAbstractButton::focusOutEvent(event);
}

SegmentedChips::SegmentedChips(SettingsTheme& theme, const Options& options, QWidget* parent)
    : QWidget(parent), m_theme(theme), m_options(options)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    const int padding = static_cast<int>(SettingsMetrics::chipTrackPadding);
    row->setContentsMargins(padding, padding, padding, padding);
    row->setSpacing(static_cast<int>(SettingsMetrics::chipSpacing));
    // Chips are appended in option order, so `m_chips[i]` always matches `m_options[i]`;
    // `showValue` depends on that pairing.
    for (const auto& [value, label] : options) {
        auto* chip = new ChipButton(theme, label);
        // The value is taken when the click ends on the chip (a press that leaves it chooses nothing).
        connect(chip, &ChipButton::clicked, this, [this, chosenValue = value] { emit chosen(chosenValue); });
        row->addWidget(chip);
        m_chips << chip;
    }
    connect(&m_theme, &SettingsTheme::changed, this, qOverload<>(&QWidget::update));
}

void SegmentedChips::showValue(const QString& value)
{
    // The match is by value. A value not among the options leaves every chip unselected, and if
    // values repeat, each matching chip is selected.
    for (qsizetype i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setSelected(m_options[i].first == value);
}

void SegmentedChips::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The track is filled only, with no border, unlike the buttons.
    painter.fillPath(continuousRoundedRect(rect(), SettingsMetrics::chipTrackRadius), m_theme.palette().field);
}
