#pragma once

#include <QWidget>

/// The thin bar of a `RowViewport` that shows which part of the list is in view; it never takes
/// the pointer.
class RowViewportIndicator : public QWidget {
    Q_OBJECT
public:
    explicit RowViewportIndicator(QWidget* parent = nullptr);

    /// The shown part as fractions of the whole list.
    void setSpan(double start, double length);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_start = 0;
    double m_length = 1;
};
