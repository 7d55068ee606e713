#pragma once

#include "controllers/LiveActivity.h"
#include "core/Animated.h"
#include "paint/SymbolName.h"

#include <QColor>
#include <QTransform>
#include <QString>
#include <QWidget>

#include <optional>

class Scheduler;

/// One live-activity banner: the look of one `LiveActivity` value and its entrance, which plays
/// once when the banner first comes on screen. Every moving property follows one spring's
/// progress from 0 to 1 (overshoot included; opacities are clamped).
///
/// Two layouts: the launch banner (the application's icon, "Nimbrel" and "Your notch, alive")
/// and the standard one for the others (a symbol, a title and a subtitle, and for some a symbol
/// at the trailing edge). Device names are outside text: drawn as plain text on one line, cut
/// with an ellipsis.
class ActivityContent : public QWidget {
    Q_OBJECT
public:
    /// How a leading symbol arrives.
    enum class Entrance {
        /// One full turn about the vertical axis in perspective, growing from 0.55.
        flip,
        /// Grows from 0.5.
        grow,
        /// Grows from 0.5 while turning from −28°.
        growAndTurn,
    };

    /// What a banner shows, by activity.
    struct Presentation {
        bool launch = false;
        SymbolName leadingSymbol;
        double leadingSize = 0;
        QColor leadingColor;
        /// The filled circle behind the leading symbol, if any.
        std::optional<QColor> backing;
        Entrance entrance = Entrance::grow;
        QString title;
        QString subtitle;
        /// Empty for none.
        SymbolName trailingSymbol;
        double trailingSize = 0;
        QColor trailingColor;
    };
    /// `machineName` is the lock banner's second line.
    static Presentation presentationFor(const LiveActivity& activity, const QString& machineName);

    /// The springs of the two layouts' entrances.
    static constexpr Spring standardSpring{0.7, 0.62, 0};
    static constexpr Spring launchSpring{0.65, 0.6, 0};

    struct Layout {
        QRectF leading; // the symbol's frame, or the launch banner's icon
        QRectF title;
        QRectF subtitle;
        QRectF trailing; // empty without a trailing symbol
    };
    static Layout layout(const Presentation& presentation, const QSizeF& size, const QPaintDevice* device = nullptr);
    /// Where the leading symbol's `frame` is drawn at entrance `progress`: scaled (and turned)
    /// about its centre, or turned about its vertical axis in perspective.
    static QTransform leadingMotion(Entrance entrance, const QRectF& frame, double progress);

    ActivityContent(Scheduler& scheduler, const LiveActivity& activity, const QString& machineName,
                    QWidget* parent = nullptr);
    ~ActivityContent() override;

    const LiveActivity& activity() const { return m_activity; }
    const Presentation& presentation() const { return m_presentation; }
    /// The entrance's progress, 0 before it starts, 1 once it has settled.
    double entrance() const { return m_entered.value(); }
    bool hasEntered() const { return m_started; }
    /// The banner as a whole, for the cross-fade when another replaces it.
    double presence() const { return m_presence.value(); }

    /// Fades in from nothing with `animation` (a banner that replaces another).
    void fadeIn(const Animation& animation);
    /// Fades out with `animation`, then deletes itself.
    void dismiss(const Animation& animation);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void paintStandard(QPainter& painter, const Layout& l, double progress);
    void paintLaunch(QPainter& painter, const Layout& l, double progress);
    void paintLeading(QPainter& painter, const QRectF& frame, double progress);
    void afterFrame();

    LiveActivity m_activity;
    Presentation m_presentation;
    Animated<double> m_entered;
    Animated<double> m_presence;
    bool m_started = false;
    bool m_dismissed = false;
};
