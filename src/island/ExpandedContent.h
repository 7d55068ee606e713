#pragma once

#include "core/Published.h"
#include "model/IslandFacet.h"

#include <QWidget>

#include <optional>

class ConfigRow;
class NowPlayingHero;
struct ViewEnvironment;

/// The expanded island's content: the now-playing card above the facet row, 8 apart, padded 34
/// at the top, 20 at the sides and 14 at the bottom, as wide as the expanded island. It is laid
/// out at its natural height whatever the island's height (the island clips it), and measures
/// that height, padding included, whenever its layout changes: the island asks the model for it.
class ExpandedContent : public QWidget {
    Q_OBJECT
public:
    ExpandedContent(const ViewEnvironment& environment, Published<std::optional<IslandFacet>>& facet,
                    QWidget* parent = nullptr);
    ~ExpandedContent() override;

    /// The height the content needs at `width`.
    double naturalHeight(double width) const;
    double naturalHeight() const { return naturalHeight(width()); }

    NowPlayingHero& hero() const { return *m_hero; }
    ConfigRow& configRow() const { return *m_configRow; }

signals:
    /// The layout changed; `height` is the natural height at the present width.
    void layoutChanged(double height);

protected:
    bool event(QEvent* event) override;

private:
    NowPlayingHero* m_hero;
    ConfigRow* m_configRow;
};
