/*
 * Builds the reset overlay and keeps its card centred. The constructor lays out the icon, title,
 * wrapped explanation and two equal-width buttons inside a fixed-width card. Each resize
 * recomputes the card's height for that width and centres it again. The backdrop paints
 * translucent black over everything and swallows mouse input; a left press followed by a left
 * release inside the overlay emits `cancelled`. The buttons relay their clicks as `cancelled` and
 * `confirmed`, and the card accepts its own clicks, so only backdrop clicks reach the handlers
 * here.
 */
#include "settings/ResetConfirmation.h"

#include "paint/Colors.h"
#include "paint/SymbolRegistry.h"
#include "settings/DialogButton.h"
#include "settings/ResetDialogCard.h"
#include "settings/SettingsMetrics.h"
#include "settings/SettingsTheme.h"
#include "settings/SymbolTile.h"
#include "settings/TextBlock.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

ResetConfirmation::ResetConfirmation(SettingsTheme& theme, QWidget* parent) : QWidget(parent), m_theme(theme)
{
    // It takes the keyboard focus while shown, so no key reaches the page beneath.
    setFocusPolicy(Qt::StrongFocus);
    m_card = new ResetDialogCard(theme, this);
    m_card->setFixedWidth(static_cast<int>(SettingsMetrics::dialogWidth));
    auto* column = new QVBoxLayout(m_card);
    column->setContentsMargins(SettingsMetrics::dialogPadding.margins().toMargins());
    column->setSpacing(0);

    // The tint is passed as a callable rather than a colour, so it reads red from whichever
    // palette is current.
    auto red = [&theme] { return theme.palette().red; };
    column->addWidget(new SymbolTile(theme, "exclamationmark.triangle"_symbol,
                                     {SettingsMetrics::dialogIconCircle, 0, true, SettingsMetrics::dialogIconFill,
                                      SettingsMetrics::dialogIconSize, Fonts::Weight::semibold},
                                     red),
                      0, Qt::AlignHCenter);
    column->addSpacing(static_cast<int>(SettingsMetrics::dialogIconGap));
    m_title = new TextBlock(theme, SettingsMetrics::dialogTitleSize, Fonts::Weight::bold, TextColor::text(),
                            QStringLiteral("Reset all settings?"));
    m_title->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_title, 0, Qt::AlignHCenter);
    column->addSpacing(static_cast<int>(SettingsMetrics::dialogTextGap));
    m_explanation = new TextBlock(theme, SettingsMetrics::dialogTextSize, Fonts::Weight::regular, TextColor::sub(),
                                  QStringLiteral("This restores every option, accent color, and widget layout to "
                                                 "defaults, and turns off Launch at Login. This can't be undone."));
    // Wrapped text can take several lines within the fixed card width, so the card's height
    // depends on its width, which `placeCard` resolves.
    m_explanation->setWrapping(true);
    m_explanation->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_explanation);
    column->addSpacing(static_cast<int>(SettingsMetrics::dialogButtonsGap));

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(static_cast<int>(SettingsMetrics::dialogButtonSpacing));
    m_cancel = new DialogButton(theme, QStringLiteral("Cancel"), DialogButton::Kind::cancel);
    m_reset = new DialogButton(theme, QStringLiteral("Reset"), DialogButton::Kind::destructive);
    m_cancel->setObjectName(QStringLiteral("cancelReset"));
    m_reset->setObjectName(QStringLiteral("confirmReset"));
    // Equal stretch factors give Cancel and Reset the same width.
    buttons->addWidget(m_cancel, 1);
    buttons->addWidget(m_reset, 1);
    column->addLayout(buttons);

    connect(m_cancel, &DialogButton::clicked, this, &ResetConfirmation::cancelled);
    connect(m_reset, &DialogButton::clicked, this, &ResetConfirmation::confirmed);
}

bool ResetConfirmation::showsFocusRing() const { return m_cancel->showsFocusRing() || m_reset->showsFocusRing(); }

void ResetConfirmation::placeCard()
{
    // `QLayout::heightForWidth` returns -1 when the layout's height does not depend on width; the
    // fallback to the size hint covers that case.
    const int height = m_card->layout()->heightForWidth(m_card->width());
    m_card->resize(m_card->width(), height > 0 ? height : m_card->sizeHint().height());
    // Integer halves centre the card. For example, a 600×400 overlay with a 300×181 card puts it
    // at (150, 109), with the odd pixel going below.
    m_card->move((width() - m_card->width()) / 2, (this->height() - m_card->height()) / 2);
}

void ResetConfirmation::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), black(SettingsMetrics::dialogBackdrop));
}

// Resizing is the only trigger for placement; Qt sends a resize before a widget is first shown, so
// the card is placed before it is seen.
void ResetConfirmation::resizeEvent(QResizeEvent*) { placeCard(); }

void ResetConfirmation::mousePressEvent(QMouseEvent* event)
{
    // Everything under the backdrop is out of reach while it shows.
    event->accept();
    // A press with any other button clears the flag, so only a left press followed by a left
    // release can cancel.
    m_pressedOutside = event->button() == Qt::LeftButton;
}

void ResetConfirmation::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    // The release must also land inside the overlay: pressing, dragging out of the window and
    // letting go cancels nothing.
    const bool tapped = m_pressedOutside && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    // The flag is cleared on every release, so a later release without its own press cannot
    // cancel.
    m_pressedOutside = false;
    if (tapped)
        emit cancelled();
}
