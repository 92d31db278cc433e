/*
 * Opens phone documents and moves files and seem data between the editor and P2K phones. The
 * constructor builds the message boxes, the open dialog and a PhoneArrivals, points the hot-plug
 * source at that PhoneArrivals, and registers itself with DocumentCommands as both phone document
 * handler and open handler. The destructor undoes both registrations and gives hot-plug changes
 * back to RouteDeviceChanges. Each read or write goes through RunPhoneTask, which holds a
 * PhoneTask so device changes wait, shows a busy cursor, and feeds progress from the routines into
 * a delayed progress dialog. Reads can be cancelled and reach the stream only on success; writes
 * cannot be cancelled.
 */
#include "app/phone_commands.h"

#include "app/busy_cursor.h"
#include "app/document_commands.h"
#include "app/phone_components.h"
#include "app/task_progress_dialog.h"
#include "editor/core/hex_editor_ex_core.h"
#include "phone/device_change_router.h"

#include <QApplication>
#include <QElapsedTimer>

namespace quillon::app {

namespace {

// A dialog with the bytes moved so far, shown once the task has run for `delay`. It is modal to
// the whole application, so the events it lets through cannot start another command; reads
// can be cancelled from it, writes run to their end.
class PhoneProgress {
public:
    PhoneProgress(QWidget* window, std::int64_t total, bool cancellable,
                  std::chrono::milliseconds delay)
        : window_(window), total_(total), cancellable_(cancellable), delay_(delay) {
        running_.start();
    }

    // Before the delay has passed, no dialog appears and the call just returns true, so short
    // transfers show nothing. After that, the dialog is created once and updated on every call.
    bool Step(std::int64_t done) {
        if (!dialog_ && running_.elapsed() < delay_.count()) {
            return true;
        }
        if (!dialog_) {
            Show();
        }
        dialog_->setLabelText(QString::fromUtf8("Обмен данными с телефоном: %1 байт").arg(done));
        if (total_ > 0) {
            // Percent of total: 500 of 2000 bytes shows 25. Reads pass a total of 0, so they keep
            // the busy indicator and no value is set.
            dialog_->setValue(static_cast<int>(done * 100 / total_));
        }
        // Lets the dialog paint and take a Cancel click in the middle of the transfer.
        QApplication::processEvents();
        // A write stopped half-way would leave the phone's file cut short, so even Escape on the
        // dialog does not stop one.
        return !cancellable_ || !dialog_->wasCanceled();
    }

private:
    void Show() {
        dialog_ = std::make_unique<TaskProgressDialog>(window_, cancellable_);
        dialog_->setObjectName("PhoneProgress");
        // A 0..0 range gives Qt's busy indicator when the size is unknown.
        dialog_->setRange(0, total_ > 0 ? 100 : 0);
        dialog_->show();
    }

    QWidget* window_;
    std::int64_t total_;
    bool cancellable_;
    std::chrono::milliseconds delay_;
    QElapsedTimer running_;
    // Released with the PhoneProgress at the end of RunPhoneTask, which takes the dialog down.
    std::unique_ptr<TaskProgressDialog> dialog_;
};

// A view of the document's bytes, not a copy. It is valid only while the document stays unchanged,
// which holds for the length of a write.
std::span<const std::uint8_t> BytesOf(const HexEditorExCore& document) {
    return {document.Data(), static_cast<std::size_t>(document.DataLength())};
}

} // namespace

// The routines' boxes, shown with the usual arrow cursor in the middle of a busy task.
class PhoneCommands::PromptMessages final : public PhoneMessages {
public:
    explicit PromptMessages(const CommandContext& context) : context_(context) {}

    void ShowError(const std::string& text) override {
        Show(UserPrompts::MessageKind::Error, text);
    }
    void ShowInformation(const std::string& text) override {
        Show(UserPrompts::MessageKind::Information, text);
    }

private:
    void Show(UserPrompts::MessageKind kind, const std::string& text) {
        // Pushes an arrow over the busy task's cursor on Qt's override-cursor stack. The restore
        // below pops it, so the busy cursor comes back when the box closes.
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        context_.prompts->Message(context_.window, kind, QString::fromStdString(text));
        QApplication::restoreOverrideCursor();
    }

