/*
 * Wraps the Linux calls a save needs: path splitting, making temporary files (unnamed through
 * O_TMPFILE or under a hidden random name), copying owner, mode, extended attributes and bytes,
 * preallocating, linking, renaming and syncing. Every failure that is not deliberately tolerated
 * becomes a std::system_error built from errno by RaiseErrno. Hidden names are "." + a stem cut to
 * fit + "." + six random letters, retried on EEXIST. Descriptor owns each opened descriptor and
 * closes it on destruction or move assignment.
 */
#include "editor/core/posix_files.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <linux/magic.h>
#include <random>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace quillon::posix {

namespace {

// The hop limit in ResolveLinks before ELOOP, the longest file name in bytes, and the 1 MiB size
// of each copy step.
constexpr int kMaxLinks = 40;
constexpr std::size_t kMaxNameBytes = 255;
constexpr std::size_t kCopyChunk = 1 << 20;

// "a/b" gives "a", "/b" gives "/", "b" gives ".", and "a/" gives "a".
std::string Parent(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// "a/b" gives "b"; a trailing slash gives an empty name.
std::string BaseName(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "." + the start of `stem` + ".": the rest of a 255-byte name is left for the random part.
std::string HiddenPrefix(const std::string& stem, std::size_t suffixBytes) {
    // With suffixBytes 6, at most 255 - 2 - 6 = 247 stem bytes are kept, so "." + 247 + "." + 6 =
    // 255. The loop backs off only past continuation bytes (10xxxxxx) at the cut.
    std::size_t keep = std::min(stem.size(), kMaxNameBytes - 2 - suffixBytes);
    while (keep > 0 && keep < stem.size() &&
           (static_cast<unsigned char>(stem[keep]) & 0xC0) == 0x80) {
        --keep; // never cut a UTF-8 character in two
    }
    std::string prefix = ".";
    prefix.append(stem, 0, keep);
    prefix += '.';
    return prefix;
}

std::string RandomSuffix() {
    // Seeded once per process from random_device; each of the six letters is drawn from the 62
    // characters before the terminator.
    static std::mt19937_64 generator{std::random_device{}()};
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string suffix(6, 'x');
    for (char& letter : suffix) {
        letter = kLetters[generator() % (sizeof(kLetters) - 1)];
    }
    return suffix;
}

void Check(int result, const char* what) {
    if (result < 0) {
        RaiseErrno(what);
    }
}

// Asks for the size with a null buffer, then reads the NUL-separated list. ERANGE means the list
// grew in between, so both calls are repeated. A file system without extended attributes yields an
// empty list.
std::vector<char> AttributeNames(const std::string& path) {
    for (;;) {
        const ssize_t size = ::listxattr(path.c_str(), nullptr, 0);
        if (size < 0 && (errno == ENOTSUP || errno == ENODATA)) {
            return {};
        }
        Check(static_cast<int>(size), "listxattr");
        if (size == 0) {
            return {};
        }
        std::vector<char> names(static_cast<std::size_t>(size));
        const ssize_t got = ::listxattr(path.c_str(), names.data(), names.size());
        if (got < 0 && errno == ERANGE) {
            continue; // grew in between
        }
        Check(static_cast<int>(got), "listxattr");
        names.resize(static_cast<std::size_t>(got));
        return names;
    }
}

// Uses the same size-then-read pattern as AttributeNames. A zero-length value is returned empty
// and is still copied.
std::vector<char> AttributeValue(const std::string& path, const char* name) {
    for (;;) {
        const ssize_t size = ::getxattr(path.c_str(), name, nullptr, 0);
        Check(static_cast<int>(size), "getxattr");
        if (size == 0) {
            return {};
        }
        std::vector<char> value(static_cast<std::size_t>(size));
        const ssize_t got = ::getxattr(path.c_str(), name, value.data(), value.size());
        if (got < 0 && errno == ERANGE) {
            continue;
        }
        Check(static_cast<int>(got), "getxattr");
        value.resize(static_cast<std::size_t>(got));
        return value;
    }
}

// Explicit offsets copy from offset 0 and leave both descriptors' file positions untouched.
// Returns false only when the very first call (in still 0) reports the copy unsupported, so the
// buffered fallback can start from scratch. Once bytes have moved, any error throws.
bool CopyByKernel(int from, int to) {
    loff_t in = 0;
    loff_t out = 0;
    for (;;) {
        const ssize_t copied = ::copy_file_range(from, &in, to, &out, kCopyChunk, 0);
        if (copied == 0) {
            return true;
        }
        if (copied < 0 && errno == EINTR) {
            continue;
        }
        if (copied < 0 && in == 0 &&
            (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
            return false;
        }
        Check(static_cast<int>(copied), "copy_file_range");
    }
}

// pread and pwrite at explicit offsets leave the descriptors' positions alone. The inner loop
// finishes short writes, and EINTR retries the same call.
void CopyByBuffer(int from, int to) {
    std::vector<char> buffer(kCopyChunk);
    off_t offset = 0;
    for (;;) {
        const ssize_t got = ::pread(from, buffer.data(), buffer.size(), offset);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        Check(static_cast<int>(got), "read");
        if (got == 0) {
            return;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::pwrite(to, buffer.data() + done,
                                         static_cast<std::size_t>(got - done), offset + done);
            if (put < 0 && errno == EINTR) {
                continue;
            }
            Check(static_cast<int>(put), "write");
            done += put;
        }
        offset += got;
    }
}

} // namespace

// Closes its own descriptor before taking the other's; moving onto itself changes nothing.
Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = other.Release();
    }
    return *this;
}

// Hands the descriptor to the caller, who must close it; this object is left holding -1.
int Descriptor::Release() {
    return std::exchange(fd_, -1);
}

void Descriptor::Close() {
    if (fd_ >= 0) {
        ::close(std::exchange(fd_, -1));
    }
}

// Reads errno at the moment of the throw, so it must be called before anything else can overwrite
// errno.
void RaiseErrno(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// Must be called inside a catch handler: the bare throw rethrows the active exception, and with
// none active it calls std::terminate.
int CurrentErrorCode() {
    try {
        throw;
    } catch (const std::system_error& error) {
        return error.code().value();
    } catch (...) {
        return EIO;
    }
}

// Reads up to 4096 bytes of each link target. EINVAL (not a link) and ENOENT (nothing there) end
// the walk at the current name. A relative target is taken against the link's folder, e.g.
// "/home/u/x" pointing at "data/y" becomes "/home/u/data/y".
std::string ResolveLinks(const std::string& path) {
    std::string current = path;
    for (int hop = 0; hop < kMaxLinks; ++hop) {
        std::vector<char> target(4096);
        const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
        if (length < 0) {
            if (errno == EINVAL || errno == ENOENT) {
                return current; // not a link, or nothing there yet
            }
            RaiseErrno("readlink");
        }
        std::string next(target.data(), static_cast<std::size_t>(length));
        current = next.front() == '/' ? next : Parent(current) + "/" + next;
    }
    errno = ELOOP;
    RaiseErrno("readlink");
}

std::string FolderOf(const std::string& path) {
    return Parent(path);
}

std::string NameOf(const std::string& path) {
    return BaseName(path);
}

// lstat examines a symbolic link itself rather than its target; any error other than ENOENT is
// thrown.
bool Exists(const std::string& path, struct stat& info) {
    if (::lstat(path.c_str(), &info) == 0) {
        return true;
    }
    if (errno == ENOENT) {
        return false;
    }
    RaiseErrno("lstat");
}

std::string NotARegularFile(mode_t mode) {
    switch (mode & S_IFMT) {
    case S_IFREG:
        return {};
    case S_IFDIR:
        return "Is a directory";
    case S_IFCHR:
        return "Is a character device";
    case S_IFBLK:
        return "Is a block device";
    case S_IFIFO:
        return "Is a FIFO";
    case S_IFSOCK:
        return "Is a socket";
    default:
        return "Is not a regular file";
    }
}

// AT_EACCESS checks with the effective user and group IDs; the result is the errno value of a
// failed check.
int WriteAccessError(const std::string& path) {
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 ? 0 : errno;
}

// EOPNOTSUPP, EISDIR and EINVAL are taken as the folder or kernel not offering unnamed files. In
// that case a closed Descriptor lets the caller fall back to CreateNamedFile; other errors throw.
// No O_EXCL is passed, so LinkUnnamed can give the file a name later.
Descriptor OpenUnnamedFile(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        return {};
    }
    Check(fd, "open");
    return Descriptor(fd);
}

// `name` holds each candidate as it is tried and is cleared before any error other than EEXIST is
// thrown. On EEXIST the loop draws a new suffix indefinitely.
Descriptor CreateNamedFile(const std::string& folder, const std::string& stem, std::string& name) {
    const std::string prefix = folder + "/" + HiddenPrefix(stem, 6);
    for (;;) {
        name = prefix + RandomSuffix();
        const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            return Descriptor(fd);
        }
        if (errno != EEXIST) {
            name.clear();
            RaiseErrno("open");
        }
    }
}

