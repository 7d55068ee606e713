#pragma once

#include <QWidget>

/// The view of one facet inside the facet card. Its height follows from its width and its
/// content alone (`heightForWidth`, contents margins included); whenever that height changes it
/// says so, so the card, the row and the island measure again. Nothing in a facet takes the
/// keyboard focus but the note editor.
class FacetView : public QWidget {
    Q_OBJECT
public:
    explicit FacetView(QWidget* parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    /// The height the content needs at `width` (contents margins excluded), in points.
    virtual double contentHeight(double width) const = 0;
    /// The width the facet is laid out at before it has one of its own.
    static constexpr int kDefaultWidth = 410;

signals:
    /// The natural height may have changed (rows came or went, a row expands).
    void naturalHeightChanged();

protected:
    /// Re-measures: the layout around is told, and so is whoever listens.
    void heightMayHaveChanged();
};
