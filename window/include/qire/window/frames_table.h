// View > Frames: a dock with the table of all frames of the load. Choosing
// a frame row shows that frame (the navigator follows), and moving the
// navigator chooses its row. The header sorts by a column; Ctrl+C copies
// the chosen cells as tab-separated text for a spreadsheet; Ctrl+Shift+O
// sorts by the current cell's column without the mouse. The dock floats
// beside the window by default, whose client area keeps its fixed size.
#pragma once

#include <QDockWidget>

#include <cstdint>

QT_BEGIN_NAMESPACE
class QAction;
class QTableView;
QT_END_NAMESPACE

namespace qire {

class FramesModel;
class FramesSortModel;
class TelemetryOwner;

class FramesTable : public QDockWidget {
    Q_OBJECT

public:
    FramesTable(QWidget* parent, TelemetryOwner& owner);

    FramesModel& Model() { return *model_; }
    QTableView& View() { return *view_; }
    // Copies the chosen cells, as SelectedText() gives them.
    QAction& CopyAction() { return *copy_; }
    // Sorts by the current cell's column (Ctrl+Shift+O; again: the other way).
    QAction& SortAction() { return *sort_; }

    // The chosen cells as text: a header line of their columns, then one
    // line per chosen row in the order shown, cells separated by tabs.
    QString SelectedText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The view's current row changed: show its frame.
    void ShowChosenFrame();
    // The owner shows frame n: make its row the current one.
    void ChooseRowOf(std::int64_t n);

    TelemetryOwner& owner_;
    FramesModel* model_ = nullptr;
    FramesSortModel* sorted_ = nullptr;
    QTableView* view_ = nullptr;
    QAction* copy_ = nullptr;
    QAction* sort_ = nullptr;
    bool following_ = false;  // the view is being moved to the owner's frame
    bool loading_ = false;    // a load is changing the rows
    bool columnsToFit_ = false;  // a load came while the table was hidden
};

}  // namespace qire
