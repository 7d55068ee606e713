#include "facets/NoteRow.h"

#include "controllers/NoteController.h"
#include "controls/LabelButton.h"
#include "facets/FacetGeometry.h"
#include "facets/FacetPainting.h"
#include "paint/Colors.h"
#include "paint/RoundedShapes.h"
#include "paint/TextDrawing.h"

#include <QLabel>
#include <QPainter>

#include <cmath>

namespace G = FacetGeometry::Note;
using FacetPainting::uiFont;
using Weight = Fonts::Weight;

NoteRow::NoteRow(const QuickNote& note, NoteController& controller, Scheduler& scheduler, const QColor& yellow,
                 QWidget* parent)
    : QWidget(parent),
      m_note(note),
      m_controller(controller),
      m_yellow(yellow),
      m_text(new QLabel(this)),
      m_delete(new LabelButton(this)),
      m_progress(scheduler, 0.0, [this] { frame(); })
{
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    // Someone's note, shown as typed: never rich text, never a link.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_text->setFocusPolicy(Qt::NoFocus);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_text->setFont(uiFont(12.5, Weight::regular, this));
    m_text->setContentsMargins(0, 0, 0, 0);
    m_text->setIndent(0);
    m_text->setMargin(0);
    QPalette colors = m_text->palette();
    colors.setColor(QPalette::WindowText, white(0.85));
    colors.setColor(QPalette::Text, white(0.85));
    colors.setColor(QPalette::Highlight, QColor(255, 255, 255, 64));
    colors.setColor(QPalette::HighlightedText, Qt::white);
    m_text->setPalette(colors);
    m_text->setAttribute(Qt::WA_TranslucentBackground);

    m_delete->setLabelText(QStringLiteral("\u00d7"), 14, Weight::regular);
    m_delete->setColor(white(0.4));
    // The row may go while the click is still being delivered: the list changes inside.
    connect(m_delete, &QAbstractButton::clicked, this, [this] { m_controller.deleteNote(m_note); });
    // The text is cut once the row has its width (its first resize).
}

NoteRow::~NoteRow() = default;

void NoteRow::setNote(const QuickNote& note)
{
    if (note == m_note)
        return;
    m_note = note;
    m_wrappedHeight.reset();
    m_cutText.reset();
    m_shownFor.reset();
    showText();
    update();
}

double NoteRow::ageWidth() const { return FacetPainting::textWidth(ageText(), uiFont(10.5, Weight::regular, this), this); }

QString NoteRow::ageText() const { return m_controller.ageText(m_note); }

double NoteRow::textWidth(double width) const
{
    // padding, dot, 9, text, 9, spacer (at least 6), 9, age, 9, ×, padding
    const double fixed = 2 * G::rowHorizontalPadding + G::dotSide + 4 * G::rowItemSpacing + G::ageMinimumGap
        + ageWidth() + m_delete->naturalSize().width();
    return std::max(0.0, width - fixed);
}

double NoteRow::contentHeight(double textHeight) const
{
    const double age = G::ageTopPadding + FacetPainting::lineHeight(uiFont(10.5, Weight::regular, this), this);
    const double remove = G::deleteTopPadding + m_delete->naturalSize().height();
    return G::rowVerticalPadding + std::max({G::dotTopPadding + G::dotSide, textHeight, age, remove})
        + G::rowVerticalPadding;
}

double NoteRow::collapsedHeight(double) const { return contentHeight(QFontMetricsF(m_text->font()).height()); }

QLabel& NoteRow::measure() const
{
    if (!m_measure) {
        // Made when a row first opens: most never do.
        m_measure = std::make_unique<QLabel>();
        m_measure->setTextFormat(Qt::PlainText);
        m_measure->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_measure->setWordWrap(true);
        m_measure->setFont(m_text->font());
    }
    return *m_measure;
}

void NoteRow::setMostHeight(double height)
{
    // Whole lines: a row moving by less than a line keeps its cut.
    const double line = QFontMetricsF(m_text->font()).lineSpacing();
    const int lines = std::max(1, int(std::floor((height - 2 * G::rowVerticalPadding) / line)));
    if (lines == m_mostLines)
        return;
    m_mostLines = lines;
    m_wrappedHeight.reset();
    m_cutText.reset();
    m_shownFor.reset();
    showText();
}

double NoteRow::mostTextHeight() const
{
    // Anything short of one more line.
    return (m_mostLines + 1) * QFontMetricsF(m_text->font()).lineSpacing() - 1;
}

double NoteRow::expandedHeight(double width) const
{
    const int textWidth = std::max(1, int(this->textWidth(width)));
    if (!m_wrappedHeight || m_wrappedHeight->first != textWidth) {
        QLabel& label = measure();
        label.setText(expandedText(textWidth));
        m_wrappedHeight = std::pair{textWidth, double(label.heightForWidth(textWidth))};
    }
    return contentHeight(m_wrappedHeight->second);
}

