/*
 * Carries out phone reads and writes of files and seem records on a P2K modem item, reporting each
 * failure through the message sink. Every routine checks for a null item, checks the name, opens
 * the item through OpenItem, moves the data, and closes the item before returning, so the item is
 * closed on every path once opened. File contents move in chunks, with the progress callback
 * consulted between them; a seem record moves in one call. The result is a PhoneTransfer whose ok
 * flag is false on failure; a failed file write also carries the bytes sent so far.
 */
#include "app/phone_documents.h"

#include "app/hex_text.h"
#include "editor/core/hex_memory_stream.h"
#include "platform/codepage/codepage.h"

#include <algorithm>
#include <array>

namespace quillon::app {

namespace {

constexpr std::uint8_t kOpenForReading = 0x80;
constexpr std::uint8_t kOpenForWriting = 0x00;

std::uint16_t SeemNumber(std::string_view text) {
    // ParseHex falls back to 0 for text that is not hexadecimal, and the value is masked to its
    // low 16 bits; for example "12345" parses to 0x12345 and becomes 0x2345.
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(ParseHex(text, 0)) & 0xFFFFu);
}

// A file read that fails answers 0, the same as the end of the file; only the item's error
// report tells them apart. The watch forwards every report to the hook the item had and puts
// that hook back when it ends.
class ErrorReportWatch {
public:
    // The previous hook is copied before it is replaced; the new hook captures this, so copying is
    // deleted to keep that pointer tied to one watch.
    explicit ErrorReportWatch(MotoP2KModemItem& item)
        : item_(item), previous_(item.OnDebugEvent()) {
        item_.SetOnDebugEvent([this](MotoP2KModemItem* sender, const std::string& text,
                                     DebugType type, bool subError) {
            // Once an error report is seen the flag stays set for the life of the watch.
            errorSeen_ = errorSeen_ || type == DebugType::dtError;
            if (previous_) {
                previous_(sender, text, type, subError);
            }
        });
    }
    ~ErrorReportWatch() { item_.SetOnDebugEvent(previous_); }
    ErrorReportWatch(const ErrorReportWatch&) = delete;
    ErrorReportWatch& operator=(const ErrorReportWatch&) = delete;

    bool ErrorSeen() const { return errorSeen_; }

private:
    MotoP2KModemItem& item_;
    MotoP2KModemItem::DebugEvent previous_;
    bool errorSeen_ = false;
};

// The phone names its files in Windows-1251; a name with a character outside it names no file.
bool PhoneFileName(std::string_view path, std::string& name) {
    bool lossless = false;
    // Utf8ToAnsi clears lossless when a character has no Windows-1251 form, and that case is
    // refused.
    name = codepage::Utf8ToAnsi(path, &lossless);
    return lossless;
}

} // namespace

SeemName SplitSeemName(std::string_view name) {
    // Only the first underscore splits the name; a name with none gives {0, 0}, which Valid
    // rejects. For example "0A_01" gives seem 0x000A and record 0x0001.
    const auto cut = name.find('_');
    if (cut == std::string_view::npos) {
        return {};
    }
    return {SeemNumber(name.substr(0, cut)), SeemNumber(name.substr(cut + 1))};
}

PhoneIdentity IdentifyPhone(const MotoP2KModemList& list, int index) {
    const MotoP2KModemItem* item = list.GetItem(index);
    if (item == nullptr) {
        return {};
    }
    // The device instance is kept with the index so that FindPhone can match this connection
    // rather than whatever now holds the same line.
    return {index, item->ModemInfo().DevInst};
}

MotoP2KModemItem* FindPhone(const MotoP2KModemList& list, const PhoneIdentity& identity) {
    // The index only marks "no phone" (-1); the lookup itself goes by devInst alone.
    if (identity.index < 0) {
        return nullptr;
    }
    return list.FindByDevInst(identity.devInst);
}

