#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <chrono>
#include <memory>
#include <string>

#include "editor/core/hex_types.h"

class QProgressDialog;
class QWidget;

namespace quillon {
class HexEditorCore;
}

namespace quillon::app {

// Shows loads and saves that take longer than `showAfter` in a progress dialog fed by the
// editor's progress reports. Its Cancel button cancels the operation ("Operation Cancelled").
// While the dialog is hidden no event is processed, so no second command can start inside a
// running one; once shown it is modal to the whole application.
class ProgressReporter : public QObject {
public:
    ProgressReporter(HexEditorCore& editor, QWidget* window,
                     std::chrono::milliseconds showAfter = std::chrono::milliseconds(500));
    ~ProgressReporter() override;

    // The dialog of the running operation, null while none is shown.
    QProgressDialog* Dialog() const { return dialog_.get(); }
    // Closes the dialog of an operation that ended early (an error before its last report).
    void Finish();

private:
    void Report(HexProgressKind kind, const std::string& name, int percent, bool& cancel);

    HexEditorCore& editor_;
    QWidget* window_;
    std::chrono::milliseconds showAfter_;
    QElapsedTimer running_;
    std::unique_ptr<QProgressDialog> dialog_;
};

} // namespace quillon::app
