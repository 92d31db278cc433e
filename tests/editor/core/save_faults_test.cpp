// Saving never loses a byte: links, backups, odd targets, long names and killed saves.
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core_fixture.h"
#include "editor/core/hex_editor_ex_core.h"
#include "editor/core/hex_error.h"
#include "hex_error_matchers.h"
#include "save_test_support.h"

namespace quillon {

namespace {

using namespace save_test;

// Binds a Unix-domain socket at `path`. The folder entry it creates stays after the descriptor is
// closed. The path is copied with one byte of sun_path left for the terminator.
void MakeSocket(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    // A failed bind ends the test here, since an ASSERT in a void helper returns from it.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
}

// Each test gets a fresh temporary folder and the path of data.bin inside it. The file does not
// exist until a test writes it.
class SaveFaultsTest : public ::testing::Test {
protected:
    // `file` may use `folder` here because members are initialised in declaration order, and
    // folder is declared before file.
    SaveFaultsTest() : file(folder.File("data.bin")) {}

    // Opens `file` holding "old" and changes its first byte, so that the document reads "new".
    void OpenChanged(HexEditorCore& editor) {
        WriteFile(file, "old");
        editor.OpenFile(file);
        LoadNew(editor);
    }
    // Three byte changes turn "old" into "new", one position at a time.
    static void LoadNew(HexEditorCore& editor) {
        editor.ChangeByte('o', 'n', 0, 2, 2);
        editor.ChangeByte('l', 'e', 1, 4, 2);
        editor.ChangeByte('d', 'w', 2, 6, 2);
    }

