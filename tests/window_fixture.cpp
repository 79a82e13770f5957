#include "window_fixture.h"

#include "qire/test/files.h"
#include "qire/window/listening.h"
#include "qire/window/log_opening.h"

#include <QApplication>
#include <QClipboard>
#include <QXYSeries>
#include <QDir>
#include <QSettings>
#include <QFile>
#include <QLocale>
#include <QMessageBox>
#include <QTimer>
#include <QScrollBar>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace qire::test {

void WriteFile(const QString& path, const QByteArray& content)
{
    WriteFile(std::filesystem::path(QFile::encodeName(path).toStdString()),
              std::string_view(content.constData(), static_cast<std::size_t>(content.size())));
}

QByteArray ReadFile(const QString& path)
{
    return QByteArray::fromStdString(ReadFile(std::filesystem::path(QFile::encodeName(path).toStdString())));
}

// Closes the next message box as soon as it is up, noting what it said.
void CloseNextMessageBox(MessageBoxSeen& seen)
{
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, qApp, [timer, &seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        seen = {box->windowTitle(), box->text(), box->icon(), true};
        box->accept();
        timer->deleteLater();
    });
    timer->start();
}

QList<QPointF> LinePoints(const QChart& chart, int line)
{
    // A line's pieces share its name; the lines come one after another.
    QList<QPointF> points;
    QString name;
    int at = -1;
    for (QAbstractSeries* series : chart.series()) {
        if (at < 0 || series->name() != name) {
            name = series->name();
            ++at;
        }
        if (at == line)
            if (auto* xy = qobject_cast<QXYSeries*>(series))
                points += xy->points();
    }
    return points;
}

QString FrameLine(int status)
{
    return QStringLiteral("QIRE 89 CF AD 91 %1 2D 2E A0 50 B4 E2")
        .arg(status % 256, 2, 16, QLatin1Char('0'))
        .toUpper();
}

QString PassText(int count)
{
    QString text = QStringLiteral("DE QX0TLM ");
    for (int n = 1; n <= count; ++n)
        text += FrameLine(n) + QStringLiteral(" HI HI ");
    return text;
}

void WindowTest::SetUp()
{
    ASSERT_TRUE(workDir_.isValid());
    previousDir_ = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(workDir_.path()));
    QLocale::setDefault(QLocale::c());
    // Every test starts with the strips as a new user has them.
    QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("qire"), QStringLiteral("qire"))
        .remove(QLatin1String(MainWindow::WindowStateKey));
    window = std::make_unique<MainWindow>(state, ProgramDir());
    // A recording without a start time of its own stays without one: the
    // question would wait for an answer. The test of the question puts it back.
    window->Listener().SetStartAsker([](QWidget*, const QString&, double) { return std::optional<UtcMs>(); });
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
}

void WindowTest::TearDown()
{
    window.reset();
    // What the window left to be deleted later (a decoding session that
    // ended) goes now, as the event loop would take it: its threads are
    // joined before the test ends.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QLocale::setDefault(QLocale::c());
    QDir::setCurrent(previousDir_);
}

qire::PasteBox& WindowTest::PasteBox() const
{
    return Get<qire::PasteBox>(QString(control::PasteBox));
}

QScrollBar& WindowTest::Navigator() const
{
    return Get<QScrollBar>(QString(control::Navigator));
}

void WindowTest::Paste(const QString& text)
{
    QApplication::clipboard()->setText(text);
    QTest::keyClick(&PasteBox(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&PasteBox(), Qt::Key_V, Qt::ControlModifier);
}

void WindowTest::WaitForLoad()
{
    // Generous: a loaded machine may take long; a load that never ends fails here.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !window->Logs().Loading(); }, 60000)) << "the load did not end";
}

void WindowTest::EmptyPasteBox()
{
    QTest::keyClick(&PasteBox(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&PasteBox(), Qt::Key_Delete);
}

void WindowTest::StepNavigator(int steps)
{
    QScrollBar& navigator = Navigator();
    const int y = navigator.height() / 2;
    const QPoint arrow = steps > 0 ? QPoint(navigator.width() - 3, y) : QPoint(3, y);
    for (int i = 0; i < std::abs(steps); ++i)
        QTest::mouseClick(&navigator, Qt::LeftButton, {}, arrow);
}

QStringList WindowTest::Texts(const char* control, int count) const
{
    QStringList texts;
    for (int k = 0; k < count; ++k)
        texts << Box(control, k).text();
    return texts;
}

QByteArray WindowTest::Report() const
{
    QFile report(QStringLiteral("temp.info"));
    return report.open(QIODevice::ReadOnly) ? report.readAll() : QByteArray();
}

}  // namespace qire::test
