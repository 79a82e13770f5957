#include "qire/window/work_progress.h"

#include "qire/window/control_names.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>

#include <algorithm>
#include <cmath>

namespace qire {

namespace {

// The bar counts in thousandths: fine enough for a bar a few hundred pixels wide.
constexpr int BarSteps = 1000;

}  // namespace

WorkProgress::WorkProgress(QWidget* parent) : QWidget(parent)
{
    setObjectName(QLatin1String(control::WorkProgress));
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QLatin1String(control::WorkProgressBar));
    bar_->setTextVisible(true);
    cancel_ = new QPushButton(tr("Cancel"), this);
    cancel_->setObjectName(QLatin1String(control::WorkCancel));
    cancel_->setAutoDefault(false);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(bar_, 1);
    layout->addWidget(cancel_);
    connect(cancel_, &QPushButton::clicked, this, &WorkProgress::CancelRequested);
    // Escape cancels from wherever the keyboard is in the window, while
    // the bar shows.
    escape_ = new QShortcut(QKeySequence(Qt::Key_Escape), this, nullptr, nullptr, Qt::WindowShortcut);
    escape_->setObjectName(QStringLiteral("WorkCancelKey"));
    escape_->setEnabled(false);
    connect(escape_, &QShortcut::activated, this, [this] {
        if (busy_)
            emit CancelRequested();
    });

    showTimer_.setSingleShot(true);
    showTimer_.setInterval(DefaultShowDelay);
    connect(&showTimer_, &QTimer::timeout, this, [this] {
        if (busy_) {
            show();
            raise();
        }
    });
    hide();
}

void WorkProgress::Begin(const QString& what)
{
    busy_ = true;
    escape_->setEnabled(true);
    bar_->setFormat(what.isEmpty() ? QStringLiteral("%p%") : what + QStringLiteral(" %p%"));
    setToolTip(what);
    SetFraction(-1);
    // Work that follows other work on a shown bar keeps the bar.
    if (!isVisible())
        showTimer_.start();
}

void WorkProgress::SetFraction(double done)
{
    if (done < 0 || std::isnan(done)) {
        bar_->setRange(0, 0);  // unknown: a busy bar
        return;
    }
    bar_->setRange(0, BarSteps);
    bar_->setValue(static_cast<int>(std::lround(std::min(done, 1.0) * BarSteps)));
}

void WorkProgress::End()
{
    busy_ = false;
    escape_->setEnabled(false);
    showTimer_.stop();
    hide();
}

void WorkProgress::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && busy_) {
        emit CancelRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace qire
