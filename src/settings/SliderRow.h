#pragma once

#include "settings/StepRange.h"

#include <QString>
#include <QWidget>

#include <functional>

class Scheduler;
class SettingsTheme;
class StepSlider;
class TextBlock;

/// A slider row: the title and the value text above a slider over a `StepRange`. The row shows
/// the value in use (`showValue`) without writing it back, and reports a value the user chose
/// (`valueChosen`): at every step of a drag or of the keys, or, when committing on release, once,
/// when the knob or the key is let go, while the value text follows the knob meanwhile.
class SliderRow : public QWidget {
    Q_OBJECT
public:
    enum class Commit { everyStep, onRelease };
    using Formatter = std::function<QString(double)>;

    SliderRow(SettingsTheme& theme, Scheduler& scheduler, const QString& title, StepRange range, Formatter format,
              Commit commit = Commit::everyStep, QWidget* parent = nullptr);

    /// Puts the knob at the position nearest `value` and shows `text` (the value's own text, which
    /// may lie between steps or beyond the range) without reporting a choice.
    void showValue(double value, const QString& text);

    StepSlider& slider() const { return *m_slider; }
    QString valueText() const;
    const StepRange& range() const { return m_range; }

signals:
    void valueChosen(double value);

private:
    StepRange m_range;
    Formatter m_format;
    TextBlock* m_value;
    StepSlider* m_slider;
};
