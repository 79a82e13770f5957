#include "qire/window/look.h"

#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>

namespace qire::look {

void PlaceTwips(QWidget* widget, int left, int top, int width, int height)
{
    widget->setGeometry(Pixels(left), Pixels(top), Pixels(width), Pixels(height));
}

QColor FormBackground()
{
    return {240, 240, 240};
}

QColor BoxBackground()
{
    return {255, 255, 255};
}

QColor HighlightBackground()
{
    return {255, 255, 192};
}

namespace {

QFont NamedFont(const QString& family, QFont::StyleHint hint, qreal pointSize, bool bold)
{
    QFont font(family);
    font.setStyleHint(hint);
    font.setPointSizeF(pointSize);
    // Set explicitly, so that a bold group caption does not make its rows bold.
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setItalic(false);
    return font;
}

// The window's sans serif where the system has it. The usual substitutes are
// wider, and the boxes were sized for it ("UNDEPLOYED" just fits), so a
// substitute is taken a little condensed.
QFont SansFont(qreal pointSize, bool bold)
{
    QFont font = NamedFont(QStringLiteral("MS Sans Serif"), QFont::SansSerif, pointSize, bold);
    if (!QFontInfo(font).exactMatch())
        font.setStretch(QFont::SemiCondensed);
    return font;
}

}  // namespace

QFont ControlFont()
{
    return SansFont(8.25, false);
}

QFont GroupCaptionFont()
{
    return SansFont(8.25, true);
}

QFont ChartCaptionFont()
{
    return SansFont(9.75, true);
}

QFont PasteFont()
{
    QFont font = NamedFont(QStringLiteral("Courier New"), QFont::TypeWriter, 9, false);
    font.setFixedPitch(true);
    return font;
}

void SetBoxBackground(QWidget* box, const QColor& colour)
{
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, colour);
    box->setPalette(palette);
}

QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text, int left, int top, int width,
                  int height)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFont(ControlFont());
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    PlaceTwips(label, left, top, width, height);
    return label;
}

QLineEdit* MakeValueBox(QWidget* parent, const QString& name, bool readOnly, int left, int top, int width,
                        int height)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setFont(ControlFont());
    box->setReadOnly(readOnly);
    // The boxes show a frame; a click reaches them (to copy a value), Tab
    // goes past them to the controls that do something.
    box->setFocusPolicy(Qt::ClickFocus);
    SetBoxBackground(box, BoxBackground());
    PlaceTwips(box, left, top, width, height);
    return box;
}

}  // namespace qire::look