PhoneTransfer PhoneDocumentRoutines::ReadPhoneFile(MotoP2KModemItem* item, std::string_view path,
                                                   std::vector<std::uint8_t>& stream) {
    if (item == nullptr) {
        return Fail(kPhoneNotConnectedMessage);
    }
    std::string name;
    // The name is checked before the phone is touched, so a bad name never opens the item.
    if (!PhoneFileName(path, name)) {
        return Fail(kFileNotOpenedMessage);
    }
    if (!OpenItem(item, kPhoneReadFailedMessage)) {
        // OpenItem has already shown the failure message, so none is shown here.
        return {};
    }
    if (!item->FileOpen(name, kOpenForReading)) {
        item->Close();
        return Fail(kFileNotOpenedMessage);
    }
    // The file gathers in a local buffer and reaches `stream` only on success, so a failed or
    // stopped read leaves `stream` as it was.
    std::vector<std::uint8_t> file;
    const ReadOutcome read = ReadFileChunks(*item, file);
    // The file and the item are closed before the outcome is examined, so every outcome leaves the
    // phone closed.
    item->FileClose();
    item->Close();
    if (read == ReadOutcome::Stopped) {
        // A stopped read was asked for by the progress callback, so it fails without a message.
        return {};
    }
    if (read == ReadOutcome::Failed) {
        return Fail(kPhoneReadFailedMessage);
    }
    stream.insert(stream.end(), file.begin(), file.end());
    return {true, static_cast<std::int32_t>(file.size())};
}

// Every reply of 1 to kPhoneReadChunk bytes is file content; an empty reply ends the file.
PhoneDocumentRoutines::ReadOutcome
PhoneDocumentRoutines::ReadFileChunks(MotoP2KModemItem& item, std::vector<std::uint8_t>& file) {
    // The watch is needed because a failed FileRead also answers 0; an error report seen during
    // the call marks the read failed even when the count looks like the end of file.
    ErrorReportWatch watch(item);
    std::vector<std::uint8_t> buffer(kPhoneReadChunk);
    for (;;) {
        // The buffer is zeroed each round so no bytes from an earlier chunk remain in it.
        std::fill(buffer.begin(), buffer.end(), 0);
        const std::int32_t count = item.FileRead(buffer, kPhoneReadChunk);
        if (watch.ErrorSeen() || count < 0 || count > kPhoneReadChunk) {
            return ReadOutcome::Failed;
        }
        if (count == 0) {
            return ReadOutcome::Done;
        }
        // The size limit is checked before appending, so `file` never grows past kMaxDocumentSize.
        if (static_cast<std::int64_t>(file.size()) + count > kMaxDocumentSize) {
            return ReadOutcome::Failed;
        }
        file.insert(file.end(), buffer.begin(), buffer.begin() + count);
        // Progress gets the running total after each chunk; a 9000-byte file is read as 4000, 4000
        // and 1000 bytes then an empty reply, with GoOn told 4000, 8000 and 9000.
        if (!GoOn(static_cast<std::int64_t>(file.size()))) {
            return ReadOutcome::Stopped;
        }
    }
}

PhoneTransfer PhoneDocumentRoutines::ReadPhoneSeem(MotoP2KModemItem* item, std::string_view name,
                                                   std::vector<std::uint8_t>& stream) {
    if (item == nullptr) {
        return Fail(kPhoneNotConnectedMessage);
    }
    const SeemName seem = SplitSeemName(name);
    if (!seem.Valid()) {
        return Fail(kBadSeemNameMessage);
    }
    if (!OpenItem(item, kPhoneReadFailedMessage)) {
        return {};
    }
    // The buffer is sized to the largest seem record, and the size the phone reports is checked
    // against it before any byte is copied.
    std::array<std::uint8_t, kP2KMaxSeemData> buffer{};
    std::uint16_t size = 0;
    const bool read = item->ReadSeem(seem.seem, seem.record, 0, 0, buffer, size);
    // The item is closed before the result is checked, so a failed read also leaves it closed.
    item->Close();
    if (!read || size > buffer.size()) {
        return Fail(kPhoneReadFailedMessage);
    }
    stream.insert(stream.end(), buffer.begin(), buffer.begin() + size);
    return {true, size};
}

