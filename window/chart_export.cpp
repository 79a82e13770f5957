/*
 * Turns the live chart into a picture file or a clipboard image. SaveFromMenu asks for a path and
 * a size and hands them to Save, which encodes through Svg or Picture; CopyToClipboard uses
 * Picture at the chart's present size. Both encoders draw through DrawAt, which resizes the chart
 * itself for the time of the painting and then puts its size back, so this code belongs on the GUI
 * thread. Outcomes go to the owner's status, and a failed save also to a message box.
 */
#include "qire/window/chart_export.h"

#include "qire/output/report_file.h"
#include "qire/window/channel_plot.h"
#include "qire/window/file_messages.h"
#include "qire/window/telemetry_owner.h"

#include <QApplication>
#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QMessageBox>
#include <QPainter>
#include <QSpinBox>
#include <QSvgGenerator>

namespace qire {
namespace {

// Width and height of the picture, the chart's own size proposed.
std::optional<QSize> AskSize(QWidget* parent, QSize chartSize)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(ChartExport::tr("Picture size"));
    auto* width = new QSpinBox(&dialog);
    auto* height = new QSpinBox(&dialog);
    for (QSpinBox* box : {width, height}) {
        // The range has to come before the values: a new spin box ends at 99, so a width of 800
        // would be cut to that. A chart side outside the range is moved to its nearest end.
        box->setRange(16, ChartExport::MaxSide);
        box->setSuffix(ChartExport::tr(" px"));
    }
    width->setValue(chartSize.width());
    height->setValue(chartSize.height());
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* form = new QFormLayout(&dialog);
    form->addRow(ChartExport::tr("&Width:"), width);
    form->addRow(ChartExport::tr("&Height:"), height);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return QSize(width->value(), height->value());
}

bool IsSvgName(const QString& path)
{
    return path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive);
}

}  // namespace

ChartExport::ChartExport(QWidget* window, TelemetryOwner& owner, ChannelPlot& plot)
    : QObject(window), window_(window), owner_(owner), plot_(plot)
{
    fileChooser_ = [](QWidget* parent, const QString& suggested) {
        return QFileDialog::getSaveFileName(parent, tr("Save chart picture"), suggested,
                                            tr("PNG pictures (*.png);;SVG drawings (*.svg)"));
    };
    sizeChooser_ = &AskSize;
}

QSize ChartExport::ChartSize() const
{
    return plot_.Chart().size().toSize();
}

void ChartExport::DrawAt(QSize size, const std::function<void(QPainter&)>& draw) const
{
    QChart& chart = plot_.Chart();
    const QSizeF shown = chart.size();
    // Laid out at once: the painting below must see the new size.
    const auto layOut = [&chart](QSizeF to) {
        chart.resize(to);
        if (QGraphicsLayout* layout = chart.layout())
            layout->activate();
        // A posted layout request normally waits for the event loop, which does not run between
        // here and the painting.
        QApplication::sendPostedEvents(&chart, QEvent::LayoutRequest);
    };
    layOut(QSizeF(size));
    // Handed over before it has begun: the callback knows the paint device, and must begin and end
    // the painter itself, before the chart goes back to its shown size.
    QPainter painter;
    draw(painter);
    layOut(shown);
}

QImage ChartExport::Picture(QSize size) const
{
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it needs a background before the chart is drawn.
    picture.fill(Qt::white);
    DrawAt(size, [&](QPainter& painter) {
        painter.begin(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        QChart& chart = plot_.Chart();
        // Source and target have the same size, so the chart is drawn 1:1; the source starts at
        // chart.pos() because the chart need not lie at the scene's origin.
        chart.scene()->render(&painter, QRectF(QPointF(), QSizeF(size)), QRectF(chart.pos(), QSizeF(size)));
        painter.end();
    });
    return picture;
}

QByteArray ChartExport::Svg(QSize size) const
{
    QByteArray svg;
    QBuffer buffer(&svg);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(size);
    generator.setViewBox(QRect(QPoint(), size));
    generator.setTitle(plot_.title());
    DrawAt(size, [&](QPainter& painter) {
        painter.begin(&generator);
        QChart& chart = plot_.Chart();
        chart.scene()->render(&painter, QRectF(QPointF(), QSizeF(size)), QRectF(chart.pos(), QSizeF(size)));
        // Ending the painter writes the finished drawing to the buffer; svg is not complete before
        // this.
        painter.end();
    });
    return svg;
}

FileResult ChartExport::Save(const QString& path, QSize size)
{
    const std::string native = QFile::encodeName(path).toStdString();
    // Encoded in memory first, then written all or nothing.
    QByteArray content;
    // The name alone picks the format: plot.SVG gives a drawing, while plot.jpg or a plain plot
    // gets PNG data.
    if (IsSvgName(path)) {
        content = Svg(size);
    } else {
        QBuffer buffer(&content);
        buffer.open(QIODevice::WriteOnly);
        // Whatever a failed save left in the buffer is dropped: empty content is the sign of a
        // failed encoding below, for both formats.
        if (!Picture(size).save(&buffer, "PNG"))
            content.clear();
    }
    FileResult saved = content.isEmpty()
                           ? FileResult::Failure(FileResult::Step::Write, ContentNotEncoded, native)
                           : WriteFileAtomically(native, std::string_view(content.constData(),
                                                                          static_cast<std::size_t>(content.size())));
    if (!saved) {
        const QString reason = FileMessage(saved);
        owner_.SetStatus(reason);
        QMessageBox::warning(window_->window(), window_->window()->windowTitle(), reason);
        return saved;
    }
    owner_.SetStatus(tr("Chart saved to %1 (%2 x %3)")
                         .arg(QDir::toNativeSeparators(path))
                         .arg(size.width())
                         .arg(size.height()));
    return saved;
}

void ChartExport::SaveFromMenu()
{
    const std::string& log = owner_.State().LogPath;
    const QFileInfo info(log.empty() ? QStringLiteral("chart") : QFile::decodeName(log.c_str()));
    // completeBaseName cuts only the last ending: pass.2.log gives pass.2-chart.png, in the log's
    // own folder.
    const QString suggested = info.dir().filePath(info.completeBaseName() + QStringLiteral("-chart.png"));
    const QString path = fileChooser_(window_->window(), suggested);
    if (path.isEmpty())
        return;
    // Cancelling either dialog leaves the method with nothing saved and the status unchanged.
    const std::optional<QSize> size = sizeChooser_(window_->window(), ChartSize());
    if (!size)
        return;
    Save(path, *size);
}

void ChartExport::CopyToClipboard()
{
    const QSize size = ChartSize();
    QApplication::clipboard()->setImage(Picture(size));
    owner_.SetStatus(tr("Chart copied to the clipboard (%1 x %2)").arg(size.width()).arg(size.height()));
}

}  // namespace qire
