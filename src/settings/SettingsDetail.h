#pragma once

#include "settings/OverlayScrollArea.h"

#include <QWidget>

class QVBoxLayout;
class SettingsTheme;
class TextBlock;

/// The detail area: a scrolling column of the page's title and the page itself, with thin scroll
/// indicators over its trailing and bottom edges.
class SettingsDetail : public QWidget {
    Q_OBJECT
public:
    explicit SettingsDetail(SettingsTheme& theme, QWidget* parent = nullptr);

    /// Shows `page` under `title` from the top; the page shown before is hidden, not destroyed.
    void showPage(const QString& title, QWidget* page);

    OverlayScrollArea& scrollArea() const { return *m_scroll; }
    TextBlock& pageTitle() const { return *m_title; }
    QWidget* currentPage() const { return m_current; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    SettingsTheme& m_theme;
    OverlayScrollArea* m_scroll;
    QVBoxLayout* m_column;
    TextBlock* m_title;
    QWidget* m_current = nullptr;
};