// O_EXCL with O_CREAT fails with EEXIST when anything is at `path`, a symbolic link included;
// `mode` is reduced by the umask.
Descriptor CreateFile(const std::string& path, mode_t mode) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    Check(fd, "open");
    return Descriptor(fd);
}

Descriptor OpenForReading(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    Check(fd, "open");
    return Descriptor(fd);
}

Descriptor OpenForWriting(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    Check(fd, "open");
    return Descriptor(fd);
}

void SetOwner(int fd, uid_t owner, gid_t group) {
    Check(::fchown(fd, owner, group), "fchown");
}

// The result is discarded, so a refused change leaves the current owner in place.
void TryToSetOwner(int fd, uid_t owner, gid_t group) {
    [[maybe_unused]] const int ignored = ::fchown(fd, owner, group);
}

void SetMode(int fd, mode_t mode) {
    Check(::fchmod(fd, mode), "fchmod");
}

// Walks the NUL-separated name list, advancing by each name's length plus its terminator; the
// first attribute that cannot be set throws.
void CopyAttributes(const std::string& path, int fd) {
    const std::vector<char> names = AttributeNames(path);
    for (std::size_t at = 0; at < names.size();
         at += std::char_traits<char>::length(&names[at]) + 1) {
        const char* name = &names[at];
        const std::vector<char> value = AttributeValue(path, name);
        Check(::fsetxattr(fd, name, value.data(), value.size(), 0), "fsetxattr");
    }
}