PhoneTransfer PhoneDocumentRoutines::WritePhoneFile(MotoP2KModemItem* item, std::string_view path,
                                                    std::span<const std::uint8_t> data) {
    if (item == nullptr) {
        return Fail(kPhoneNotConnectedMessage);
    }
    std::string name;
    if (!PhoneFileName(path, name)) {
        return Fail(kFileNotOpenedMessage);
    }
    if (!OpenItem(item, kPhoneWriteFailedMessage)) {
        return {};
    }
    if (!item->FileOpen(name, kOpenForWriting)) {
        item->Close();
        return Fail(kFileNotOpenedMessage);
    }
    // `sent` is passed by reference so the bytes sent before a failure reach the failed result.
    std::int32_t sent = 0;
    const bool written = WriteFileChunks(*item, data, sent);
    // The phone may keep what it took in until the file is closed, so a failed close is a failed
    // write as well.
    const bool closed = item->FileClose();
    item->Close();
    if (!written || !closed) {
        PhoneTransfer failed = Fail(kPhoneWriteFailedMessage);
        failed.bytes = sent;
        return failed;
    }
    return {true, sent};
}

// An empty document still sends one write of 0 bytes, which leaves the phone's file empty.
bool PhoneDocumentRoutines::WriteFileChunks(MotoP2KModemItem& item,
                                            std::span<const std::uint8_t> data,
                                            std::int32_t& sent) {
    const auto size = static_cast<std::int32_t>(data.size());
    do {
        // Chunks are at most kPhoneWriteChunk bytes: 2500 bytes go as 1000, 1000 and 500; an empty
        // document makes chunk 0, so exactly one write of 0 bytes is sent.
        const std::int32_t chunk = std::min(kPhoneWriteChunk, size - sent);
        const auto bytes =
            data.subspan(static_cast<std::size_t>(sent), static_cast<std::size_t>(chunk));
        if (!item.FileWrite(chunk, bytes)) {
            return false;
        }
        sent += chunk;
        // Progress is asked only while bytes remain, so the last chunk cannot be stopped; a stop
        // returns false, which the caller treats as a failed write.
        if (sent < size && !GoOn(sent)) {
            return false;
        }
    } while (sent < size);
    return true;
}

PhoneTransfer PhoneDocumentRoutines::WritePhoneSeem(MotoP2KModemItem* item, std::string_view name,
                                                    std::span<const std::uint8_t> data) {
    if (item == nullptr) {
        return Fail(kPhoneNotConnectedMessage);
    }
    const SeemName seem = SplitSeemName(name);
    // An empty record or one larger than kP2KMaxSeemData is refused with the same message as a bad
    // name, before the phone is opened.
    if (!seem.Valid() || data.empty() || data.size() > kP2KMaxSeemData) {
        return Fail(kBadSeemNameMessage);
    }
    if (!OpenItem(item, kPhoneWriteFailedMessage)) {
        return {};
    }
    // After the check above, data.size() is between 1 and kP2KMaxSeemData.
    const auto size = static_cast<std::uint16_t>(data.size());
    const bool written = item->WriteSeem(seem.seem, seem.record, 0, size, data);
    item->Close();
    if (!written) {
        return Fail(kPhoneWriteFailedMessage);
    }
    return {true, size};
}

bool PhoneDocumentRoutines::OpenItem(MotoP2KModemItem* item, const char* failureMessage) {
    // An item that is already open is used as it is; otherwise it is opened, and a failure shows
    // the read or write message the caller chose.
    if (item->IsOpen() || item->Open()) {
        return true;
    }
    messages_.ShowError(failureMessage);
    return false;
}

PhoneTransfer PhoneDocumentRoutines::Fail(const char* message) {
    // The default PhoneTransfer is ok false with 0 bytes.
    messages_.ShowError(message);
    return {};
}

} // namespace quillon::app
