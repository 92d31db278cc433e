#pragma once

#include <QString>
#include <memory>

#include "app/phone_documents.h"
#include "app/user_prompts.h"

namespace quillon {
class HexEditorExCore;
class HexStream;
} // namespace quillon

namespace quillon::app {

// Where the current document came from.
enum DocumentKind : int {
    hodNone = 0,
    hodComputerFile = 1,
    hodPhoneFile = 2,
    hodPhoneSeem = 3,
};

// The texts of the panel's file group.
struct DocumentInfo {
    QString shownName;
    QString folder;
    QString dosName;
};

// The source of the document in the editor: it describes itself for the panel, reads itself into
// the editor, writes the editor's bytes back and proposes a name for Save As. One implementation
// per kind.
class DocumentSource {
public:
    DocumentSource(DocumentKind kind, QString name, int phoneIndex)
        : kind_(kind), name_(std::move(name)), phoneIndex_(phoneIndex) {}
    virtual ~DocumentSource() = default;

    DocumentKind Kind() const { return kind_; }
    // The computer path, phone path or seem name as the open command passed it.
    const QString& Name() const { return name_; }
    // The phone's index in the P2K list; -1 for the computer.
    int PhoneIndex() const { return phoneIndex_; }

    virtual DocumentInfo Describe() const = 0;
    // Replaces the editor's document. An error raised before the editor is touched leaves it
    // as it was.
    virtual void Load(HexEditorExCore& editor) = 0;
    // Writes the editor's whole document back to the source.
    virtual void WriteBack(HexEditorExCore& editor) = 0;
    virtual SaveProposal ProposeSaveAs() const = 0;

private:
    DocumentKind kind_;
    QString name_;
    int phoneIndex_;
};

// What reaches the phone's files and seems: the P2K services behind the phone open commands.
// The routines tell the user themselves why they failed.
class PhoneDocuments {
public:
    virtual ~PhoneDocuments() = default;
    // The phone at `phoneIndex` of the P2K list now, remembered by its connection.
    virtual PhoneIdentity Identify(int phoneIndex) = 0;
    // False when the read failed: no document may open.
    virtual bool ReadPhoneFile(const PhoneIdentity& phone, const QString& path,
                               HexStream& into) = 0;
    virtual bool ReadPhoneSeem(const PhoneIdentity& phone, const QString& seemName,
                               HexStream& into) = 0;
    // False when the write failed or stopped short: the document stays modified.
    virtual bool WritePhoneFile(const PhoneIdentity& phone, const QString& path,
                                const HexEditorExCore& document) = 0;
    virtual bool WritePhoneSeem(const PhoneIdentity& phone, const QString& seemName,
                                const HexEditorExCore& document) = 0;
};

// "Name" split at its last "/": the part after it, and the part before it (the "/" kept only when
// it is the first character or follows another "/").
struct SplitName {
    QString fileName;
    QString folder;
};
SplitName SplitAtLastSlash(const QString& name);

// The source for a kind; `phones` serves the phone kinds and may be null for the others.
std::unique_ptr<DocumentSource> MakeDocumentSource(DocumentKind kind, const QString& name,
                                                   int phoneIndex, PhoneDocuments* phones);

} // namespace quillon::app
