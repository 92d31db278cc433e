// Each kind of document source: what it tells the panel, what it proposes for Save As, and that it
// reads from and writes back to where the document came from.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <map>

#include "app/document_source.h"
#include "editor/core/hex_editor_ex_core.h"

namespace quillon::app {
namespace {

// A phone that holds named byte strings for files and seems.
class FakePhones : public PhoneDocuments {
public:
    // The second field is 100 plus the index, so each phone index gets its own identity.
    PhoneIdentity Identify(int index) override {
        return {index, static_cast<std::uint32_t>(100 + index)};
    }
    bool ReadPhoneFile(const PhoneIdentity& phone, const QString& path, HexStream& into) override {
        return Read(phone.index, "file:" + path, into);
    }
    bool ReadPhoneSeem(const PhoneIdentity& phone, const QString& name, HexStream& into) override {
        return Read(phone.index, "seem:" + name, into);
    }
    bool WritePhoneFile(const PhoneIdentity& phone, const QString& path,
                        const HexEditorExCore& doc) override {
        return Write(phone.index, "file:" + path, doc);
    }
    bool WritePhoneSeem(const PhoneIdentity& phone, const QString& name,
                        const HexEditorExCore& doc) override {
        return Write(phone.index, "seem:" + name, doc);
    }

    // Files and seems share one map, keyed by "file:" or "seem:" followed by the path or name, so
    // a test can put and get either kind's bytes directly.
    std::map<QString, QByteArray> stored;
    // No test uses -100 as a phone index, so this value still being here proves that no read or
    // write reached the fake phone.
    int lastIndex = -100;

private:
    bool Read(int index, const QString& key, HexStream& into) {
        lastIndex = index;
        // operator[] inserts an empty entry for an unknown key, so reading a name that was never
        // stored yields zero bytes and still reports success.
        const QByteArray& bytes = stored[key];
        into.Write(bytes.data(), static_cast<std::size_t>(bytes.size()));
        return true;
    }
    bool Write(int index, const QString& key, const HexEditorExCore& doc) {
        lastIndex = index;
        // Replaces whatever was stored with exactly the editor's current bytes, DataLength of
        // them.
        stored[key] = QByteArray(reinterpret_cast<const char*>(doc.Data()), doc.DataLength());
        return true;
    }
};

// Where each kind keeps its bytes, as the typed suite needs it.
struct ComputerFileKind {
    static constexpr DocumentKind kKind = hodComputerFile;
    QString Name(const QTemporaryDir& folder) const { return folder.filePath("stored.bin"); }
    void Put(const QString& name, FakePhones&, const QByteArray& bytes) const {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray Get(const QString& name, FakePhones&) const {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // A computer file is shown by its file name, reports the temporary folder, and uses the same
    // file name as its DOS name.
    DocumentInfo Info(const QTemporaryDir& folder) const {
        return {"stored.bin", folder.path(), "stored.bin"};
    }
    // Save As offers the same name in the same folder, with keepPrevious false.
    SaveProposal Proposal(const QTemporaryDir& folder) const {
        return {false, "stored.bin", folder.path()};
    }
};

struct PhoneFileKind {
    static constexpr DocumentKind kKind = hodPhoneFile;
    QString Name(const QTemporaryDir&) const { return "/a/b/c.txt"; }
    void Put(const QString& name, FakePhones& phones, const QByteArray& bytes) const {
        phones.stored["file:" + name] = bytes;
    }
    QByteArray Get(const QString& name, FakePhones& phones) const {
        return phones.stored["file:" + name];
    }
    // A phone file shows its name and the phone-side folder but has no DOS name. Save As offers
    // the name with an empty computer folder.
    DocumentInfo Info(const QTemporaryDir&) const { return {"c.txt", "/a/b", ""}; }
    SaveProposal Proposal(const QTemporaryDir&) const { return {false, "c.txt", ""}; }
};

struct PhoneSeemKind {
    static constexpr DocumentKind kKind = hodPhoneSeem;
    QString Name(const QTemporaryDir&) const { return "0117_0001"; }
    void Put(const QString& name, FakePhones& phones, const QByteArray& bytes) const {
        phones.stored["seem:" + name] = bytes;
    }
    QByteArray Get(const QString& name, FakePhones& phones) const {
        return phones.stored["seem:" + name];
    }
    DocumentInfo Info(const QTemporaryDir&) const { return {"0117_0001", "", ""}; }
    // A seem has neither folder nor DOS name; Save As offers its name with ".seem" appended.
    SaveProposal Proposal(const QTemporaryDir&) const { return {false, "0117_0001.seem", ""}; }
};

template <class Kind> class DocumentSourceTest : public ::testing::Test {
protected:
    std::unique_ptr<DocumentSource> Make() {
        // Every source is made with phone index 2, which is passed to FakePhones only by the phone
        // kinds.
        return MakeDocumentSource(Kind::kKind, kind.Name(folder), 2, &phones);
    }
    QByteArray Document() const {
        return QByteArray(reinterpret_cast<const char*>(editor.Data()), editor.DataLength());
    }

    Kind kind;
    QTemporaryDir folder;
    FakePhones phones;
    HexEditorExCore editor;
};

using Kinds = ::testing::Types<ComputerFileKind, PhoneFileKind, PhoneSeemKind>;
// Each TYPED_TEST below runs once for every kind in Kinds, with TypeParam set to that kind.
TYPED_TEST_SUITE(DocumentSourceTest, Kinds);

TYPED_TEST(DocumentSourceTest, DescribesItselfAndProposesASaveAsName) {
    const auto source = this->Make();
    EXPECT_EQ(source->Kind(), TypeParam::kKind);
    const DocumentInfo info = source->Describe();
    const DocumentInfo expected = this->kind.Info(this->folder);
    EXPECT_EQ(info.shownName, expected.shownName);
    EXPECT_EQ(info.folder, expected.folder);
    EXPECT_EQ(info.dosName, expected.dosName);
    const SaveProposal proposal = source->ProposeSaveAs();
    const SaveProposal wanted = this->kind.Proposal(this->folder);
    EXPECT_EQ(proposal.keepPrevious, wanted.keepPrevious);
    EXPECT_EQ(proposal.fileName, wanted.fileName);
    EXPECT_EQ(proposal.folder, wanted.folder);
}

TYPED_TEST(DocumentSourceTest, ReadsTheDocumentAndWritesTheEditedBytesBack) {
    const auto source = this->Make();
    // Bytes are stored under the name the source itself reports, in the place where this kind
    // keeps them.
    this->kind.Put(source->Name(), this->phones, "seem bytes");
    source->Load(this->editor);
    EXPECT_EQ(this->Document(), "seem bytes");
    // Loading must not leave an undo step behind.
    EXPECT_FALSE(this->editor.CanUndo());

    // Changes only the first byte, 's' to 'S', so the written-back bytes must differ from the
    // loaded ones in exactly that byte.
    this->editor.ChangeByte('s', 'S', 0, 2, 2);
    source->WriteBack(this->editor);
    EXPECT_EQ(this->kind.Get(source->Name(), this->phones), "Seem bytes");
}

// Index -1 means no phone. Load leaves the editor empty, and lastIndex stays -100 even though a
// seem of that name is stored, which shows the fake was never asked.
TEST(PhoneSourceTest, WithoutAPhoneIndexTheDocumentIsEmptyAndNothingIsAsked) {
    FakePhones phones;
    phones.stored["seem:0001_0001"] = "x";
    HexEditorExCore editor;
    MakeDocumentSource(hodPhoneSeem, "0001_0001", -1, &phones)->Load(editor);
    EXPECT_EQ(editor.DataLength(), 0);
    EXPECT_EQ(phones.lastIndex, -100);
}

// The folder keeps its trailing slash only for the root ("/c.txt" gives "/") or when the slash
// before the name is doubled ("/a//c" gives "/a//"). A name without a slash has an empty folder,
// and a trailing slash gives an empty file name.
TEST(SplitAtLastSlashTest, KeepsTheSlashOnlyForTheRootOrAfterAnotherSlash) {
    const struct {
        const char* name;
        const char* fileName;
        const char* folder;
    } cases[] = {{"/a/b/c.txt", "c.txt", "/a/b"},
                 {"/c.txt", "c.txt", "/"},
                 {"/a//c", "c", "/a//"},
                 {"plain", "plain", ""},
                 {"/a/b/", "", "/a/b"}};
    for (const auto& c : cases) {
        const SplitName split = SplitAtLastSlash(c.name);
        EXPECT_EQ(split.fileName, c.fileName) << c.name;
        EXPECT_EQ(split.folder, c.folder) << c.name;
    }
}

} // namespace
} // namespace quillon::app
