/*
 * Owns the source of the current document and binds the file and edit actions to opening, closing,
 * saving, importing and copying. Each action goes through Run, which passes it to the shared
 * CommandContext and then closes the progress dialog. Opening builds a DocumentSource and loads it
 * while LoadIntoEditor watches for editor changes. AdoptSource then swaps the source in, clears
 * bookmarks, refreshes the facts, enables or disables the document commands and emits
 * DocumentOpened. Closing is opening the hodNone kind.
 */
#include "app/document_commands.h"

#include <QAction>
#include <QLocale>
#include <QSaveFile>
#include <QWidget>
#include <algorithm>
#include <stdexcept>

#include "app/action_table.h"
#include "app/editor_events.h"
#include "app/progress_reporter.h"
#include "editor/core/hex_memory_stream.h"
#include "editor/widget/hex_editor_ex.h"

namespace quillon::app {

namespace {

// The commands that need a document, enabled exactly while one is open.
const char* const kDocumentCommands[] = {
    "M1_File_Save",    "M1_File_SaveAs",  "M1_File_Close",   "M2_Edit_SetAll",  "M2_Edit_Import",
    "M3_Find_Find",    "M3_Find_Replase", "M3_Find_Next",    "M4_View_Update",  "M5_Pos_SetPos",
    "M5_Pos_SetStart", "M5_Pos_SetEnd",   "M5_Pos_Copy_Dec", "M5_Pos_Copy_Hex", "M5_Pos_Copy_Mark",
};

// A byte vector read as a stream, for loading imported bytes without binding the editor.
class BytesStream final : public HexStream {
public:
    // Takes the vector by value and moves it in, so the stream owns its bytes.
    explicit BytesStream(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

    std::int64_t Size() const override { return static_cast<std::int64_t>(bytes_.size()); }
    std::int64_t Position() const override { return position_; }
    void SetPosition(std::int64_t position) override { position_ = position; }
    // Copies at most what remains after position_, and nothing once position_ reaches the end. For
    // example, size 10, position 8 and count 5 copy 2 bytes.
    std::size_t Read(void* buffer, std::size_t count) override {
        const auto available =
            static_cast<std::size_t>(std::max<std::int64_t>(0, Size() - position_));
        const std::size_t n = std::min(count, available);
        std::copy_n(bytes_.data() + position_, n, static_cast<std::uint8_t*>(buffer));
        position_ += static_cast<std::int64_t>(n);
        return n;
    }
    // The stream is only ever read from; any write raises.
    void Write(const void*, std::size_t) override { throw std::logic_error("read-only stream"); }

private:
    std::vector<std::uint8_t> bytes_;
    std::int64_t position_ = 0;
};

// QSaveFile writes to a temporary file and replaces the target only on commit, so a failure leaves
// an existing file as it was. Open, short write and commit failures all raise with the path and
// Qt's error text.
void WriteWholeFile(const QString& path, const std::uint8_t* bytes, std::int64_t count) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char*>(bytes), count) != count || !file.commit()) {
        throw std::runtime_error(QString::fromUtf8("Не удалось записать файл %1: %2")
                                     .arg(path, file.errorString())
                                     .toStdString());
    }
}

} // namespace

// 1023 gives "1023 b", 1536 gives "1.50 Kb" and 1048576 gives "1.00 Mb". Only the Kb and Mb forms
// go through the locale.
QString FormatSize(qint64 size) {
    const QLocale locale;
    if (size < 1024) {
        return QString("%1 b").arg(size);
    }
    if (size < 1048576) {
        return locale.toString(static_cast<double>(size) / 1024.0, 'f', 2) + " Kb";
    }
    return locale.toString(static_cast<double>(size) / 1048576.0, 'f', 2) + " Mb";
}

DocumentCommands::DocumentCommands(const ActionSet& actions, HexEditorEx& editor,
                                   EditorEvents& events, const CommandContext& context,
                                   std::chrono::milliseconds progressDelay, QObject* parent)
    : QObject(parent), actions_(actions), editor_(editor), events_(events), context_(context),
      progress_(std::make_unique<ProgressReporter>(editor.Core(), context.window, progressDelay)),
      source_(MakeDocumentSource(hodNone, {}, -1, nullptr)) {
    Connect("M1_File_Open_Comp_File", [this] { OpenComputerFile(); });
    Connect("M1_File_Open_Phone_File", [this] { OpenPhone(hodPhoneFile); });
    Connect("M1_File_Open_Phone_Seem", [this] { OpenPhone(hodPhoneSeem); });
    Connect("M1_File_Close", [this] { Close(); });
    Connect("M1_File_Save", [this] { Save(); });
    Connect("M1_File_SaveAs", [this] { SaveAs(); });
    Connect("M2_Edit_CopyFile", [this] { CopyToFile(); });
    Connect("M2_Edit_Import", [this] { Import(); });
    Connect("M2_Edit_SetAll", [this] { editor_.Core().SelectAll(); });
    Connect("M4_View_Update", [this] { editor_.Core().UpdateGutter(); });
    // Without a registered handler, print preview does nothing.
    Connect("M1_Print_View", [this] {
        if (printPreview_) {
            printPreview_();
        }
    });
    Connect("M1_Exit", [this] { context_.window->close(); });
}

