#pragma once

#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <system_error>

// The system calls behind saving, each raising std::system_error with the system's error code,
// so that the save itself reads as a list of steps.
namespace quillon::posix {

// Owns an open descriptor.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { Close(); }
    Descriptor(Descriptor&& other) noexcept : fd_(other.Release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int Get() const { return fd_; }
    bool IsOpen() const { return fd_ >= 0; }
    int Release();
    void Close();

private:
    int fd_ = -1;
};

[[noreturn]] void RaiseErrno(const std::string& what);
// The error code of the exception being handled (EIO when it is no system error).
int CurrentErrorCode();

// Follows symbolic links to the name that holds the bytes, also when the last link is dangling.
std::string ResolveLinks(const std::string& path);
std::string FolderOf(const std::string& path);
std::string NameOf(const std::string& path);
// False when nothing is there.
bool Exists(const std::string& path, struct stat& info);
// "Is a FIFO", "Is a character device" ...: why `mode` cannot be saved over; empty for a file.
std::string NotARegularFile(mode_t mode);
// 0 when this process may write the file, else the reason.
int WriteAccessError(const std::string& path);

// A file without a name in `folder`, for file systems that support it; else not open.
Descriptor OpenUnnamedFile(const std::string& folder);
// A new file of mode 0600 in `folder` named after `stem`, the name fitting in 255 bytes.
Descriptor CreateNamedFile(const std::string& folder, const std::string& stem, std::string& name);
// A new file that must not exist yet.
Descriptor CreateFile(const std::string& path, mode_t mode);
Descriptor OpenForReading(const std::string& path);
Descriptor OpenForWriting(const std::string& path);

void SetOwner(int fd, uid_t owner, gid_t group);
// As SetOwner where the process may; a copy made by another user stays theirs.
void TryToSetOwner(int fd, uid_t owner, gid_t group);
void SetMode(int fd, mode_t mode);
// Copies every extended attribute (ACLs and security labels among them) from `path` to `fd`.
void CopyAttributes(const std::string& path, int fd);
// Allocates `size` bytes, so that a full disk fails before a byte is written; a file system
// that cannot reserve is accepted as it is.
void Reserve(int fd, std::int64_t size);
void Truncate(int fd, std::int64_t size);
void Sync(int fd);
void SyncFolder(const std::string& folder);
// Copies all bytes from `from` (at its offset 0) to `to` (from its offset 0).
void CopyBytes(int from, int to);

// Gives the unnamed file `fd` a new hidden name in `folder` made from `stem`, and returns it.
std::string LinkUnnamed(int fd, const std::string& folder, const std::string& stem);
void HardLink(const std::string& from, const std::string& to);
void Rename(const std::string& from, const std::string& to);
void Remove(const std::string& path);

// A write past the file size limit then fails with EFBIG instead of killing the process.
void IgnoreFileSizeSignal();
// Files whose size the system does not know in advance (/proc, /sys).
bool SizeIsUnknown(int fd, const struct stat& info);

} // namespace quillon::posix
