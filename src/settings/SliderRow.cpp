/*
 * Builds a row with a title and a right-aligned value text on one line above a StepSlider whose
 * positions are a StepRange's indices. A slider index is turned into a value through the range and
 * reported by valueChosen. showValue moves the knob under a signal blocker, so a value shown from
 * the store is never reported back as a choice.
 */
#include "settings/SliderRow.h"

#include "settings/SettingsMetrics.h"
#include "settings/StepSlider.h"
#include "settings/TextBlock.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

SliderRow::SliderRow(SettingsTheme& theme, Scheduler& scheduler, const QString& title, StepRange range,
                     Formatter format, Commit commit, QWidget* parent)
    : QWidget(parent), m_range(range), m_format(std::move(format))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(SettingsMetrics::sliderRowPadding.margins().toMargins());
    column->setSpacing(static_cast<int>(SettingsMetrics::sliderRowSpacing));

    auto* line = new QHBoxLayout;
    line->setSpacing(static_cast<int>(SettingsMetrics::rowSpacing));
    line->addWidget(new TextBlock(theme, SettingsMetrics::titleSize, Fonts::Weight::regular, TextColor::text(), title));
    line->addStretch(1);
    m_value = new TextBlock(theme, SettingsMetrics::valueTextSize, Fonts::Weight::regular, TextColor::sub());
    m_value->setMonoDigits(true);
    m_value->setAlignment(Qt::AlignRight);
    line->addWidget(m_value);
    column->addLayout(line);

    m_slider = new StepSlider(theme, scheduler);
    m_slider->setRange(0, m_range.lastIndex());
    // A page step is a tenth of the positions, at least one: for indices 0…25 it is 2, for 0…5 it
    // is 1.
    m_slider->setPageStep(std::max(1, m_range.lastIndex() / 10));
    // With tracking off, QSlider emits valueChanged only when the knob is released, so a drag
    // commits once.
    m_slider->setTracking(commit == Commit::everyStep);
    column->addWidget(m_slider);

    // `valueChanged` is the user's choice: the store's values arrive under a signal blocker.
    connect(m_slider, &StepSlider::valueChanged, this, [this](int index) { emit valueChosen(m_range.valueAt(index)); });
    // Without tracking the value text would stay put during a drag, so it follows sliderMoved,
    // formatted from the index's value.
    if (commit == Commit::onRelease) {
        connect(m_slider, &StepSlider::sliderMoved, this,
                [this](int index) { m_value->setText(m_format(m_range.valueAt(index))); });
    }
}

void SliderRow::showValue(double value, const QString& text)
{
    const QSignalBlocker blocker(m_slider);
    // A knob the user is holding is not moved back; only the text changes.
    if (!m_slider->isSliderDown())
        m_slider->setValue(m_range.indexOf(value));
    m_value->setText(text);
}

QString SliderRow::valueText() const { return m_value->text(); }
