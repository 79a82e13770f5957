// File > Export CSV: the frames of the load on display written as the same
// CSV that qire-decode writes for the log or recording (same columns, same
// numbers, where and when each frame was heard, one writer for both),
// whole or not at all.
#pragma once

#include "qire/files/file_result.h"

#include <QObject>
#include <QString>

#include <functional>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace qire {

class TelemetryOwner;

class CsvExport : public QObject {
    Q_OBJECT

public:
    // Asks where to write, starting from `suggested`; empty means cancelled.
    using FileChooser = std::function<QString(QWidget* parent, const QString& suggested)>;

    CsvExport(QWidget* window, TelemetryOwner& owner);

    // The menu's handler: the dialog, then Export with its answer.
    void ExportFromMenu();

    // Writes the CSV to `path`; says in the status line what became of it,
    // and in a message box why it failed.
    FileResult Export(const QString& path);

    // The name the dialog proposes: the log's, ending in ".csv".
    QString SuggestedName() const;

    // Tests put their own chooser in place of the dialog.
    void SetChooser(FileChooser chooser) { chooser_ = std::move(chooser); }

private:
    QWidget* window_;
    TelemetryOwner& owner_;
    FileChooser chooser_;
};

}  // namespace qire
