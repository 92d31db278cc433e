// Opening and saving disk files.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "editor/core/file_replacement.h"
#include "editor/core/hex_editor_core.h"
#include "editor/core/hex_error.h"
#include "editor/core/posix_files.h"

namespace quillon {

namespace {

// The message carries the system text for the error number.
[[noreturn]] void RaiseOpenError(const std::string& fileName, int error) {
    throw EFOpenError(
        FormatMessage("Cannot open %s.\r\n(%s.)", fileName.c_str(), std::strerror(error)));
}

// Opens for reading without blocking on a FIFO or device; only a regular file passes.
int OpenRegularFile(const std::string& fileName, struct stat& info) {
    // O_NONBLOCK keeps the open from waiting on a FIFO. It is removed again for a regular file, so
    // later reads block normally. On any rejection the descriptor is closed before raising.
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        RaiseOpenError(fileName, errno);
    }
    int error = 0;
    if (::fstat(fd, &info) != 0) {
        error = errno;
    } else if (S_ISDIR(info.st_mode)) {
        error = EISDIR;
    } else if (!S_ISREG(info.st_mode)) {
        error = ESPIPE;
    } else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        error = errno;
    }
    if (error != 0) {
        ::close(fd);
        RaiseOpenError(fileName, error);
    }
    return fd;
}

// Probes a read-write open and closes it at once. Without O_CREAT, no file is created.
bool OpensForWriting(const std::string& fileName) {
    const int fd = ::open(fileName.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return true;
}

// A file being loaded: ending before the size it reported is an error that names it.
class LoadingFileStream : public HexFileStream {
public:
    using HexFileStream::HexFileStream;
    // A short read throws, naming the file. A file that shrinks while loading therefore fails
    // instead of loading fewer bytes.
    std::size_t Read(void* buffer, std::size_t count) override {
        const std::size_t got = HexFileStream::Read(buffer, count);
        if (got < count) {
            throw EFOpenError(FormatMessage("Cannot read file %s.\r\n(%s.)", Name().c_str(),
                                            "Unexpected end of file"));
        }
        return got;
    }
};

// The whole of a file whose size is not known in advance, read to its end.
void ReadToEnd(LoadingFileStream& file, HexMemoryStream& bytes) {
    // Reads 64 KiB at a time until a read returns 0. The total is checked against the document
    // limit before each block is kept.
    std::vector<std::uint8_t> block(1 << 16);
    for (;;) {
        const std::size_t got =
            file.HexFileStream::Read(block.data(), block.size()); // short is fine
        if (got == 0) {
            break;
        }
        CheckDocumentSize(bytes.Size() + static_cast<std::int64_t>(got));
        bytes.Write(block.data(), got);
    }
}

// Points the core at the save whose backup CheckOverwrite may take.
class SavingScope {
public:
    // The slot is cleared on destruction, including when CheckOverwrite throws. Copying is deleted
    // so only one clear happens.
    SavingScope(FileReplacement*& slot, FileReplacement& file) : slot_(slot) { slot_ = &file; }
    ~SavingScope() { slot_ = nullptr; }
    SavingScope(const SavingScope&) = delete;
    SavingScope& operator=(const SavingScope&) = delete;

private:
    FileReplacement*& slot_;
};

// weakly_canonical also resolves paths whose tail does not exist yet. Any error counts as
// different.
bool SamePath(const std::string& a, const std::string& b) {
    std::error_code errorA;
    std::error_code errorB;
    const auto canonicalA = std::filesystem::weakly_canonical(a, errorA);
    const auto canonicalB = std::filesystem::weakly_canonical(b, errorB);
    return !errorA && !errorB && canonicalA == canonicalB;
}

} // namespace

// A known size is read in a single exact read of st_size bytes. An unknown size is read to the end
// into memory and copied out.
std::vector<std::uint8_t> ReadWholeFile(const std::string& fileName) {
    struct stat info {};
    LoadingFileStream file(OpenRegularFile(fileName, info), fileName);
    CheckDocumentSize(info.st_size);
    if (posix::SizeIsUnknown(file.Descriptor(), info)) {
        HexMemoryStream bytes;
        ReadToEnd(file, bytes);
        return {bytes.AddressOf(0), bytes.AddressOf(bytes.DataSize())};
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size));
    file.ReadExact(bytes.data(), bytes.size());
    return bytes;
}

// The write probe and the unsized read both finish before any document state changes.
// fileIsReadOnly_ is set before loading and stays set if the load fails. fileName_ is replaced
// only on success, while progress already shows the new name.
void HexEditorCore::OpenFile(const std::string& fileName) {
    struct stat info {};
    LoadingFileStream file(OpenRegularFile(fileName, info), fileName);
    const bool readOnly = !OpensForWriting(fileName);
    CheckDocumentSize(info.st_size);
    HexMemoryStream unsized;
    const bool sizeUnknown = posix::SizeIsUnknown(file.Descriptor(), info);
    if (sizeUnknown) {
        ReadToEnd(file, unsized);
    }
    fileIsReadOnly_ = readOnly;
    progressName_ = fileName;
    try {
        LoadStream(sizeUnknown ? static_cast<HexStream&>(unsized) : file);
    } catch (...) {
        hasFile_ = false;
        progressName_.clear();
        throw;
    }
    progressName_.clear();
    fileName_ = fileName;
    hasFile_ = true;
}

void HexEditorCore::CheckOverwrite() {
    if (fileIsReadOnly_) {
        throw EFOpenError(FormatMessage("Cannot save readonly file %s.", fileName_.c_str()));
    }
}

// CheckOverwrite runs only when the target is the current file, matched by name or, once a file is
// loaded, by canonical path. The file is committed only after the whole document is written. On a
// std::exception it is abandoned with the message and the error rethrown. With unmodify set, the
// saved file becomes the current clean document and undo is cleared.
void HexEditorCore::SaveFile(const std::string& fileName, bool unmodify) {
    // Prepared before CheckOverwrite: how the old file is kept as a backup depends on how the
    // file will be written.
    FileReplacement file(fileName);
    {
        const SavingScope saving(saving_, file);
        if (fileName == fileName_ || (hasFile_ && SamePath(fileName, fileName_))) {
            CheckOverwrite();
        }
    }
    file.Create(DataLength());
    progressName_ = fileName;
    try {
        WriteFileStream(file.Stream());
        file.Commit();
    } catch (const std::exception& error) {
        progressName_.clear();
        file.Abandon(error.what());
        throw;
    }
    hasFile_ = true;
    if (unmodify) {
        changedBits_.clear();
        isModified_ = false;
        fileIsReadOnly_ = false;
        fileName_ = fileName;
        data_.SetPosition(0);
        ClearUndo();
        Invalidate();
    }
    progressName_.clear();
}

// During a save this uses that save's replacement object. Otherwise it makes a new one for the
// current file name.
void HexEditorCore::KeepOldFileAs(const std::string& backupName) {
    if (saving_ != nullptr) {
        saving_->KeepOldBytesAs(backupName);
    } else {
        FileReplacement(fileName_).KeepOldBytesAs(backupName);
    }
}

// A modified document counts as unsaved only if it still has bytes, or if its file exists on disk.
bool HexEditorCore::HasUnsavedChanges() const {
    return isModified_ && (DataLength() >= 1 || ::access(fileName_.c_str(), F_OK) == 0);
}

} // namespace quillon
