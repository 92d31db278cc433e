#pragma once

#include "app/command_context.h"
#include "app/document_source.h"
#include "app/phone_arrivals.h"
#include "app/phone_documents.h"
#include "app/phone_open_dialog.h"

#include <chrono>
#include <functional>
#include <memory>

namespace quillon {
class HotPlugSource;
}

namespace quillon::app {

class DocumentCommands;
class PhoneComponents;

// The phone side of the main window: the two phone open commands with their dialog, the reads
// and writes of phone documents, and what happens when phones arrive. Phone work runs on the
// window's thread; the window shows a busy cursor meanwhile, and a task that takes longer than
// ProgressDelay() shows how many bytes have moved in a dialog that is modal to the whole
// application, so that no second command can start inside it.
class PhoneCommands final : public PhoneDocuments {
public:
    PhoneCommands(PhoneComponents& phones, HotPlugSource* hotPlug, DocumentCommands& documents,
                  const CommandContext& context);
    ~PhoneCommands() override;
    PhoneCommands(const PhoneCommands&) = delete;
    PhoneCommands& operator=(const PhoneCommands&) = delete;

    PhoneOpenDialog& Dialog() { return *dialog_; }
    PhoneArrivals& Arrivals() { return *arrivals_; }

    std::chrono::milliseconds ProgressDelay() const { return progressDelay_; }
    void SetProgressDelay(std::chrono::milliseconds delay) { progressDelay_ = delay; }

    PhoneIdentity Identify(int phoneIndex) override;
    bool ReadPhoneFile(const PhoneIdentity& phone, const QString& path, HexStream& into) override;
    bool ReadPhoneSeem(const PhoneIdentity& phone, const QString& seemName,
                       HexStream& into) override;
    bool WritePhoneFile(const PhoneIdentity& phone, const QString& path,
                        const HexEditorExCore& document) override;
    bool WritePhoneSeem(const PhoneIdentity& phone, const QString& seemName,
                        const HexEditorExCore& document) override;

private:
    class PromptMessages;

    void Open(DocumentKind kind);
    bool Read(const std::function<PhoneTransfer(std::vector<std::uint8_t>&)>& read,
              HexStream& into);
    bool Write(const std::function<PhoneTransfer()>& write, std::int64_t total);
    PhoneTransfer RunPhoneTask(const std::function<PhoneTransfer()>& task, std::int64_t total,
                               bool cancellable);

    PhoneComponents& phones_;
    HotPlugSource* hotPlug_;
    DocumentCommands& documents_;
    CommandContext context_;
    std::unique_ptr<PromptMessages> messages_;
    PhoneDocumentRoutines routines_;
    std::unique_ptr<PhoneOpenDialog> dialog_;
    std::unique_ptr<PhoneArrivals> arrivals_;
    std::chrono::milliseconds progressDelay_{500};
};

} // namespace quillon::app
