#pragma once

#include <QWidget>

class OverlayScrollBar;
class QScrollArea;
class QVBoxLayout;
class SettingsTheme;
class TextBlock;

/// The detail area: a vertically scrolling column of the page's title and the page itself, with
/// the thin scroll indicator over its trailing edge.
class SettingsDetail : public QWidget {
    Q_OBJECT
public:
    explicit SettingsDetail(SettingsTheme& theme, QWidget* parent = nullptr);

    /// Shows `page` under `title` from the top; the page shown before is hidden, not destroyed.
    void showPage(const QString& title, QWidget* page);

    QScrollArea& scrollArea() const { return *m_scroll; }
    TextBlock& pageTitle() const { return *m_title; }
    QWidget* currentPage() const { return m_current; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    SettingsTheme& m_theme;
    QScrollArea* m_scroll;
    QVBoxLayout* m_column;
    TextBlock* m_title;
    OverlayScrollBar* m_indicator;
    QWidget* m_current = nullptr;
};
