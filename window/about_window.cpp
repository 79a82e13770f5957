/*
 * Shows an "Info" window with the program's name, version, release date, a picture and two contact
 * lines. The constructor places all of this at fixed positions through the look helpers, and the
 * first show event then centres the window on its screen. The picture is drawn from an SVG in the
 * window's resources, so these are registered just before it is opened.
 */
#include "qire/window/about_window.h"

#include "qire/window/look.h"

#include <QDate>
#include <QGroupBox>
#include <QLocale>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QSvgRenderer>

// The window's resources live in a static library: they must be registered
// before first use (outside any namespace, as the macro requires).
static void RegisterWindowResources()
{
    Q_INIT_RESOURCE(window);
}

namespace qire {
namespace {

constexpr int kClientWidth = look::Pixels(11985);
constexpr int kClientHeight = look::Pixels(5745);

QLabel* MakeLinkLabel(QWidget* parent, const QString& name, const QString& text, int left, int top)
{
    QLabel* label = look::MakeLabel(parent, name, text, left, top, 1815, 255);
    QFont font = look::ControlFont();
    font.setUnderline(true);
    label->setFont(font);
    // A copy of the label's own palette is changed and set back, so only the text colour differs
    // and the other roles stay.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 255));
    label->setPalette(palette);
    return label;
}

QPixmap AboutPicture(const QSize& size)
{
    // Must come before the renderer opens its ":/qire" path; without the resource the renderer has
    // nothing to draw and the picture stays transparent.
    RegisterWindowResources();
    QPixmap picture(size);
    // A new pixmap's contents are undefined; the fill lets the window's colour show wherever the
    // drawing leaves gaps.
    picture.fill(Qt::transparent);
    QSvgRenderer renderer(QStringLiteral(":/qire/about.svg"));
    QPainter painter(&picture);
    renderer.render(&painter);
    return picture;
}

}  // namespace

QString VersionLine()
{
    // The date must be written as ISO text: 2024-03-05 becomes "5 March 2024". Text that does not
    // parse gives an invalid date and empty brackets. The C locale keeps the month in English
    // whatever the user's settings.
    const QDate released = QDate::fromString(QStringLiteral(QIRE_RELEASE_DATE), Qt::ISODate);
    return QStringLiteral("Version ") + QStringLiteral(QIRE_VERSION) + QStringLiteral("    (") +
           QLocale::c().toString(released, QStringLiteral("d MMMM yyyy")) + QLatin1Char(')');
}

AboutWindow::AboutWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName("Info");
    setWindowTitle("Info");
    // Closing destroys the window, so it must be created with new, and a plain pointer to it
    // dangles afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(kClientWidth, kClientHeight);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, look::FormBackground());
    setPalette(palette);

    QLabel* title = look::MakeLabel(this, "Label1", "QIRE CW Telemetry Decoder", 120, 120, 5295, 375);
    QFont titleFont = look::ControlFont();
    titleFont.setPointSizeF(13.5);
    titleFont.setBold(true);
    title->setFont(titleFont);
    QPalette titlePalette = title->palette();
    titlePalette.setColor(QPalette::WindowText, QColor(0, 64, 0));
    title->setPalette(titlePalette);

    auto* image = new QLabel(this);
    image->setObjectName("Image1");
    look::PlaceTwips(image, 3240, 720, 8895, 5010);
    // Drawn at the label's size, so the label has to be placed first.
    image->setPixmap(AboutPicture(image->size()));

    auto* frame = new QGroupBox(this);
    frame->setObjectName("Frame1");
    look::PlaceTwips(frame, 240, 3360, 3135, 615);
    QLabel* version = look::MakeLabel(frame, "Label2", VersionLine(), 120, 240, 2895, 255);
    version->setAlignment(Qt::AlignCenter);

    look::MakeLabel(this, "Label6", "Homepage:", 240, 4080, 855, 255);
    MakeLinkLabel(this, "Label4", "www.example.org/qire", 1200, 4080);
    look::MakeLabel(this, "Label7", "e-mail:", 240, 4440, 615, 255);
    MakeLinkLabel(this, "Label5", "qire@example.org", 1200, 4440);
}

void AboutWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Show events come again after the window was hidden; centring once leaves it where the user
    // moved it.
    if (centred_)
        return;
    centred_ = true;
    if (const QScreen* screen = this->screen()) {
        // move() places the frame, title bar included, so the frame's rectangle is centred rather
        // than the client area. In an available area of 1920 by 1040 at the origin, an 800 by 400
        // frame goes to (560, 320).
        QRect area = frameGeometry();
        area.moveCenter(screen->availableGeometry().center());
        move(area.topLeft());
    }
}

}  // namespace qire
