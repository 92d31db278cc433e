#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <sys/stat.h>

#include "editor/core/hex_stream.h"
#include "editor/core/posix_files.h"

namespace quillon {

// Writes a file as a whole so that its name always holds either all its old bytes or all the new
// ones. Symbolic links are followed: the link stays, its target gets the new bytes.
//
// Usually the bytes go to an unnamed file in the target's folder (a hidden named one where the
// file system has none) that takes over the old file's owner, mode and extended attributes and
// is renamed over the target once complete and synced; a killed save leaves nothing behind.
// When a rename would change what the file is (other hard links, an owner the process cannot
// give back, a folder it cannot write, attributes it cannot copy) the file is written in place
// instead: a complete copy of its old bytes is made first, the new size is reserved before any
// old byte is overwritten, and the copy is removed only once the new bytes are synced. A failed
// write in place puts the old bytes back from the copy.
//
// Failures raise EFOpenError "Cannot create file %s.\r\n(%s.)" or "Cannot write file ...",
// naming the file and giving the system's reason.
class FileReplacement {
public:
    // Looks at the target and prepares the replacement; something that is not a regular file
    // (a device, FIFO, socket or folder) is refused here.
    explicit FileReplacement(const std::string& fileName);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // The old bytes under `backupName`, the target's name untouched: a hard link when the file
    // will be replaced, a copy when it will be written in place or cannot be linked. Raises
    // std::system_error.
    void KeepOldBytesAs(const std::string& backupName);
    // Makes ready to write `size` bytes through Stream().
    void Create(std::int64_t size);
    HexStream& Stream() { return *stream_; }
    void Commit();
    // After a failed write: drops the new bytes, or puts the old ones back in place. When that is
    // impossible raises EFOpenError with `reason` and where the old bytes are kept.
    void Abandon(const std::string& reason);

private:
    void PrepareReplacement();
    void OpenTemporary();
    void KeepIdentity();
    void PrepareInPlace();
    void MakeSafetyCopy();
    void CommitReplacement();
    void CommitInPlace();
    void RestoreOldBytes();
    void DropTemporary();
    void DropSafetyCopy();
    [[noreturn]] void Fail(const char* format, int error) const;
    [[noreturn]] void Fail(const char* format, const std::string& reason) const;

    std::string fileName_;
    std::string target_;
    std::string folder_;
    bool exists_ = false;
    struct stat existing_ {};
    int deferredError_ = 0;
    bool inPlace_ = false;
    posix::Descriptor work_;
    std::string temporaryName_;
    std::string copyName_;
    bool copyIsBackup_ = false;
    bool overwriting_ = false;
    std::int64_t size_ = 0;
    std::optional<HexFileStream> stream_;
};

} // namespace quillon
