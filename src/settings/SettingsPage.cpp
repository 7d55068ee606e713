#include "settings/SettingsPage.h"

#include "settings/SettingsMetrics.h"

#include <QEvent>
#include <QVBoxLayout>

SettingsPage::SettingsPage(QWidget* parent) : QWidget(parent)
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
}

void SettingsPage::addHeader(QWidget* header)
{
    addElement(header, static_cast<int>(SettingsMetrics::pageSpacing));
    m_afterHeader = true;
}

void SettingsPage::addCard(QWidget* card)
{
    addElement(card, static_cast<int>(m_afterHeader ? SettingsMetrics::headerToCard : SettingsMetrics::pageSpacing));
    m_afterHeader = false;
}

bool SettingsPage::focusNextPrevChild(bool next)
{
    // Qt passes the focus of a control that is being disabled or hidden on to the next control as
    // though Tab had been pressed: that control would show its ring after a mouse click, and Space
    // would act on it.
    if (focusIsOnAControlThatLeft() && isVisible()) {
        setFocus(Qt::OtherFocusReason);
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

bool SettingsPage::event(QEvent* event)
{
    // A control hidden while the window was inactive keeps the window's focus, and Qt hands it to
    // the first control when the window comes back. The page takes it first.
    if (event->type() == QEvent::WindowActivate && focusIsOnAControlThatLeft())
        setFocus(Qt::OtherFocusReason);
    return QWidget::event(event);
}

bool SettingsPage::focusIsOnAControlThatLeft() const
{
    const QWidget* focused = window()->focusWidget();
    return focused && isAncestorOf(focused) && (!focused->isEnabled() || !focused->isVisible());
}

void SettingsPage::addElement(QWidget* element, int gapAbove)
{
    if (m_column->count() > 0)
        m_column->addSpacing(gapAbove);
    m_column->addWidget(element);
}
