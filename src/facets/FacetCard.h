#pragma once

#include "model/IslandFacet.h"

#include <QWidget>

class FacetView;

/// The black card under the facet row that holds one facet's view, with the caret pointing up
/// at the facet's tab. Its top 9 points are the gap to the row, where the caret rises; the card
/// itself starts below them. One card per selection: another facet is another card.
class FacetCard : public QWidget {
    Q_OBJECT
public:
    FacetCard(IslandFacet facet, FacetView* view, QWidget* parent = nullptr);

    IslandFacet facet() const { return m_facet; }
    FacetView* view() const { return m_view; }

    /// The caret's horizontal offset from the card's centre.
    void setCaretOffset(double offset);
    double caretOffset() const { return m_caretOffset; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    /// The card's rectangle (below the gap), in its own coordinates.
    QRectF cardRect() const;
    /// The caret's 12-point frame, in its own coordinates.
    QRectF caretFrame() const;

signals:
    /// The facet's natural height changed.
    void naturalHeightChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeView();

    IslandFacet m_facet;
    FacetView* m_view;
    double m_caretOffset = 0;
};
