#pragma once

#include <QPainterPath>
#include <QPointer>
#include <QWidget>

class IslandModel;
struct ViewEnvironment;

/// The island drawn plainly, until its full views take over: a black shape of the model's current
/// size, its bottom corners rounded by the current corner radius, at the top centre. Hovering it
/// reports to the model like the island does.
class IslandStandInView : public QWidget {
    Q_OBJECT
public:
    explicit IslandStandInView(const ViewEnvironment& views, QWidget* parent = nullptr);

    /// The island's outline: `rect` with its bottom corners rounded by `bottomRadius`.
    static QPainterPath islandPath(const QRectF& rect, double bottomRadius);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QPointer<IslandModel> m_model;
};
