/*
 * Shows the editor's progress reports in a cancellable TaskProgressDialog. The constructor
 * installs Report as the editor's OnProgress handler and the destructor removes it. Report times
 * each operation from its 0% report, creates the dialog only after showAfter_, returns the Cancel
 * state through the cancel flag, and calls Finish at 100% or on cancel.
 */
#include "app/progress_reporter.h"

#include "app/task_progress_dialog.h"

#include "editor/core/hex_editor_core.h"

namespace quillon::app {

namespace {

// Find reports fall back to the plain search text, without the file name.
QString ProgressText(HexProgressKind kind, const std::string& name) {
    const QString file = QString::fromStdString(name);
    switch (kind) {
    case HexProgressKind::pkLoad:
        return QString::fromUtf8("Загрузка %1").arg(file);
    case HexProgressKind::pkSave:
        return QString::fromUtf8("Сохранение %1").arg(file);
    case HexProgressKind::pkFind:
        break;
    }
    return QString::fromUtf8("Поиск");
}

} // namespace

ProgressReporter::ProgressReporter(HexEditorCore& editor, QWidget* window,
                                   std::chrono::milliseconds showAfter)
    : editor_(editor), window_(window), showAfter_(showAfter) {
    editor_.OnProgress = [this](HexProgressKind kind, const std::string& name, std::uint8_t percent,
                                bool& cancel) {
        Report(kind, name, percent, cancel);
    };
}

ProgressReporter::~ProgressReporter() {
    // Without this the editor could call a handler bound to a destroyed reporter.
    editor_.OnProgress = nullptr;
}

void ProgressReporter::Report(HexProgressKind kind, const std::string& name, int percent,
                              bool& cancel) {
    // A 0% report starts a new operation, so a dialog left by one that never reached 100% is
    // closed first.
    if (percent == 0 || !running_.isValid()) {
        Finish();
        running_.start();
    }
    // With the 500 ms default, an operation that reaches 100% within half a second never shows a
    // dialog.
    if (!dialog_ && running_.elapsed() >= showAfter_.count() && percent < 100) {
        dialog_ = std::make_unique<TaskProgressDialog>(window_, true);
        dialog_->setRange(0, 100);
        dialog_->show();
    }
    if (dialog_) {
        dialog_->setLabelText(ProgressText(kind, name));
        // A modal progress dialog lets pending events (and the Cancel button) run here.
        dialog_->setValue(percent);
        cancel = dialog_->wasCanceled();
    }
    if (percent >= 100 || cancel) {
        Finish();
    }
}

void ProgressReporter::Finish() {
    running_.invalidate();
    dialog_.reset();
}

} // namespace quillon::app
