// Saving as root and as another user: full file systems, owners, device nodes.
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core_fixture.h"
#include "editor/core/hex_editor_ex_core.h"
#include "editor/core/hex_error.h"
#include "save_test_support.h"

namespace quillon {

namespace {

// Used both as a user id and as a group id, by RunAs and by chown.
constexpr uid_t kNobody = 65534;
constexpr uid_t kOtherUser = 1234;

using namespace save_test;

// The return value of stat is ignored, so a failed call yields an all-zero struct and checks on
// its mode or owner then see zeros.
struct stat StatOf(const std::string& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info;
}

// Loads the characters of `text` as raw bytes.
void LoadText(HexEditorCore& editor, const std::string& text) {
    LoadBytes(editor, ByteVector(text.begin(), text.end()));
}

// Runs as `user` while it lives.
class RunAs {
public:
    // The group is switched first: once the effective user is no longer root, changing the
    // effective group to another id is no longer allowed. The same number serves as user and
    // group.
    explicit RunAs(uid_t user) {
        EXPECT_EQ(::setegid(user), 0);
        EXPECT_EQ(::seteuid(user), 0);
    }
    // Reverse order of the constructor: the user must become root again before the group can be
    // set back.
    ~RunAs() {
        EXPECT_EQ(::seteuid(0), 0);
        EXPECT_EQ(::setegid(0), 0);
    }
    RunAs(const RunAs&) = delete;
    RunAs& operator=(const RunAs&) = delete;
};

class RootSaveTest : public ::testing::Test {
protected:
    // Every test here needs root to chown, mount and switch users. The folder is opened to 0755 so
    // a switched-to user can reach files inside it.
    void SetUp() override {
        if (::geteuid() != 0) {
            GTEST_SKIP() << "needs root";
        }
        ::chmod(folder.Path().c_str(), 0755);
    }
    // Unmounts the tmpfs so the mount does not outlive the test's folder.
    void TearDown() override {
        if (!mounted.empty()) {
            ::umount(mounted.c_str());
        }
    }
    // A private file system of `size` bytes; empty where mounting is not permitted.
    std::string MountSmallFileSystem(const std::string& size) {
        // The mount point is an ordinary folder inside the test folder.
        const std::string path = folder.File("small");
        std::filesystem::create_directory(path);
        // The size option caps the tmpfs, so writes past that many bytes fail with no space left.
        if (::mount("tmpfs", path.c_str(), "tmpfs", 0, ("size=" + size).c_str()) != 0) {
            // Root in a container may be denied mounts; anything else is a failure.
            EXPECT_EQ(errno, EPERM) << "cannot mount a tmpfs";
            return {};
        }
        // Remembered so TearDown unmounts it.
        mounted = path;
        return path;
    }