    const CommandContext& context_;
};

PhoneCommands::PhoneCommands(PhoneComponents& phones, HotPlugSource* hotPlug,
                             DocumentCommands& documents, const CommandContext& context)
    : phones_(phones), hotPlug_(hotPlug), documents_(documents), context_(context),
      messages_(std::make_unique<PromptMessages>(context_)), routines_(*messages_),
      dialog_(std::make_unique<PhoneOpenDialog>(phones.P2K(), *messages_, context.window)) {
    dialog_->setObjectName("PhoneOpenDialog");
    // Created after dialog_, which its refresh callback uses.
    arrivals_ = std::make_unique<PhoneArrivals>(phones.P2K(), phones.AT(), phones.MMC(),
                                                [this] { dialog_->RefreshPhoneList(); });
    if (hotPlug_ != nullptr) {
        // The handler captures this, so the destructor must replace it.
        hotPlug_->SetHandler([this](DeviseFamily family, DeviceChangeKind kind) {
            arrivals_->DeviceChange(family, kind);
        });
    }
    documents_.SetPhoneDocuments(this);
    documents_.SetPhoneOpenHandler([this](DocumentKind kind) { Open(kind); });
}

PhoneCommands::~PhoneCommands() {
    documents_.SetPhoneOpenHandler(nullptr);
    documents_.SetPhoneDocuments(nullptr);
    if (hotPlug_ != nullptr) {
        // Puts a handler in place of the one that captures this, handing the source and the three
        // components to RouteDeviceChanges.
        RouteDeviceChanges(*hotPlug_, phones_.P2K(), phones_.AT(), phones_.MMC());
    }
}

void PhoneCommands::Open(DocumentKind kind) {
    // hodPhoneFile opens the dialog in file mode, and any other kind opens it in seem mode.
    // Nothing opens unless the dialog is accepted.
    const int mode = kind == hodPhoneFile ? PhoneOpenDialog::kFileMode : PhoneOpenDialog::kSeemMode;
    if (dialog_->Execute(mode)) {
        documents_.OpenDocument(kind, dialog_->ObjectName(), dialog_->PhoneIndex());
    }
}

PhoneIdentity PhoneCommands::Identify(int phoneIndex) {
    return IdentifyPhone(phones_.P2K().DeviseList(), phoneIndex);
}

bool PhoneCommands::ReadPhoneFile(const PhoneIdentity& phone, const QString& path,
                                  HexStream& into) {
    MotoP2KModemItem* item = FindPhone(phones_.P2K().DeviseList(), phone);
    // The name is built before the call because the lambda captures it by reference, and it must
    // live until Read returns.
    const std::string name = path.toStdString();
    return Read(
        [&](std::vector<std::uint8_t>& bytes) {
            return routines_.ReadPhoneFile(item, name, bytes);
        },
        into);
}

bool PhoneCommands::ReadPhoneSeem(const PhoneIdentity& phone, const QString& seemName,
                                  HexStream& into) {
    MotoP2KModemItem* item = FindPhone(phones_.P2K().DeviseList(), phone);
    const std::string name = seemName.toStdString();
    return Read(
        [&](std::vector<std::uint8_t>& bytes) {
            return routines_.ReadPhoneSeem(item, name, bytes);
        },
        into);
}

bool PhoneCommands::WritePhoneFile(const PhoneIdentity& phone, const QString& path,
                                   const HexEditorExCore& document) {
    MotoP2KModemItem* item = FindPhone(phones_.P2K().DeviseList(), phone);
    const std::string name = path.toStdString();
    return Write([&] { return routines_.WritePhoneFile(item, name, BytesOf(document)); },
                 document.DataLength());
}

bool PhoneCommands::WritePhoneSeem(const PhoneIdentity& phone, const QString& seemName,
                                   const HexEditorExCore& document) {
    MotoP2KModemItem* item = FindPhone(phones_.P2K().DeviseList(), phone);
    const std::string name = seemName.toStdString();
    return Write([&] { return routines_.WritePhoneSeem(item, name, BytesOf(document)); },
                 document.DataLength());
}

bool PhoneCommands::Read(const std::function<PhoneTransfer(std::vector<std::uint8_t>&)>& read,
                         HexStream& into) {
    std::vector<std::uint8_t> bytes;
    // Bytes gather in a local buffer. A failed or cancelled read leaves the stream untouched.
    const PhoneTransfer result = RunPhoneTask([&] { return read(bytes); }, 0, true);
    if (!result.ok) {
        return false;
    }
    into.Write(bytes.data(), bytes.size());
    return true;
}

bool PhoneCommands::Write(const std::function<PhoneTransfer()>& write, std::int64_t total) {
    // Writes pass the document length as total, so their dialog shows a percentage, and they
    // cannot be cancelled.
    return RunPhoneTask(write, total, false).ok;
}

PhoneTransfer PhoneCommands::RunPhoneTask(const std::function<PhoneTransfer()>& task,
                                          std::int64_t total, bool cancellable) {
    // Declared first, so it is destroyed last. Waiting device changes are routed only after the
    // progress dialog has closed and the busy cursor is gone.
    const PhoneArrivals::PhoneTask running(*arrivals_);
    const BusyCursorScope busy;
    PhoneProgress progress(context_.window, total, cancellable, progressDelay_);
    routines_.SetProgress([&progress](std::int64_t done) { return progress.Step(done); });
    const PhoneTransfer result = task();
    // Cleared so the routines keep no callback into the local progress after it is destroyed.
    routines_.SetProgress(nullptr);
    return result;
}

} // namespace quillon::app
