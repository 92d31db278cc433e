#pragma once

#include <QString>
#include <memory>

class QFileDialog;
class QWidget;

namespace quillon::app {

// What the save dialog is prepared with before it opens; an empty proposal keeps what the dialog
// showed last time.
struct SaveProposal {
    bool keepPrevious = true;
    QString fileName;
    QString folder;
};

// Everything the commands ask of the user or show to them, behind one interface so that the
// window can be driven by tests without modal dialogs.
class UserPrompts {
public:
    enum class MessageKind { Error, Information };

    virtual ~UserPrompts() = default;
    // The chosen path, empty when cancelled. Open and Import share one dialog.
    virtual QString OpenFileName(QWidget* parent) = 0;
    // The chosen path, empty when cancelled. Save As and Copy to file share one dialog.
    virtual QString SaveFileName(QWidget* parent, const SaveProposal& proposal) = 0;
    // The typed text, or the default text when the box is cancelled.
    virtual QString InputText(QWidget* parent, const QString& caption, const QString& prompt,
                              const QString& defaultText) = 0;
    // A message box with one OK button.
    virtual void Message(QWidget* parent, MessageKind kind, const QString& text) = 0;
    virtual void OpenUrl(const QString& url) = 0;
};

// The real dialogs: Qt's file dialogs (kept between uses), input box, message boxes and the
// desktop's browser.
class DesktopPrompts : public UserPrompts {
public:
    DesktopPrompts();
    ~DesktopPrompts() override;

    QString OpenFileName(QWidget* parent) override;
    QString SaveFileName(QWidget* parent, const SaveProposal& proposal) override;
    QString InputText(QWidget* parent, const QString& caption, const QString& prompt,
                      const QString& defaultText) override;
    void Message(QWidget* parent, MessageKind kind, const QString& text) override;
    void OpenUrl(const QString& url) override;

private:
    QFileDialog& Dialog(std::unique_ptr<QFileDialog>& dialog, QWidget* parent, bool save);

    std::unique_ptr<QFileDialog> openDialog_;
    std::unique_ptr<QFileDialog> saveDialog_;
};

} // namespace quillon::app