    TempFolder folder;
    std::string mounted;
};

} // namespace

TEST_F(RootSaveTest, FullFileSystemLeavesTheOldFile) {
    // In 256 KiB, the old 100 KiB file and the 200 KiB new contents cannot both be stored, so
    // every save strategy runs out of space.
    const std::string small = MountSmallFileSystem("256k");
    if (small.empty()) {
        GTEST_SKIP() << "no permission to mount a file system here";
    }
    const std::string file = small + "/data.bin";
    const std::string other = small + "/other-name.bin";
    const std::string old(100 * 1024, 'o');
    struct Case {
        const char* what;
        bool backup;
        bool hardLink;
    };
    // A hard link makes the save write into the existing file rather than rename a new one over
    // it. Each of the two strategies runs with and without a backup.
    for (const Case& c :
         {Case{"rename", false, false}, Case{"rename with backup", true, false},
          Case{"in place", false, true}, Case{"in place with backup", true, true}}) {
        // Every case starts from the same folder: only data.bin with the old bytes.
        std::filesystem::remove(file + ".bak");
        std::filesystem::remove(other);
        WriteFile(file, old);
        if (c.hardLink) {
            std::filesystem::create_hard_link(file, other);
        }
        HexEditorExCore editor;
        editor.SetCreateBackup(c.backup);
        editor.OpenFile(file);
        editor.ChangeByte('o', 'n', 0, 2, 2);
        // Grows the document to 200 KiB: 100 KiB of old bytes plus 100 KiB appended.
        editor.AppendBytes(std::string(100 * 1024, 'x').data(), 100 * 1024, "", false);
        const std::string error = ErrorOf([&] { editor.Save(); });
        // The error starts with "Cannot ", carries the system's no-space text, and names the file
        // being saved.
        EXPECT_EQ(error.rfind("Cannot ", 0), 0u) << c.what << ": " << error;
        EXPECT_NE(error.find("No space left on device"), std::string::npos)
            << c.what << ": " << error;
        EXPECT_NE(error.find(file), std::string::npos) << c.what << ": " << error;
        EXPECT_TRUE(ReadFile(file) == old) << c.what;
        if (c.hardLink) {
            EXPECT_TRUE(ReadFile(other) == old) << c.what;
        }
        std::set<std::string> expected{"data.bin"};
        if (c.hardLink) {
            expected.insert("other-name.bin");
        }
        // The backup may or may not have been written before space ran out; if it exists it must
        // hold the old bytes and is the only extra entry allowed.
        if (c.backup && std::filesystem::exists(file + ".bak")) {
            EXPECT_TRUE(ReadFile(file + ".bak") == old) << c.what;
            expected.insert("data.bin.bak");
        }
        // Exact set equality, so any leftover temporary, hidden or not, fails the case.
        EXPECT_EQ(Entries(small), expected) << c.what << ": no temporary is left";
        // A failed save must leave the document marked as changed.
        EXPECT_TRUE(editor.IsModified()) << c.what;
    }
}

TEST_F(RootSaveTest, DeviceNodeIsRefused) {
    const std::string node = folder.File("null");
    // Only a permission refusal skips the test; any other failure of mknod is caught by the
    // existence check below.
    if (::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0 && errno == EPERM) {
        GTEST_SKIP() << "no permission to make device nodes here";
    }
    ASSERT_TRUE(std::filesystem::exists(node));
    const std::string disk = folder.File("disk");
    // A block device node. Saving must refuse it, just like the character device.
    ASSERT_EQ(::mknod(disk.c_str(), S_IFBLK | 0600, makedev(7, 250)), 0);
    HexEditorCore editor;
    LoadText(editor, "abc");
    for (const auto& [path, reason] :
         {std::pair{node, "Is a character device"}, std::pair{disk, "Is a block device"}}) {
        // The expected message has the form "Cannot create file <path>.\r\n(<reason>.)", with the
        // reason naming the kind of node.
        EXPECT_EQ(ErrorOf([&] { editor.SaveFile(path, true); }),
                  "Cannot create file " + path + ".\r\n(" + reason + ".)");
    }
    // Both nodes keep their type, so neither was replaced by a regular file.
    EXPECT_TRUE(S_ISCHR(StatOf(node).st_mode));
    EXPECT_TRUE(S_ISBLK(StatOf(disk).st_mode));
}

// Covers two cases: root saving a file that belongs to another user, and an unprivileged user
// saving a root-owned file in a folder that user owns.
TEST_F(RootSaveTest, OwnerIsKept) {
    struct Case {
        const char* what;
        uid_t fileOwner;
        uid_t folderOwner;
        uid_t saver;
    };
    const std::string sub = folder.File("home");
    std::filesystem::create_directory(sub);
    const std::string file = sub + "/data.bin";
    for (const Case& c :
         {Case{"root saves another user's file", kOtherUser, kOtherUser, 0},
          Case{"a user saves root's file in the user's folder", 0, kNobody, kNobody}}) {
        // Each case starts with no file. The folder and the file are then given to the case's
        // owners, with chown results unchecked, and the file is made 0666 so a non-root saver can
        // write it.
        std::filesystem::remove(file);
        ::chown(sub.c_str(), c.folderOwner, c.folderOwner);
        WriteFile(file, "old");
        ::chown(file.c_str(), c.fileOwner, c.fileOwner);
        ::chmod(file.c_str(), 0666);
        HexEditorCore editor;
        editor.OpenFile(file);
        editor.ChangeByte('o', 'n', 0, 2, 2);
        {
            // Root saves without switching. The scope ends before the checks below, so they run as
            // root again.
            std::optional<RunAs> user;
            if (c.saver != 0) {
                user.emplace(c.saver);
            }
            EXPECT_EQ(ErrorOf([&] { editor.SaveFile(file, true); }), "no error") << c.what;
        }
        EXPECT_EQ(ReadFile(file), "nld") << c.what;
        // Both ids are compared with fileOwner because chown gave the file the same number for
        // user and group.
        EXPECT_EQ(StatOf(file).st_uid, c.fileOwner) << c.what;
        EXPECT_EQ(StatOf(file).st_gid, c.fileOwner) << c.what;
        // No temporary may remain beside the saved file.
        EXPECT_EQ(Entries(sub), (std::set<std::string>{"data.bin"})) << c.what;
    }
}

// The folder becomes 0555, so the user nobody cannot create a temporary beside the file. The file
// itself is owned by nobody and writable, so the save has to succeed by writing into it.
TEST_F(RootSaveTest, WritableFileInAFolderThatIsNotCanBeSaved) {
    const std::string file = folder.File("data.bin");
    WriteFile(file, "old");
    ::chown(file.c_str(), kNobody, kNobody);
    ::chmod(folder.Path().c_str(), 0555);
    HexEditorExCore editor;
    editor.SetCreateBackup(false);
    editor.OpenFile(file);
    editor.ChangeByte('o', 'n', 0, 2, 2);
    {
        const RunAs user(kNobody);
        EXPECT_EQ(ErrorOf([&] { editor.Save(); }), "no error");
    }
    EXPECT_EQ(ReadFile(file), "nld");
    EXPECT_EQ(StatOf(file).st_uid, kNobody);
    EXPECT_EQ(Entries(folder.Path()), (std::set<std::string>{"data.bin"}));
}

// The file is 0444 and the folder 0555, so the user nobody can neither write the file nor create
// anything beside it.
TEST_F(RootSaveTest, ReadOnlyFileInAReadOnlyFolderIsRefused) {
    const std::string file = folder.File("data.bin");
    WriteFile(file, "old");
    ::chmod(file.c_str(), 0444);
    ::chmod(folder.Path().c_str(), 0555);
    HexEditorCore editor;
    LoadText(editor, "abc");
    editor.ChangeByte('a', 'n', 0, 2, 2);
    {
        const RunAs user(kNobody);
        EXPECT_EQ(ErrorOf([&] { editor.SaveFile(file, true); }),
                  "Cannot create file " + file + ".\r\n(Permission denied.)");
    }
    // After the refused save, the file on disk is unchanged and the document still counts as
    // modified.
    EXPECT_EQ(ReadFile(file), "old");
    EXPECT_TRUE(editor.IsModified());
}

} // namespace quillon
