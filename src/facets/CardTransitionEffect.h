#pragma once

#include <QGraphicsEffect>
#include <QPointF>

/// Draws a card arriving: its whole picture at an opacity and scaled about an anchor (the top
/// centre). The card stays a live widget under it, so the pointer can reach it mid-transition.
class CardTransitionEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    explicit CardTransitionEffect(QObject* parent = nullptr);

    /// `progress` 0 (just arriving) … 1 (in place): opacity `progress`, scale from `startScale` to 1.
    void setProgress(double progress);
    double progress() const { return m_progress; }
    void setAnchor(QPointF anchor) { m_anchor = anchor; }
    void setStartScale(double scale) { m_startScale = scale; }

    double opacity() const;
    double scale() const;

protected:
    void draw(QPainter* painter) override;

private:
    double m_progress = 1;
    double m_startScale = 1;
    QPointF m_anchor;
};