double NoteRow::targetHeight(double width) const
{
    return m_expanded ? expandedHeight(width) : collapsedHeight(width);
}

double NoteRow::currentHeight(double width) const
{
    const double progress = std::max(0.0, m_progress.value());
    const double collapsed = collapsedHeight(width);
    // The wrapped text is laid out only for a row that opens: most never do.
    if (progress == 0)
        return collapsed;
    return collapsed + progress * (expandedHeight(width) - collapsed);
}

void NoteRow::setExpanded(bool expanded)
{
    m_expanded = expanded;
    m_progress.set(expanded ? 1.0 : 0.0);
    showText();
    frame();
}

QString NoteRow::expandedText(int textWidth) const
{
    if (m_cutText && m_cutText->first == textWidth)
        return m_cutText->second;
    // At most what a panel can show: a note may be a pasted megabyte.
    const QString drawn = drawnText(m_note.text, TextBound::panel());
    QLabel& label = measure();
    const double most = mostTextHeight();
    auto fits = [&](const QString& text) {
        label.setText(text);
        return label.heightForWidth(textWidth) <= most;
    };
    QString shown = drawn;
    if (!fits(drawn)) {
        // The longest start that, ended with "…", still fits: where the row is cut, it says so.
        const QString ellipsis(QChar(0x2026));
        qsizetype low = 0;
        qsizetype high = drawn.size();
        while (low < high) {
            const qsizetype middle = (low + high + 1) / 2;
            if (fits(drawn.left(middle) + ellipsis))
                low = middle;
            else
                high = middle - 1;
        }
        QString start = drawn.left(low);
        if (!start.isEmpty() && start.back().isHighSurrogate())
            start.chop(1);
        // The mark goes after the last word shown, never alone on a line of its own.
        while (!start.isEmpty() && start.back().isSpace())
            start.chop(1);
        shown = start + ellipsis;
    }
    m_cutText = std::pair{textWidth, shown};
    return shown;
}

void NoteRow::showText()
{
    // Expanded the full text wraps; collapsed (also while it closes) one line, cut at its end.
    const bool full = m_expanded || m_progress.value() > 0.001;
    // Cutting the text is measuring it: only again when the width or the form changes.
    const int shownWidth = int(textWidth(width()));
    const std::pair<bool, int> form{full, shownWidth};
    if (m_shownFor == form)
        return;
    m_shownFor = form;
    m_text->setWordWrap(full);
    if (full)
        m_text->setText(expandedText(std::max(1, shownWidth)));
    else
        m_text->setText(elidedFirstLine(m_note.text, QFontMetricsF(m_text->font()), textWidth(width())));
}

void NoteRow::enterEvent(QEnterEvent*)
{
    if (onEnter)
        onEnter();
}

void NoteRow::leaveEvent(QEvent*)
{
    if (onLeave)
        onLeave();
}

void NoteRow::resizeEvent(QResizeEvent*)
{
    showText();
    placeChildren();
}

void NoteRow::frame()
{
    if (!m_expanded && m_progress.isSettled())
        showText();
    placeChildren();
    update();
    if (onResize)
        onResize();
}

void NoteRow::placeChildren()
{
    const double textLeft = G::rowHorizontalPadding + G::dotSide + G::rowItemSpacing;
    const double textWidth = this->textWidth(width());
    const double textHeight = std::max(0.0, height() - 2 * G::rowVerticalPadding);
    // The width the expanded height was measured at, to the pixel, so the wrap is the same.
    m_text->setGeometry(int(std::lround(textLeft)), int(G::rowVerticalPadding), std::max(1, int(textWidth)),
                        int(std::lround(textHeight)));
    const QSizeF remove = m_delete->naturalSize();
    m_delete->setGeometry(FacetPainting::snapped(QRectF(width() - G::rowHorizontalPadding - remove.width(),
                                                        G::rowVerticalPadding + G::deleteTopPadding, remove.width(),
                                                        remove.height())));
}

void NoteRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double progress = std::clamp(m_progress.value(), 0.0, 1.0);
    if (progress > 0)
        painter.fillPath(continuousRoundedRect(QRectF(rect()), G::rowRadius), white(0.06 * progress));
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_yellow);
    painter.drawEllipse(
        QRectF(G::rowHorizontalPadding, G::rowVerticalPadding + G::dotTopPadding, G::dotSide, G::dotSide));

    // Worked out at every paint: no timer moves it on.
    const QString age = ageText();
    const QFont ageFont = uiFont(10.5, Weight::regular, this);
    const double width = FacetPainting::textWidth(age, ageFont, this);
    const double right = m_delete->x() - G::rowItemSpacing;
    drawTextLine(painter,
                 QRectF(right - width, G::rowVerticalPadding + G::ageTopPadding, width + 1,
                        FacetPainting::lineHeight(ageFont, this)),
                 age, ageFont, white(0.4), Qt::ElideNone);
}
