// The window's measures and looks. Positions come in twips, the unit the
// window was designed in (15 twips to a pixel at 96 dots per inch), and the
// few colours and fonts of the window live here so that every piece agrees.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

QT_BEGIN_NAMESPACE
class QLabel;
class QLineEdit;
class QWidget;
QT_END_NAMESPACE

namespace qire::look {

inline constexpr int TwipsPerPixel = 15;

constexpr int Pixels(int twips)
{
    return twips / TwipsPerPixel;
}

// Client area of the main window, below the menu bar.
inline constexpr int ClientWidth = Pixels(10800);
inline constexpr int ClientHeight = Pixels(9570);

// Places `widget` in its container at a position and size given in twips.
void PlaceTwips(QWidget* widget, int left, int top, int width, int height);

QColor FormBackground();       // window, groups, labels, paste box, status line
QColor BoxBackground();        // value and flag boxes
QColor HighlightBackground();  // value box of the chosen channel

// Named fonts with a style hint, so that a system without them falls back to
// the nearest font of the same kind.
QFont ControlFont();       // labels and boxes
QFont GroupCaptionFont();  // captions of the three telemetry groups
QFont ChartCaptionFont();  // caption of the chart group
QFont PasteFont();         // the paste box

// Sets the background colour of a box (the Base role that text boxes paint).
void SetBoxBackground(QWidget* box, const QColor& colour);

// A label in `parent`, named and placed in twips.
QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text, int left, int top, int width,
                  int height);

// A white single-line box in `parent`, named and placed in twips.
QLineEdit* MakeValueBox(QWidget* parent, const QString& name, bool readOnly, int left, int top, int width,
                        int height);

}  // namespace qire::look
