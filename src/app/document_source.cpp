#include "app/document_source.h"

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

// A file or a seem of a phone in P2K mode, read whole into memory and written back whole.
class PhoneSource final : public DocumentSource {
public:
    PhoneSource(DocumentKind kind, const QString& name, int phoneIndex, PhoneDocuments* phones)
        : DocumentSource(kind, name, phoneIndex), phones_(phones) {}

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
            if (Kind() == hodPhoneSeem) {
                phones_->ReadPhoneSeem(PhoneIndex(), Name(), stream);
            } else {
                phones_->ReadPhoneFile(PhoneIndex(), Name(), stream);
            }
        }
        editor.NewDocument(Describe().shownName.toStdString());
        editor.LoadStream(stream);
    }

    void WriteBack(HexEditorExCore& editor) override {
        if (phones_ == nullptr) {
            throw std::runtime_error("Работа с телефоном недоступна");
        }
        if (Kind() == hodPhoneSeem) {
            phones_->WritePhoneSeem(PhoneIndex(), Name(), editor);
        } else {
            phones_->WritePhoneFile(PhoneIndex(), Name(), editor);
        }
    }

    SaveProposal ProposeSaveAs() const override {
        if (Kind() == hodPhoneSeem) {
            return {false, Name() + ".seem", {}};
        }
        return {false, SplitAtLastSlash(Name()).fileName, {}};
    }

private:
    PhoneDocuments* phones_;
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
