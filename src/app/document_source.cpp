#include "app/document_source.h"

#include "app/command_context.h"

#include <stdexcept>

#include "editor/core/hex_editor_ex_core.h"
#include "editor/core/hex_memory_stream.h"

namespace quillon::app {

namespace {

// No document: the editor holds an empty one.
class NoDocumentSource final : public DocumentSource {
public:
    NoDocumentSource() : DocumentSource(hodNone, {}, -1) {}

    DocumentInfo Describe() const override { return {}; }
    void Load(HexEditorExCore& editor) override { editor.NewDocument({}); }
    void WriteBack(HexEditorExCore&) override {}
    SaveProposal ProposeSaveAs() const override { return {}; }
};

// A file of this computer. Opening binds the editor to the file, so Save writes back to it
// (with the editor's backup); Import and Save As leave that binding alone.
class ComputerFileSource final : public DocumentSource {
public:
    explicit ComputerFileSource(const QString& path) : DocumentSource(hodComputerFile, path, -1) {}

    DocumentInfo Describe() const override {
        const SplitName split = SplitAtLastSlash(Name());
        return {split.fileName, split.folder, split.fileName};
    }
    void Load(HexEditorExCore& editor) override { editor.OpenFile(Name().toStdString()); }
    void WriteBack(HexEditorExCore& editor) override { editor.Save(); }
    SaveProposal ProposeSaveAs() const override {
        const SplitName split = SplitAtLastSlash(Name());
        return {false, split.fileName, split.folder};
    }
};

// A file or a seem of a phone in P2K mode, read whole into memory and written back whole to the
// phone it came from. A read that fails opens nothing; a write that fails leaves the document
// modified. The routines have told the user already, so both end the command quietly.
class PhoneSource final : public DocumentSource {
public:
    PhoneSource(DocumentKind kind, const QString& name, int phoneIndex, PhoneDocuments* phones)
        : DocumentSource(kind, name, phoneIndex), phones_(phones),
          phone_(phones != nullptr && phoneIndex >= 0 ? phones->Identify(phoneIndex)
                                                      : PhoneIdentity{}) {}

    DocumentInfo Describe() const override {
        if (Kind() == hodPhoneSeem) {
            return {Name(), {}, {}};
        }
        const SplitName split = SplitAtLastSlash(Name());
        return {split.fileName, split.folder, {}};
    }

    void Load(HexEditorExCore& editor) override {
        HexMemoryStream stream;
        if (PhoneIndex() >= 0 && phones_ != nullptr) {
            const bool read = Kind() == hodPhoneSeem
                                  ? phones_->ReadPhoneSeem(phone_, Name(), stream)
                                  : phones_->ReadPhoneFile(phone_, Name(), stream);
            if (!read) {
                throw CommandStopped();
            }
        }
        editor.NewDocument(Describe().shownName.toStdString());
        editor.LoadStream(stream);
    }

    void WriteBack(HexEditorExCore& editor) override {
        if (phones_ == nullptr) {
            throw std::runtime_error("Работа с телефоном недоступна");
        }
        const bool written = Kind() == hodPhoneSeem
                                 ? phones_->WritePhoneSeem(phone_, Name(), editor)
                                 : phones_->WritePhoneFile(phone_, Name(), editor);
        if (!written) {
            throw CommandStopped();
        }
        editor.SetIsModified(false);
    }

    SaveProposal ProposeSaveAs() const override {
        if (Kind() == hodPhoneSeem) {
            return {false, Name() + ".seem", {}};
        }
        return {false, SplitAtLastSlash(Name()).fileName, {}};
    }

private:
    PhoneDocuments* phones_;
    PhoneIdentity phone_;
};

} // namespace

SplitName SplitAtLastSlash(const QString& name) {
    const qsizetype slash = name.lastIndexOf('/');
    if (slash < 0) {
        return {name, {}};
    }
    const bool keepSlash = slash == 0 || name.at(slash - 1) == '/';
    return {name.mid(slash + 1), name.left(keepSlash ? slash + 1 : slash)};
}

std::unique_ptr<DocumentSource> MakeDocumentSource(DocumentKind kind, const QString& name,
                                                   int phoneIndex, PhoneDocuments* phones) {
    switch (kind) {
    case hodComputerFile:
        return std::make_unique<ComputerFileSource>(name);
    case hodPhoneFile:
    case hodPhoneSeem:
        return std::make_unique<PhoneSource>(kind, name, phoneIndex, phones);
    case hodNone:
        break;
    }
    return std::make_unique<NoDocumentSource>();
}

} // namespace quillon::app