    TempFolder folder;
    std::string file;
};

} // namespace

// Opens the file through a symbolic link and saves with the default backup.
TEST_F(SaveFaultsTest, BackupOfASymbolicLinkKeepsTheLinkAndTheOldBytes) {
    const std::string link = folder.File("link.bin");
    std::filesystem::create_symlink(file, link);
    HexEditorExCore editor;
    WriteFile(file, "old");
    editor.OpenFile(link);
    LoadNew(editor);
    editor.Save();
    // The link must stay a link to the same target, and the new bytes must reach the target. The
    // backup is named after the link but is a regular file holding the old bytes.
    EXPECT_TRUE(std::filesystem::is_symlink(link)) << "the document's name is still the link";
    EXPECT_EQ(std::filesystem::read_symlink(link), file);
    EXPECT_EQ(ReadFile(file), "new");
    EXPECT_FALSE(std::filesystem::is_symlink(link + ".bak"));
    EXPECT_EQ(ReadFile(link + ".bak"), "old");
    EXPECT_EQ(Entries(folder.Path()),
              (std::set<std::string>{"data.bin", "link.bin", "link.bin.bak"}));
}

// The progress callback cancels at its first call, after the backup has already been made.
TEST_F(SaveFaultsTest, CancelledSaveWithBackupKeepsTheFile) {
    HexEditorExCore editor;
    OpenChanged(editor);
    editor.OnProgress = [](HexProgressKind, const std::string&, std::uint8_t, bool& cancel) {
        cancel = true;
    };
    // The cancelled save leaves the original file and its backup both holding the old bytes, with
    // nothing else in the folder.
    EXPECT_TRUE(RaisesHexError([&] { editor.Save(); }, "Operation Cancelled"));
    EXPECT_EQ(ReadFile(file), "old");
    EXPECT_EQ(ReadFile(file + ".bak"), "old");
    EXPECT_EQ(Entries(folder.Path()), (std::set<std::string>{"data.bin", "data.bin.bak"}));
    EXPECT_TRUE(editor.IsModified()) << "the document can still be saved elsewhere";
    editor.OnProgress = nullptr;
    // With the callback cleared, the same editor saves successfully. The backup still holds the
    // old bytes.
    editor.Save();
    EXPECT_EQ(ReadFile(file), "new");
    EXPECT_EQ(ReadFile(file + ".bak"), "old");
}

// Targets that are not regular files: a FIFO, a socket, a folder, and a symbolic link to the FIFO.
TEST_F(SaveFaultsTest, SaveAsOntoWhatIsNotARegularFileIsRefused) {
    struct Case {
        std::string name;
        std::string reason;
        std::filesystem::file_type type;
    };
    const std::string fifo = folder.File("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    MakeSocket(folder.File("socket"));
    std::filesystem::create_directory(folder.File("folder"));
    std::filesystem::create_symlink(fifo, folder.File("pipe-link"));
    HexEditorCore editor;
    LoadBytes(editor, ByteVector{1, 2, 3});
    for (const Case& c : {Case{"pipe", "Is a FIFO", std::filesystem::file_type::fifo},
                          Case{"socket", "Is a socket", std::filesystem::file_type::socket},
                          Case{"folder", "Is a directory", std::filesystem::file_type::directory},
                          Case{"pipe-link", "Is a FIFO", std::filesystem::file_type::symlink}}) {
        const std::string path = folder.File(c.name);
        // The link is followed, so pipe-link is refused as a FIFO.
        EXPECT_EQ(ErrorOf([&] { editor.SaveFile(path, true); }),
                  "Cannot create file " + path + ".\r\n(" + c.reason + ".)");
        // symlink_status does not follow links, so this proves each entry kept its type, including
        // pipe-link staying a link.
        EXPECT_EQ(std::filesystem::symlink_status(path).type(), c.type) << c.name;
    }
    EXPECT_EQ(Entries(folder.Path()),
              (std::set<std::string>{"pipe", "socket", "folder", "pipe-link"}));
    // A document filled by LoadBytes may have no file, so either state is accepted.
    EXPECT_TRUE(editor.IsModified() || !editor.HasFile());
}

// The link points at a relative name that does not exist yet.
TEST_F(SaveFaultsTest, DanglingLinkIsWrittenThroughToItsTarget) {
    const std::string link = folder.File("dangling");
    std::filesystem::create_symlink("later.bin", link);
    HexEditorCore editor;
    LoadBytes(editor, ByteVector{'a', 'b'});
    editor.SaveFile(link, true);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    // Saving through the link creates later.bin in the link's folder and keeps the link itself.
    EXPECT_EQ(ReadFile(folder.File("later.bin")), "ab");
    EXPECT_EQ(Entries(folder.Path()), (std::set<std::string>{"dangling", "later.bin"}));
}

// 255 bytes is the longest name a folder entry can hold, so any temporary the save makes must be
// shortened to fit.
TEST_F(SaveFaultsTest, LongestFileNameCanBeSaved) {
    const std::string path = folder.File(std::string(255, 'n'));
    WriteFile(path, "old");
    HexEditorCore editor;
    editor.OpenFile(path);
    LoadNew(editor);
    editor.SaveFile(path, true);
    EXPECT_EQ(ReadFile(path), "new");
    // Exactly one entry, so no temporary is left beside the file.
    EXPECT_EQ(Entries(folder.Path()).size(), 1u);
}

// Runs once without and once with a backup. The second link is made after opening, so the save
// must find it on disk.
TEST_F(SaveFaultsTest, HardLinksKeepSharingTheFile) {
    const std::string other = folder.File("other-name.bin");
    for (const bool backup : {false, true}) {
        std::filesystem::remove(other);
        HexEditorExCore editor;
        editor.SetCreateBackup(backup);
        OpenChanged(editor);
        // Earlier passes are undone first: other-name.bin is removed before the loop body, and
        // OpenChanged rewrites "old".
        std::filesystem::create_hard_link(file, other);
        editor.Save();
        EXPECT_EQ(ReadFile(file), "new");
        EXPECT_EQ(ReadFile(other), "new") << "the other name sees the new bytes";
        EXPECT_TRUE(std::filesystem::equivalent(file, other));
        if (backup) {
            EXPECT_EQ(ReadFile(file + ".bak"), "old");
            // The backup is a separate file, not a third name for the shared one.
            EXPECT_FALSE(std::filesystem::equivalent(file, file + ".bak"));
        }
    }
    // data.bin.bak comes from the pass with backup enabled.
    EXPECT_EQ(Entries(folder.Path()),
              (std::set<std::string>{"data.bin", "data.bin.bak", "other-name.bin"}));
}

TEST_F(SaveFaultsTest, InPlaceSaveResizesAndPutsTheOldBytesBackWhenCancelled) {
    const std::string other = folder.File("other-name.bin");
    HexEditorCore editor;
    OpenChanged(editor);
    std::filesystem::create_hard_link(file, other);
    // First grows the shared file to 18 bytes, then shrinks it to 1. The second save checks that
    // the file is cut short rather than leaving the tail of the longer contents.
    for (const std::string text : {"longer than before", "s"}) {
        LoadBytes(editor, ByteVector(text.begin(), text.end()));
        editor.SaveFile(file, true);
        EXPECT_EQ(ReadFile(file), text);
        EXPECT_EQ(ReadFile(other), text);
    }
    // A large document, so the save still reports progress up to 100 percent.
    LoadBytes(editor, ByteVector(200000, 0x55));
    // Cancels only when the write reports 100 percent, which is after the new bytes were written
    // into the shared file.
    editor.OnProgress = [](HexProgressKind, const std::string&, std::uint8_t percent,
                           bool& cancel) {
        cancel = percent == 100;
    };
    EXPECT_TRUE(RaisesHexError([&] { editor.SaveFile(file, true); }, "Operation Cancelled"));
    // The one-byte contents from before this save come back, and both names still share one file.
    EXPECT_EQ(ReadFile(file), "s") << "the old bytes are put back";
    EXPECT_TRUE(std::filesystem::equivalent(file, other));
    EXPECT_EQ(Entries(folder.Path()), (std::set<std::string>{"data.bin", "other-name.bin"}));
}

// Covers an in-place save that is cancelled when the old bytes cannot be put back.
TEST_F(SaveFaultsTest, InPlaceSaveThatCannotPutTheOldBytesBackSaysWhereTheyAre) {
    HexEditorCore editor;
    OpenChanged(editor);
    std::filesystem::create_hard_link(file, folder.File("other-name.bin"));
    LoadBytes(editor, ByteVector(200000, 0x55));
    std::string copy;
    editor.OnProgress = [&](HexProgressKind, const std::string&, std::uint8_t percent,
                            bool& cancel) {
        if (percent == 100) {
            // The hidden copy of the old bytes is found by its name: a dot, the file name, then a
            // dot.
            for (const std::string& name : Entries(folder.Path())) {
                if (name.rfind(".data.bin.", 0) == 0) {
                    copy = folder.File(name);
                }
            }
            // The copy is made unreadable as a file: putting the old bytes back fails.
            std::filesystem::remove(copy);
            // A folder now stands where the copy was, so it cannot be read back as a file.
            std::filesystem::create_directory(copy);
            cancel = true;
        }
    };
    // The cancellation message is followed by a line naming where the old contents are kept.
    const std::string error = ErrorOf([&] { editor.SaveFile(file, true); });
    EXPECT_EQ(error, "Operation Cancelled\r\nThe old contents are kept in " + copy + ".");
    EXPECT_TRUE(std::filesystem::is_directory(copy)) << "what holds the old bytes stays";
}

// Checks that saving keeps a user extended attribute and the file's mode bits.
TEST_F(SaveFaultsTest, ExtendedAttributesAndModeAreKept) {
    WriteFile(file, "old");
    // Some file systems do not accept user attributes, so the test is skipped there, with the
    // system's reason.
    if (::setxattr(file.c_str(), "user.quillon", "kept", 4, 0) != 0) {
        GTEST_SKIP() << "no user attributes here: " << std::strerror(errno);
    }
    ::chmod(file.c_str(), 0640);
    HexEditorCore editor;
    editor.OpenFile(file);
    LoadNew(editor);
    editor.SaveFile(file, true);
    EXPECT_EQ(ReadFile(file), "new");
    char value[16] = {};
    EXPECT_EQ(::getxattr(file.c_str(), "user.quillon", value, sizeof(value)), 4);
    EXPECT_STREQ(value, "kept");
    struct stat info {};
    ::stat(file.c_str(), &info);
    // The mask 07777 also keeps the setuid, setgid and sticky bits, so none of them may appear.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// Runs the save in a forked child so its lowered file-size limit cannot affect the test process.
TEST_F(SaveFaultsTest, FileSizeLimitIsAnError) {
    WriteFile(file, "old");
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        // A soft limit of 100000 bytes, below the 200000-byte document. Writing past a soft limit
        // raises SIGXFSZ, whose default action ends the process.
        const rlimit limit{100000, RLIM_INFINITY};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        HexEditorCore editor;
        LoadBytes(editor, ByteVector(200000, 0x55));
        const std::string error = ErrorOf([&] { editor.SaveFile(file, false); });
        // Sends the error text to the parent. _exit then ends the child without running the
        // parent's exit handlers.
        [[maybe_unused]] const auto sent = ::write(pipe[1], error.data(), error.size());
        ::_exit(0);
    }
    ::close(pipe[1]);
    char buffer[512] = {};
    // One byte is kept free, so the zeroed buffer always ends as a string.
    [[maybe_unused]] const auto got = ::read(pipe[0], buffer, sizeof(buffer) - 1);
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Fails if the child was ended by a signal rather than returning from its save.
    EXPECT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(std::string(buffer), "Cannot write file " + file + ".\r\n(File too large.)");
    EXPECT_EQ(ReadFile(file), "old");
    EXPECT_EQ(Entries(folder.Path()), (std::set<std::string>{"data.bin"}));
}

namespace {

// Saves `size` bytes over `file` in a child process and kills it half-way through the write.
void SaveAndKillHalfWay(const std::string& file, std::size_t size) {
    // Deliberately kills the child while it saves. The child sends one byte when progress reaches
    // 50 percent and then pauses, while the parent blocks on reading that byte. SIGKILL then ends
    // the child, so no cleanup of its own can run.
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        HexEditorCore editor;
        LoadBytes(editor, ByteVector(size, 0x55));
        editor.OnProgress = [&](HexProgressKind, const std::string&, std::uint8_t percent, bool&) {
            if (percent == 50) {
                [[maybe_unused]] const auto sent = ::write(pipe[1], "!", 1);
                ::pause();
            }
        };
        editor.SaveFile(file, false);
        ::_exit(0);
    }
    ::close(pipe[1]);
    char signal = 0;
    // If progress never reports exactly 50, the child finishes, closes its end, and the read
    // returns 0, failing here.
    ASSERT_EQ(::read(pipe[0], &signal, 1), 1);
    ::close(pipe[0]);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

} // namespace

TEST_F(SaveFaultsTest, KilledSaveLeavesNothingBehind) {
    WriteFile(file, "old");
    // 32 MiB, so the write reports many progress steps before 100.
    SaveAndKillHalfWay(file, 32 << 20);
    EXPECT_EQ(ReadFile(file), "old");
    EXPECT_EQ(Entries(folder.Path()), (std::set<std::string>{"data.bin"}));
}

// A hard link forces the save to write into the shared file, so a hidden copy of the old bytes
// must exist while it does.
TEST_F(SaveFaultsTest, KilledSaveInPlaceLeavesACopyOfTheOldBytes) {
    WriteFile(file, "old");
    std::filesystem::create_hard_link(file, folder.File("other-name.bin"));
    SaveAndKillHalfWay(file, 32 << 20);
    std::set<std::string> copies;
    for (const std::string& name : Entries(folder.Path())) {
        // Hidden copies are recognised by the ".data.bin." prefix, and each must hold the old
        // bytes.
        if (name.rfind(".data.bin.", 0) == 0) {
            copies.insert(name);
            EXPECT_EQ(ReadFile(folder.File(name)), "old");
        }
    }
    EXPECT_EQ(copies.size(), 1u) << "the only place the old bytes are now";
}

TEST(LoadPseudoFileTest, FileOfUnknownSizeIsReadToItsEnd) {
    HexEditorCore editor;
    // A /proc file, whose stat size is not its length. Reading stops only at its end.
    editor.OpenFile("/proc/self/status");
    ASSERT_GT(editor.DataLength(), 5);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(editor.Data()), 5), "Name:");
    EXPECT_TRUE(editor.HasFile());
    const ByteVector pasted = ReadWholeFile("/proc/self/status");
    EXPECT_EQ(std::string(pasted.begin(), pasted.begin() + 5), "Name:") << "a pasted file too";
}

// The progress callback cuts the file to 1000 bytes while it is being read.
TEST_F(SaveFaultsTest, FileEndingEarlyIsAReadErrorNamingIt) {
    WriteFile(file, std::string(200000, 'x'));
    HexEditorCore editor;
    editor.OnProgress = [&](HexProgressKind, const std::string&, std::uint8_t, bool&) {
        ::truncate(file.c_str(), 1000);
    };
    // The open fails with a read error naming the file, and the editor is left with no file.
    EXPECT_EQ(ErrorOf([&] { editor.OpenFile(file); }),
              "Cannot read file " + file + ".\r\n(Unexpected end of file.)");
    EXPECT_FALSE(editor.HasFile());
}

} // namespace quillon
