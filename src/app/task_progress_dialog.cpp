/*
 * A progress dialog that blocks the whole application, shows at once and stays at 100% until its
 * owner destroys it.
 */
#include "app/task_progress_dialog.h"

#include <QCloseEvent>

namespace quillon::app {

TaskProgressDialog::TaskProgressDialog(QWidget* parent, bool cancellable)
    : QProgressDialog(parent), cancellable_(cancellable) {
    setWindowTitle(QStringLiteral("Quillon"));
    setWindowModality(Qt::ApplicationModal);
    setAutoClose(false);
    setAutoReset(false);
    setMinimumDuration(0);
    if (cancellable_) {
        setCancelButtonText(QString::fromUtf8("Отмена"));
    } else {
        setCancelButton(nullptr);
    }
}

void TaskProgressDialog::reject() {
    if (cancellable_) {
        cancel();
    }
}

void TaskProgressDialog::closeEvent(QCloseEvent* event) {
    event->ignore();
    // Closing never hides the dialog; it only cancels when the task is cancellable.
    reject();
}

} // namespace quillon::app
