#include "settings/SettingsPage.h"

#include "settings/SettingsMetrics.h"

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

void SettingsPage::addElement(QWidget* element, int gapAbove)
{
    if (m_column->count() > 0)
        m_column->addSpacing(gapAbove);
    m_column->addWidget(element);
}
