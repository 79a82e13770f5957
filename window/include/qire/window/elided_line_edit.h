// A single-line box for running messages (the status line, the position
// box): a text too long for the box is shown from its start and cut at the
// end with "…", so that what a message is about is always seen, and the
// whole text is the box's tool tip. While the box has the keyboard it shows
// the text as an ordinary line edit does, so that it can be scrolled and copied.
#pragma once

#include <QLineEdit>
#include <QString>

namespace qire {

class ElidedLineEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QString shownText READ ShownText)

public:
    explicit ElidedLineEdit(QWidget* parent = nullptr);

    // What the box shows without the keyboard: the text, or its start and "…".
    QString ShownText() const;

    // The longest tool tip; a longer text is cut there too.
    static constexpr int ToolTipLimit = 1000;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Where the text is drawn, as QLineEdit draws it.
    QRect TextRect() const;

private:
    void FollowText();
};

}  // namespace qire
