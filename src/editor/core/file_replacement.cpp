/*
 * Implements the whole-file save. The constructor resolves links, looks at the target, and chooses
 * between replacing through a temporary file and writing in place; it keeps most errors in
 * deferredError_ instead of raising them. Create raises that deferred error and, for an in-place
 * write, makes the safety copy and reserves the size before handing the descriptor to the stream.
 * Commit either renames the synced temporary over the target, or truncates and syncs in place.
 * Abandon, which the destructor also runs, undoes whatever Create started.
 */
#include "editor/core/file_replacement.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <utility>

#include "editor/core/hex_error.h"

namespace quillon {

namespace {

constexpr const char* kCreateError = "Cannot create file %s.\r\n(%s.)";
constexpr const char* kWriteError = "Cannot write file %s.\r\n(%s.)";

// umask can only be read by setting it, so it is set to 0 and put straight back. A mask of 022
// gives mode 0644.
mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool IsPermissionError(int error) {
    return error == EACCES || error == EPERM;
}

} // namespace

FileReplacement::FileReplacement(const std::string& fileName) : fileName_(fileName) {
    posix::IgnoreFileSizeSignal();
    try {
        target_ = posix::ResolveLinks(fileName);
        exists_ = posix::Exists(target_, existing_);
    } catch (const std::system_error& error) {
        Fail(kCreateError, error.code().value());
    }
    folder_ = posix::FolderOf(target_);
    if (exists_) {
        const std::string odd = posix::NotARegularFile(existing_.st_mode);
        if (!odd.empty()) {
            Fail(kCreateError, odd);
        }
        // A write-access error is only remembered here and raised by Create, so the object is
        // still built and KeepOldBytesAs can still run.
        deferredError_ = posix::WriteAccessError(target_);
        if (deferredError_ != 0) {
            return;
        }
    }
    // A file with more than one hard link is written in place, since a rename would part it from
    // its other names.
    if (exists_ && existing_.st_nlink > 1) {
        PrepareInPlace();
    } else {
        PrepareReplacement();
    }
}

FileReplacement::~FileReplacement() {
    try {
        Abandon({});
    } catch (...) {
        // The old bytes stay in the safety copy, which is kept.
    }
}

void FileReplacement::PrepareReplacement() {
    try {
        OpenTemporary();
    } catch (const std::system_error& error) {
        // Only a permission error on an existing file falls back to writing in place. Any other
        // error, or a target that does not exist yet, is deferred to Create.
        if (exists_ && IsPermissionError(error.code().value())) {
            PrepareInPlace();
        } else {
            deferredError_ = error.code().value();
        }
        return;
    }
    try {
        if (exists_) {
            KeepIdentity();
        } else {
            posix::SetMode(work_.Get(), NewFileMode());
        }
    } catch (const std::system_error& error) {
        // When the owner, mode or attributes cannot be carried over, the temporary is dropped and
        // an existing file is written in place, so it stays the same file.
        DropTemporary();
        if (exists_) {
            PrepareInPlace();
        } else {
            deferredError_ = error.code().value();
        }
    }
}

void FileReplacement::OpenTemporary() {
    work_ = posix::OpenUnnamedFile(folder_);
    // Where no unnamed file can be opened, a named one is created and its name is kept in
    // temporaryName_ for CommitReplacement and DropTemporary.
    if (!work_.IsOpen()) {
        work_ = posix::CreateNamedFile(folder_, posix::NameOf(target_), temporaryName_);
    }
}

// Owner first: a change of owner clears the set-user and set-group bits the mode then restores.
void FileReplacement::KeepIdentity() {
    struct stat created {};
    if (::fstat(work_.Get(), &created) != 0) {
        posix::RaiseErrno("fstat");
    }
    if (created.st_uid != existing_.st_uid || created.st_gid != existing_.st_gid) {
        posix::SetOwner(work_.Get(), existing_.st_uid, existing_.st_gid);
    }
    posix::SetMode(work_.Get(), existing_.st_mode & 07777);
    posix::CopyAttributes(target_, work_.Get());
}

void FileReplacement::PrepareInPlace() {
    inPlace_ = true;
    try {
        work_ = posix::OpenForWriting(target_);
    } catch (const std::system_error& error) {
        deferredError_ = error.code().value();
    }
}

void FileReplacement::KeepOldBytesAs(const std::string& backupName) {
    if (!exists_) {
        return;
    }
    // When the target will be replaced, a hard link keeps the old inode under the backup name
    // while the rename gives the target a new one.
    if (!inPlace_) {
        try {
            posix::HardLink(target_, backupName);
            return;
        } catch (const std::system_error&) {
            // Another file system, or links not allowed here: a copy does as well.
        }
    }
    const posix::Descriptor source = posix::OpenForReading(target_);
    posix::Descriptor backup = posix::CreateFile(backupName, existing_.st_mode & 0777);
    try {
        posix::TryToSetOwner(backup.Get(), existing_.st_uid, existing_.st_gid);
        posix::CopyBytes(source.Get(), backup.Get());
        posix::Sync(backup.Get());
        // The copy's name must survive a crash as well as its bytes.
        posix::SyncFolder(posix::FolderOf(backupName));
    } catch (...) {
        backup.Close();
        posix::Remove(backupName);
        throw;
    }
    // In place, the backup copy also serves as the safety copy, so Create makes no second copy.
    // copyIsBackup_ keeps DropSafetyCopy from removing it.
    if (inPlace_) {
        copyName_ = backupName;
        copyIsBackup_ = true;
    }
}

void FileReplacement::Create(std::int64_t size) {
    if (deferredError_ != 0) {
        Fail(kCreateError, deferredError_);
    }
    size_ = size;
    if (inPlace_) {
        if (copyName_.empty()) {
            MakeSafetyCopy();
        }
        try {
            // Reserving the full size first finds a full disk before any old byte is overwritten.
            // On failure only the copy goes, and the target is unchanged.
            posix::Reserve(work_.Get(), size);
        } catch (const std::system_error& error) {
            DropSafetyCopy();
            Fail(kWriteError, error.code().value());
        }
        overwriting_ = true;
    }
    stream_.emplace(work_.Release(), fileName_);
}

// Next to the file where possible, else in the temporary folder; named, so that it can be found
// should the program die before the new bytes are complete.
void FileReplacement::MakeSafetyCopy() {
    posix::Descriptor copy;
    const std::string stem = posix::NameOf(target_);
    try {
        try {
            copy = posix::CreateNamedFile(folder_, stem, copyName_);
        } catch (const std::system_error&) {
            copy = posix::CreateNamedFile(std::filesystem::temp_directory_path().string(), stem,
                                          copyName_);
        }
        posix::CopyBytes(work_.Get(), copy.Get());
        posix::Sync(copy.Get());
        posix::SyncFolder(posix::FolderOf(copyName_));
    } catch (const std::system_error& error) {
        copy.Close();
        DropSafetyCopy();
        Fail(kCreateError, error.code().value());
    }
}

void FileReplacement::Commit() {
    try {
        if (inPlace_) {
            CommitInPlace();
        } else {
            CommitReplacement();
        }
    } catch (const std::system_error& error) {
        Fail(kWriteError, error.code().value());
    }
}

void FileReplacement::CommitReplacement() {
    posix::Sync(stream_->Descriptor());
    if (temporaryName_.empty()) {
        // An unnamed file gets a name in the folder only now, after its bytes are synced, so that
        // the rename has a name to move.
        temporaryName_ = posix::LinkUnnamed(stream_->Descriptor(), folder_, posix::NameOf(target_));
    }
    stream_.reset();
    // The rename is the one step that swaps old bytes for new; the folder sync after it makes the
    // swap last.
    posix::Rename(temporaryName_, target_);
    temporaryName_.clear();
    posix::SyncFolder(folder_);
}

void FileReplacement::CommitInPlace() {
    // Truncating to the new size drops any old bytes beyond it when the old file was longer.
    posix::Truncate(stream_->Descriptor(), size_);
    posix::Sync(stream_->Descriptor());
    stream_.reset();
    overwriting_ = false;
    DropSafetyCopy();
}

void FileReplacement::Abandon(const std::string& reason) {
    if (overwriting_) {
        try {
            RestoreOldBytes();
        } catch (const std::system_error&) {
            overwriting_ = false;
            stream_.reset();
            // The name is taken out of copyName_ so that neither the calls below nor the
            // destructor's Abandon can remove the copy.
            const std::string kept = std::exchange(copyName_, {}); // never removed now
            throw EFOpenError(reason + "\r\nThe old contents are kept in " + kept + ".");
        }
        overwriting_ = false;
        DropSafetyCopy();
    }
    stream_.reset();
    DropTemporary();
    DropSafetyCopy();
}

void FileReplacement::RestoreOldBytes() {
    const int fd = stream_ ? stream_->Descriptor() : work_.Get();
    const posix::Descriptor copy = posix::OpenForReading(copyName_);
    struct stat old {};
    if (::fstat(copy.Get(), &old) != 0) {
        posix::RaiseErrno("fstat");
    }
    posix::CopyBytes(copy.Get(), fd);
    // Truncating to the copy's size removes whatever the new bytes wrote beyond the old end.
    posix::Truncate(fd, old.st_size);
    posix::Sync(fd);
}

void FileReplacement::DropTemporary() {
    work_.Close();
    if (!temporaryName_.empty()) {
        posix::Remove(temporaryName_);
        temporaryName_.clear();
    }
}

void FileReplacement::DropSafetyCopy() {
    // A backup the caller asked for is never removed; only its name is forgotten.
    if (!copyIsBackup_ && !copyName_.empty()) {
        posix::Remove(copyName_);
    }
    copyName_.clear();
}

void FileReplacement::Fail(const char* format, int error) const {
    Fail(format, std::string(std::strerror(error)));
}

void FileReplacement::Fail(const char* format, const std::string& reason) const {
    throw EFOpenError(FormatMessage(format, fileName_.c_str(), reason.c_str()));
}

} // namespace quillon
