/*
 * Adds saving to the editor core: the document is saved under its own name, the old file can be
 * backed up before it is overwritten, and every byte write marks the document modified.
 * CheckOverwrite runs the base checks first. It takes a backup only when backups are on, there are
 * unsaved changes and the file exists. It then removes any older backup and keeps the old file
 * under FileName plus the extension.
 */
#include "editor/core/hex_editor_ex_core.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

#include "editor/core/hex_error.h"

namespace quillon {

void HexEditorExCore::Save() {
    if (!HasFile()) {
        throw EHexEditor("No Filename specified");
    }
    SaveFile(FileName(), true);
}

void HexEditorExCore::CheckOverwrite() {
    HexEditorCore::CheckOverwrite();
    if (!createBackup_ || !HasUnsavedChanges() || ::access(FileName().c_str(), F_OK) != 0) {
        return;
    }
    const std::string backup = FileName() + backupExtension_;
    // AT_SYMLINK_NOFOLLOW tests the backup name itself, so a symbolic link there (even a dangling
    // one) is unlinked rather than followed.
    if (::faccessat(AT_FDCWD, backup.c_str(), F_OK, AT_SYMLINK_NOFOLLOW) == 0 &&
        ::unlink(backup.c_str()) != 0) {
        throw EHexEditor(FormatMessage("Cannot delete previous backup %s. (%s)", backup.c_str(),
                                       std::strerror(errno)));
    }
    try {
        KeepOldFileAs(backup);
    } catch (const std::system_error& error) {
        throw EHexEditor(FormatMessage("Cannot create backup %s. (%s)", backup.c_str(),
                                       std::strerror(error.code().value())));
    }
}

void HexEditorExCore::PutBytes(const void* buffer, std::int32_t index, std::int32_t count) {
    // The base write comes first, so a write that throws leaves the modified flag unchanged.
    HexEditorCore::PutBytes(buffer, index, count);
    SetIsModified(true);
}

} // namespace quillon