DocumentCommands::~DocumentCommands() = default;

void DocumentCommands::Connect(const char* action, const std::function<void()>& handler) {
    // The handler is captured by value, so it outlives this call.
    connect(actions_.Action(action), &QAction::triggered, this, [this, handler] { Run(handler); });
}

void DocumentCommands::Run(const std::function<void()>& command) {
    context_.Run(command);
    // Finish follows every command, failed or not, because context_.Run lets no error out.
    progress_->Finish();
}

void DocumentCommands::OpenDocument(DocumentKind kind, const QString& name, int phoneIndex) {
    auto source = MakeDocumentSource(kind, name, phoneIndex, phones_);
    LoadIntoEditor([&] { source->Load(editor_.ExCore()); });
    // Reached only when the load succeeded. A failed load raises past this line and leaves source_
    // as LoadIntoEditor left it.
    AdoptSource(std::move(source));
}

void DocumentCommands::LoadIntoEditor(const std::function<void()>& load) {
    // EditorEvents lives in this thread, so Changed arrives directly while load runs. The flag
    // then tells whether the old document was already altered before the failure.
    bool editorReplaced = false;
    const QMetaObject::Connection watch = connect(&events_, &EditorEvents::Changed, this,
                                                  [&editorReplaced] { editorReplaced = true; });
    try {
        load();
    } catch (...) {
        // The connection must be dropped before rethrowing, because its lambda refers to a local
        // that is about to go out of scope.
        disconnect(watch);
        if (editorReplaced) {
            // The old document is gone: nothing may be saved over its source any more.
            AdoptSource(MakeDocumentSource(hodNone, {}, -1, nullptr));
        }
        throw;
    }
    disconnect(watch);
}

void DocumentCommands::AdoptSource(std::unique_ptr<DocumentSource> source) {
    source_ = std::move(source);
    HexEditorCore& core = editor_.Core();
    core.SetBookmarks({});
    core.UpdateGutter();
    editor_.viewport()->update();
    facts_.info = source_->Describe();
    facts_.size = core.DataLength();
    facts_.position = core.SelectionStart();
    // length starts as the whole document, the same as size.
    facts_.length = core.DataLength();
    // After Close or a failed load the kind is hodNone, which disables every command in
    // kDocumentCommands.
    EnableDocumentCommands(source_->Kind() != hodNone);
    emit DocumentOpened(facts_);
}

void DocumentCommands::EnableDocumentCommands(bool enabled) {
    for (const char* name : kDocumentCommands) {
        actions_.Action(name)->setEnabled(enabled);
    }
}

void DocumentCommands::OpenComputerFile() {
    const QString path = context_.prompts->OpenFileName(context_.window);
    if (!path.isEmpty()) {
        OpenDocument(hodComputerFile, path, -1);
    }
}

void DocumentCommands::OpenComputerFile(const QString& path) {
    // path is captured by reference, which holds because Run calls the lambda before returning.
    // Errors end in the error box instead of reaching the caller.
    Run([this, &path] { OpenDocument(hodComputerFile, path, -1); });
}

void DocumentCommands::OpenPhone(DocumentKind kind) {
    // Without a phone handler, the user only gets an information box.
    if (phoneOpen_) {
        phoneOpen_(kind);
        return;
    }
    context_.prompts->Message(context_.window, UserPrompts::MessageKind::Information,
                              QString::fromUtf8("Работа с телефоном пока недоступна"));
}

void DocumentCommands::Close() {
    OpenDocument(hodNone, {}, -1);
}

void DocumentCommands::Save() {
    // The source kind decides what happens: a computer file saves through the editor, and no
    // document does nothing.
    source_->WriteBack(editor_.ExCore());
}

void DocumentCommands::SaveAs() {
    const QString path = context_.prompts->SaveFileName(context_.window, source_->ProposeSaveAs());
    if (!path.isEmpty()) {
        // Writes to the chosen path through the editor core without replacing source_, so a later
        // Save still targets the original source.
        editor_.Core().SaveFile(path.toStdString(), false);
    }
}

void DocumentCommands::CopyToFile() {
    HexEditorCore& core = editor_.Core();
    // With nothing selected there is no dialog. The copy starts at the lower end, since the
    // selection start may lie past its end when selecting backwards.
    if (core.SelectionCount() <= 0) {
        return;
    }
    const QString path = context_.prompts->SaveFileName(context_.window, SaveProposal{});
    if (path.isEmpty()) {
        return;
    }
    HexMemoryStream range;
    core.WriteRangeToStream(range, std::min(core.SelectionStart(), core.SelectionEnd()),
                            core.SelectionCount());
    // count is positive here, so the stream holds at least one byte at address 0.
    WriteWholeFile(path, range.AddressOf(0), range.Size());
}

void DocumentCommands::Import() {
    const QString path = context_.prompts->OpenFileName(context_.window);
    if (path.isEmpty()) {
        return;
    }
    // The whole file is read before the editor is touched, so a read error leaves the document as
    // it was. A failure during the load itself goes through LoadIntoEditor's rule.
    BytesStream bytes(ReadWholeFile(path.toStdString()));
    LoadIntoEditor([&] { editor_.Core().LoadStream(bytes); });
}

} // namespace quillon::app
