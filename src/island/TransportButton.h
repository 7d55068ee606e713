#pragma once

#include "controls/FocusRing.h"
#include "controls/LabelButton.h"
#include "paint/DeviceImage.h"

#include <QRectF>

/// One of the now-playing card's plain buttons: a symbol, on a disc for play and pause. It fades
/// while held down, acts on release over its face and, once it has the focus from the keyboard
/// (a click never gives it), on Space or Return, showing the focus ring the while. The widget may reach past its face for the disc's
/// shadow; only the face takes the pointer, and a press is judged by where the face was when it
/// began, even if the card has moved the button since.
class TransportButton : public LabelButton {
    Q_OBJECT
public:
    explicit TransportButton(QWidget* parent = nullptr);

    /// A disc of `color` filling the face, with a shadow of `shadowOpacity` (0: none).
    void setDisc(const QColor& color, double shadowOpacity);
    /// Puts the face at `face` in the parent's coordinates; its exact place is kept, not rounded.
    void place(const QRectF& face);
    bool showsFocusRing() const { return m_focusRing.isShown(*this); }

protected:
    bool hitButton(const QPoint& point) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void paintDisc(QPainter& painter) const;

    /// The face, in this widget.
    QRectF m_face;
    /// While the pointer holds the button: its face when the press began, in the parent.
    std::optional<QRectF> m_pressedFace;
    std::optional<QColor> m_disc;
    double m_shadowOpacity = 0;
    /// The disc with its blurred shadow, kept as one image: the card repaints around it far more
    /// often than it changes. The symbol is drawn over it at the screen's own resolution.
    DeviceImage m_discImage;
    FocusRing m_focusRing;
};
