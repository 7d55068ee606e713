/*
 * Stacks a row's title and subtitle as two wrapping text blocks in a margin-free column, spaced by
 * the label spacing metric.
 */
#include "settings/RowLabels.h"

#include "settings/SettingsMetrics.h"
#include "settings/TextBlock.h"

#include <QVBoxLayout>

RowLabels::RowLabels(SettingsTheme& theme, const QString& title, const QString& subtitle, QWidget* parent)
    : QWidget(parent)
{
    // Clicks pass through the labels to the widget beneath, such as the row that holds them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* column = new QVBoxLayout(this);
    // Zero margins keep the text aligned with the padding of the row that holds these labels.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(static_cast<int>(SettingsMetrics::labelSpacing));
    m_title = new TextBlock(theme, SettingsMetrics::titleSize, Fonts::Weight::regular, TextColor::text(), title);
    m_subtitle = new TextBlock(theme, SettingsMetrics::subtitleSize, Fonts::Weight::regular, TextColor::sub(), subtitle);
    m_title->setWrapping(true);
    m_subtitle->setWrapping(true);
    column->addWidget(m_title);
    column->addWidget(m_subtitle);
}
