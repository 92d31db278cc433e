#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>

#include "app/command_context.h"
#include "app/document_source.h"

namespace quillon {
class HexEditorEx;
}

namespace quillon::app {

class ActionSet;
class EditorEvents;
class ProgressReporter;

// "1023 b", "1.00 Kb", "1.00 Mb": bytes below 1024, kilobytes below 1048576, then megabytes, with
// the locale's decimal separator.
QString FormatSize(qint64 size);

// What the panel shows of a newly opened document.
struct DocumentFacts {
    DocumentInfo info;
    qint64 size = 0;
    std::int32_t position = 0;
    std::int32_t length = 0;
};

// The document's life: open, close, save, save as, import, copy to file, select all, update,
// print and exit, and the enabled state of the commands that need a document. What happens on
// Ctrl+S is Save() here.
class DocumentCommands : public QObject {
    Q_OBJECT

public:
    // Asks for a phone document of the kind (hodPhoneFile or hodPhoneSeem) and opens it.
    using PhoneOpenHandler = std::function<void(DocumentKind kind)>;
    // Shows the print preview.
    using PrintPreviewHandler = std::function<void()>;

    DocumentCommands(const ActionSet& actions, HexEditorEx& editor, EditorEvents& events,
                     const CommandContext& context, std::chrono::milliseconds progressDelay,
                     QObject* parent = nullptr);
    ~DocumentCommands() override;

    // Replaces the document with one of the kind; raises what the load raised. A load that fails
    // before the editor is touched leaves the old document, its source and its marks; one that
    // fails later (a read error, a cancelled load) leaves no document.
    void OpenDocument(DocumentKind kind, const QString& name, int phoneIndex);
    const DocumentSource& Source() const { return *source_; }
    const DocumentFacts& Facts() const { return facts_; }

    // The phone documents' services (null: none).
    void SetPhoneDocuments(PhoneDocuments* phones) { phones_ = phones; }
    // The phone open commands call this; without it they say phone support is missing.
    void SetPhoneOpenHandler(PhoneOpenHandler handler) { phoneOpen_ = std::move(handler); }
    void SetPrintPreviewHandler(PrintPreviewHandler handler) { printPreview_ = std::move(handler); }
    ProgressReporter& Progress() { return *progress_; }

    void Save();
    void SaveAs();
    void CopyToFile();
    void Import();
    void OpenComputerFile();
    // Opens the file as File, Open does once the user picked it, errors in the error box
    // (the program's command line).
    void OpenComputerFile(const QString& path);
    void Close();

signals:
    // A document was opened or closed (marks, bookmarks and the panel start afresh).
    void DocumentOpened(const quillon::app::DocumentFacts& facts);

private:
    void Connect(const char* action, const std::function<void()>& handler);
    void AdoptSource(std::unique_ptr<DocumentSource> source);
    // Runs a load into the editor; one that fails after the old document is gone leaves no
    // document, so that a later Save cannot write the remains over the old source.
    void LoadIntoEditor(const std::function<void()>& load);
    void EnableDocumentCommands(bool enabled);
    void OpenPhone(DocumentKind kind);
    // Runs a command that may load or save, closing the progress dialog however it ends.
    void Run(const std::function<void()>& command);

    const ActionSet& actions_;
    HexEditorEx& editor_;
    EditorEvents& events_;
    CommandContext context_;
    std::unique_ptr<ProgressReporter> progress_;
    std::unique_ptr<DocumentSource> source_;
    DocumentFacts facts_;
    PhoneDocuments* phones_ = nullptr;
    PhoneOpenHandler phoneOpen_;
    PrintPreviewHandler printPreview_;
};

} // namespace quillon::app