void Reserve(int fd, std::int64_t size) {
    // The size stays: a save killed now leaves the file as it was.
    if (size > 0 && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) != 0 && errno != EOPNOTSUPP) {
        RaiseErrno("fallocate");
    }
}

void Truncate(int fd, std::int64_t size) {
    Check(::ftruncate(fd, size), "ftruncate");
}

void Sync(int fd) {
    Check(::fsync(fd), "fsync");
}

void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        // The name is in place; a folder that cannot be synced only delays its durability.
        ::fsync(fd);
        ::close(fd);
    }
}

// Uses the kernel copy and falls back to the buffered copy only when the kernel declined before
// any byte moved.
void CopyBytes(int from, int to) {
    if (!CopyByKernel(from, to)) {
        CopyByBuffer(from, to);
    }
}

// Linking /proc/self/fd/N with AT_SYMLINK_FOLLOW names the open file itself. ENOENT (no /proc)
// retries with AT_EMPTY_PATH on the descriptor. EEXIST draws a new suffix, and any other error
// throws.
std::string LinkUnnamed(int fd, const std::string& folder, const std::string& stem) {
    const std::string procName = "/proc/self/fd/" + std::to_string(fd);
    const std::string prefix = folder + "/" + HiddenPrefix(stem, 6);
    for (;;) {
        const std::string name = prefix + RandomSuffix();
        int result =
            ::linkat(AT_FDCWD, procName.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
        if (result != 0 && errno == ENOENT) {
            result = ::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH); // no /proc
        }
        if (result == 0) {
            return name;
        }
        if (errno != EEXIST) {
            RaiseErrno("linkat");
        }
    }
}

void HardLink(const std::string& from, const std::string& to) {
    Check(::link(from.c_str(), to.c_str()), "link");
}

// rename replaces an existing `to` in one step.
void Rename(const std::string& from, const std::string& to) {
    Check(::rename(from.c_str(), to.c_str()), "rename");
}

// Failure is ignored.
void Remove(const std::string& path) {
    ::unlink(path.c_str());
}

// The static initializer calls std::signal once per process, however often this is called.
void IgnoreFileSizeSignal() {
    static const bool ignored = [] {
        std::signal(SIGXFSZ, SIG_IGN);
        return true;
    }();
    (void)ignored;
}

// A reported size of 0 also counts as unknown. Pseudo file systems are recognised by their f_type
// magic, and a failed fstatfs is treated as a known size.
bool SizeIsUnknown(int fd, const struct stat& info) {
    if (info.st_size == 0) {
        return true;
    }
    struct statfs fileSystem {};
    if (::fstatfs(fd, &fileSystem) != 0) {
        return false;
    }
    switch (fileSystem.f_type) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
        return true;
    default:
        return false;
    }
}

} // namespace quillon::posix
