/*
 * Implements UserPrompts with Qt's standard dialogs. The open and save file dialogs are created on
 * first use and kept, so each one remembers its folder and selection between calls. The input box
 * and the message boxes are made anew each time.
 */
#include "app/user_prompts.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QUrl>

namespace quillon::app {

// Defined here, where QFileDialog is a complete type, because the unique_ptr members must destroy
// it.
DesktopPrompts::DesktopPrompts() = default;
DesktopPrompts::~DesktopPrompts() = default;

QFileDialog& DesktopPrompts::Dialog(std::unique_ptr<QFileDialog>& dialog, QWidget* parent,
                                    bool save) {
    // Parent, filter and modes are set only on creation; the parent passed in later calls is not
    // used.
    if (!dialog) {
        dialog = std::make_unique<QFileDialog>(parent);
        dialog->setNameFilter(QStringLiteral("Any File (*)"));
        dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    }
    return *dialog;
}

QString DesktopPrompts::OpenFileName(QWidget* parent) {
    QFileDialog& dialog = Dialog(openDialog_, parent, false);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().first();
}

QString DesktopPrompts::SaveFileName(QWidget* parent, const SaveProposal& proposal) {
    QFileDialog& dialog = Dialog(saveDialog_, parent, true);
    // With keepPrevious the dialog opens on whatever folder and name it held last time.
    if (!proposal.keepPrevious) {
        if (!proposal.folder.isEmpty()) {
            dialog.setDirectory(proposal.folder);
        }
        dialog.selectFile(proposal.fileName);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().first();
}

QString DesktopPrompts::InputText(QWidget* parent, const QString& caption, const QString& prompt,
                                  const QString& defaultText) {
    bool ok = false;
    const QString text =
        QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, defaultText, &ok);
    // A cancelled box gives back the default text, so callers cannot tell a cancel from accepting
    // the default unchanged.
    return ok ? text : defaultText;
}

void DesktopPrompts::Message(QWidget* parent, MessageKind kind, const QString& text) {
    if (kind == MessageKind::Error) {
        QMessageBox::critical(parent, QStringLiteral("Quillon"), text);
    } else {
        QMessageBox::information(parent, QStringLiteral("Quillon"), text);
    }
}

void DesktopPrompts::OpenUrl(const QString& url) {
    QDesktopServices::openUrl(QUrl(url));
}

} // namespace quillon::app
