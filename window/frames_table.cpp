#include "qire/window/frames_table.h"

#include "qire/window/frames_model.h"
#include "qire/window/telemetry_owner.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QTableView>

#include <map>
#include <set>

namespace qire {

FramesTable::FramesTable(QWidget* parent, TelemetryOwner& owner) : QDockWidget(tr("Frames"), parent), owner_(owner)
{
    setObjectName(QStringLiteral("FramesDock"));
    // While a load changes the rows, the view's current row moves by itself:
    // that is no choice of the user's. Connected before the model is made,
    // so that this runs first; the frame shown at the end of the load clears it.
    connect(&owner_, &TelemetryOwner::LoadChanged, this, [this] { loading_ = true; });
    // The model reads the owner's frames: it goes with the owner, so that
    // the view never asks it for frames that are gone (the window's
    // children go in the order made, the owner first).
    model_ = new FramesModel(owner_, &owner_);
    sorted_ = new FramesSortModel(this);
    sorted_->setSourceModel(model_);

    view_ = new QTableView(this);
    view_->setObjectName(QStringLiteral("FramesTable"));
    view_->setModel(sorted_);
    view_->setSortingEnabled(true);
    view_->sortByColumn(FramesModel::FrameColumn, Qt::AscendingOrder);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view_->setAlternatingRowColors(true);
    view_->setWordWrap(false);
    view_->verticalHeader()->hide();
    view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 6);
    view_->horizontalHeader()->setSectionsClickable(true);
    view_->horizontalHeader()->setToolTip(tr("Click a column's heading to sort by it; again to turn the order round"));
    view_->resizeColumnsToContents();
    setWidget(view_);
    resize(960, 420);

    copy_ = new QAction(tr("&Copy frames"), this);
    copy_->setObjectName(QStringLiteral("CopyFrames"));
    copy_->setShortcut(QKeySequence::Copy);
    copy_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    copy_->setToolTip(tr("Copy the chosen cells as tab-separated text (Ctrl+C)"));
    view_->addAction(copy_);
    // Sorting without the mouse: by the current cell's column, and the
    // other way round when it is sorted by it already.
    sort_ = new QAction(tr("&Sort frames by this column"), this);
    sort_->setObjectName(QStringLiteral("SortFrames"));
    sort_->setShortcut(QKeySequence(tr("Ctrl+Shift+O")));
    sort_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    view_->addAction(sort_);
    connect(sort_, &QAction::triggered, this, [this] {
        const int column = view_->currentIndex().isValid() ? view_->currentIndex().column() : 0;
        const QHeaderView* header = view_->horizontalHeader();
        const bool again = header->sortIndicatorSection() == column && header->sortIndicatorOrder() == Qt::AscendingOrder;
        view_->sortByColumn(column, again ? Qt::DescendingOrder : Qt::AscendingOrder);
        view_->scrollTo(view_->currentIndex());
    });
    // The view's own keys first: it would copy its current cell alone on
    // Ctrl+C, and a floating table that the window system did not make
    // active would not see its actions' shortcuts.
    view_->installEventFilter(this);
    // Columns as wide as their headings and values, after every load (when
    // the table is hidden, once it is shown).
    // Where frames were heard (time, pitch, speed, SNR) only for audio
    // loads; the time also for a log whose lines say when.
    auto fit = [this] {
        for (int column = 0; column < FramesModel::ColumnCount; ++column)
            if (FramesModel::IsHeardColumn(column))
                view_->setColumnHidden(column, column == FramesModel::TimeColumn ? !owner_.TimesOnDisplay()
                                                                                 : !owner_.AudioOnDisplay());
        if (isVisible())
            view_->resizeColumnsToContents();
        else
            columnsToFit_ = true;
    };
    connect(&owner_, &TelemetryOwner::LoadChanged, this, fit);
    connect(&owner_, &TelemetryOwner::OriginsChanged, this, fit);
    fit();
    connect(this, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (visible && columnsToFit_) {
            columnsToFit_ = false;
            view_->resizeColumnsToContents();
        }
    });
    view_->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(copy_, &QAction::triggered, this, [this] { QApplication::clipboard()->setText(SelectedText()); });

    connect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &FramesTable::ShowChosenFrame);
    connect(&owner_, &TelemetryOwner::FrameShown, this, [this](std::int64_t n) {
        loading_ = false;
        ChooseRowOf(n);
    });
    connect(&owner_, &TelemetryOwner::PositionChanged, this, [this] { ChooseRowOf(owner_.CurrentFrame()); });
    ChooseRowOf(owner_.CurrentFrame());
}

bool FramesTable::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QKeySequence pressed(key->keyCombination());
        for (QAction* action : {copy_, sort_}) {
            if (key->matches(QKeySequence::Copy) ? action == copy_ : action->shortcut() == pressed) {
                action->trigger();
                return true;
            }
        }
    }
    return QDockWidget::eventFilter(watched, event);
}

void FramesTable::ShowChosenFrame()
{
    if (following_ || loading_)
        return;
    const QModelIndex current = view_->currentIndex();
    if (!current.isValid())
        return;
    const qlonglong n = current.data(FramesModel::FrameNumberRole).toLongLong();
    if (n >= 1 && n != owner_.CurrentFrame())
        owner_.GoTo(n);
}

void FramesTable::ChooseRowOf(std::int64_t n)
{
    if (n < 1 || n > model_->FrameRows())
        return;
    const QModelIndex row = sorted_->mapFromSource(model_->index(FramesModel::RowOfFrame(n), 0));
    if (!row.isValid() || view_->currentIndex().row() == row.row())
        return;
    following_ = true;
    const int column = view_->currentIndex().isValid() ? view_->currentIndex().column() : 0;
    view_->selectionModel()->setCurrentIndex(sorted_->index(row.row(), column),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view_->scrollTo(row);
    following_ = false;
}

QString FramesTable::SelectedText() const
{
    // Rows in the order shown, columns in the order of the header.
    std::map<int, std::set<int>> cells;
    std::set<int> columns;
    for (const QModelIndex& index : view_->selectionModel()->selectedIndexes()) {
        const int visual = view_->horizontalHeader()->visualIndex(index.column());
        cells[index.row()].insert(visual);
        columns.insert(visual);
    }
    if (cells.empty())
        return {};
    QStringList lines;
    QStringList header;
    for (int visual : columns)
        header << sorted_->headerData(view_->horizontalHeader()->logicalIndex(visual), Qt::Horizontal).toString();
    lines << header.join(QLatin1Char('\t'));
    for (const auto& [row, chosen] : cells) {
        QStringList line;
        for (int visual : columns) {
            const int column = view_->horizontalHeader()->logicalIndex(visual);
            // Tabs and line breaks inside a cell would split it.
            QString text = chosen.count(visual) != 0 ? sorted_->index(row, column).data().toString() : QString();
            text.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
            line << text;
        }
        lines << line.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

}  // namespace qire
