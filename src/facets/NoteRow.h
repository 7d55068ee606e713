#pragma once

#include "controllers/QuickNote.h"
#include "core/Animated.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

class NoteController;
class LabelButton;
class QLabel;
class Scheduler;

/// One saved note: a yellow dot, the text (its first line, cut, until the row is expanded;
/// then as much of it as the list's view can show, wrapped and ended with "…" where cut; selectable,
/// never read as markup), its age and "×", which deletes it. Resting on the row expands it; the expansion lives in the
/// island model, so the row only reports the pointer and follows what it is told.
class NoteRow : public QWidget {
    Q_OBJECT
public:
    NoteRow(const QuickNote& note, NoteController& controller, Scheduler& scheduler, const QColor& yellow,
            QWidget* parent = nullptr);
    ~NoteRow() override;

    const QuickNote& note() const { return m_note; }
    void setNote(const QuickNote& note);
    QLabel* textLabel() const { return m_text; }
    LabelButton* deleteButton() const { return m_delete; }

    /// Expands or collapses with the animation of the change being made now.
    void setExpanded(bool expanded);
    bool isExpanded() const { return m_expanded; }

    /// The tallest the row may grow when expanded: the height of the list's view.
    void setMostHeight(double height);
    /// Whether the expansion has come to rest.
    bool isSettled() const { return m_progress.isSettled(); }

    /// The height at `width` collapsed and expanded, and now, while the spring moves.
    double collapsedHeight(double width) const;
    double expandedHeight(double width) const;
    double targetHeight(double width) const;
    double currentHeight(double width) const;
    /// The age as drawn now.
    QString ageText() const;

    std::function<void()> onEnter;
    std::function<void()> onLeave;
    /// Each frame of the expansion.
    std::function<void()> onResize;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double textWidth(double width) const;
    double ageWidth() const;
    double contentHeight(double textHeight) const;
    /// The expanded text for a text width: as much as the most height holds.
    QString expandedText(int textWidth) const;
    double mostTextHeight() const;
    QLabel& measure() const;
    void showText();
    void placeChildren();
    void frame();

    QuickNote m_note;
    NoteController& m_controller;
    QColor m_yellow;
    QLabel* m_text;
    LabelButton* m_delete;
    /// Measures the full text wrapped, as the label shows it expanded; never shown. Made when
    /// first needed.
    mutable std::unique_ptr<QLabel> m_measure;
    mutable std::optional<std::pair<int, double>> m_wrappedHeight; // text width → height
    mutable std::optional<std::pair<int, QString>> m_cutText;      // text width → expanded text
    /// Lines the expanded text may take; unbounded until the list says.
    int m_mostLines = std::numeric_limits<int>::max() / 2;
    Animated<double> m_progress;
    /// Whether the label shows the full text, or the line cut at this width (in whole points).
    std::optional<std::pair<bool, int>> m_shownFor;
    bool m_expanded = false;
};
