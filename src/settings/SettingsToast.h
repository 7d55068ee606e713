#pragma once

#include "core/Animated.h"
#include "core/Scheduler.h"

#include <QString>
#include <QWidget>

#include <optional>

class SettingsTheme;

/// The settings window's short message: a dark pill with an accent dot, centred 26 pixels above
/// the window's bottom, over everything else. `showToast` fades it in (or changes its text in
/// place) and holds it 2.4 s from the latest call, then it fades out. It takes no input and keeps
/// the same dark look in light and dark windows.
class SettingsToast : public QWidget {
    Q_OBJECT
public:
    SettingsToast(SettingsTheme& theme, Scheduler& scheduler, QWidget* parent = nullptr);

    void showToast(const QString& message);

    /// The message on screen; absent once its hold has ended.
    std::optional<QString> message() const { return m_message; }
    /// Whether a hide is pending (the hold of the latest message).
    bool isHoldPending() const { return m_hideTask.isPending(); }
    /// The pill's opacity now, 0 to 1.
    double opacity() const { return m_opacity.value(); }
    /// Where the pill is drawn, in this widget.
    QRectF pillRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont messageFont() const;
    void hide();

    SettingsTheme& m_theme;
    Scheduler& m_scheduler;
    Animated<double> m_opacity;
    std::optional<QString> m_message;
    /// The text drawn: kept while the pill fades out.
    QString m_text;
    TaskHandle m_hideTask;
};
