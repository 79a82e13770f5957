/*
 * A line edit that ends a text too wide for it with an ellipsis and offers more of it in the
 * tooltip. ShownText decides what fits; FollowText renews the tooltip on text changes and resizes,
 * and paintEvent draws the shortened text itself.
 */
#include "qire/window/elided_line_edit.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace qire {
namespace {

// The margins QLineEdit keeps between its contents rectangle and the text.
constexpr int HorizontalMargin = 2;
constexpr int VerticalMargin = 1;

}  // namespace

ElidedLineEdit::ElidedLineEdit(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, &ElidedLineEdit::FollowText);
}

QRect ElidedLineEdit::TextRect() const
{
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
    return contents.marginsRemoved(textMargins())
        .adjusted(HorizontalMargin, VerticalMargin, -HorizontalMargin, -VerticalMargin);
}

QString ElidedLineEdit::ShownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, TextRect().width());
}

void ElidedLineEdit::FollowText()
{
    const QString shown = ShownText();
    if (shown == text()) {
        // A tooltip set from elsewhere is cleared here as well.
        setToolTip({});
        return;
    }
    setToolTip(text().size() > ToolTipLimit ? text().left(ToolTipLimit) + QChar(0x2026) : text());
    update();
}

void ElidedLineEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    FollowText();
}

void ElidedLineEdit::paintEvent(QPaintEvent* event)
{
    const QString shown = ShownText();
    // With the focus the base class paints, since cursor, selection and scrolling belong to the
    // real text, not to the shortened one. It also paints an empty text, which is never shortened.
    if (hasFocus() || shown == text()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(TextRect(), Qt::AlignLeft | Qt::AlignVCenter, shown);
}

}  // namespace qire
