#pragma once

#include <QProgressDialog>

namespace quillon::app {

// The progress of a task that runs with the window blocked behind it (a load, a save, a phone
// transfer). It stays up until the task ends: Escape and the close button cancel a task that can
// be cancelled and are ignored by one that cannot, so the window behind never takes input while
// the task still works on the document.
class TaskProgressDialog : public QProgressDialog {
public:
    TaskProgressDialog(QWidget* parent, bool cancellable);

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool cancellable_;
};

} // namespace quillon::app
