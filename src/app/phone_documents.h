#pragma once

#include "phone/moto_p2k_mode.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Reading and writing back the documents that live on a phone: files of its file system and
// seem records. No Qt here: what the user must be told goes through PhoneMessages.
namespace quillon::app {

inline constexpr const char* kFileNotOpenedMessage =
    "Ошибка! Файл не открыт\r\nвозможно неправильно введено имя файла";
inline constexpr const char* kBadSeemNameMessage = "Ошибка! Не правильный формат имени сиим";
inline constexpr const char* kPhoneReadFailedMessage =
    "Ошибка! Не удалось прочитать данные с телефона";
inline constexpr const char* kPhoneWriteFailedMessage =
    "Ошибка! Не удалось записать данные в телефон";
inline constexpr const char* kPhoneNotConnectedMessage = "Ошибка! Телефон не подключён";

// Bytes per file read command and per file write command.
inline constexpr std::int32_t kPhoneReadChunk = 4000;
inline constexpr std::int32_t kPhoneWriteChunk = 1000;

// The boxes the user sees (one OK button). Texts are UTF-8.
class PhoneMessages {
public:
    virtual ~PhoneMessages() = default;
    virtual void ShowError(const std::string& text) = 0;
    virtual void ShowInformation(const std::string& text) = 0;
};

// A seem name XXXX_YYYY: seem and record number in hexadecimal, each cut to 16 bits. A part that
// is no hexadecimal number counts as 0, and a name is usable only when both are non-zero.
struct SeemName {
    std::uint16_t seem = 0;
    std::uint16_t record = 0;

    bool Valid() const { return seem != 0 && record != 0; }
};

SeemName SplitSeemName(std::string_view name);

// The phone a document came from: its line in the phone list when it was opened and the number
// of that connection of the device, so that a save never reaches another phone that has taken
// its place in the list.
struct PhoneIdentity {
    int index = -1;
    std::uint32_t devInst = 0;
};

// The identity of the phone at `index`; index -1 when there is none.
PhoneIdentity IdentifyPhone(const MotoP2KModemList& list, int index);

// The listed phone of that identity, null when it is gone (unplugged or reconnected).
MotoP2KModemItem* FindPhone(const MotoP2KModemList& list, const PhoneIdentity& identity);

// What a phone read or write came to. A read that is not ok must open no document; a write that
// is not ok leaves the document modified.
struct PhoneTransfer {
    bool ok = false;
    std::int32_t bytes = 0;
};

// The four routines behind the phone documents. Each opens the phone item if it is closed and
// closes it when done, whatever the outcome, and shows its own message when it fails.
class PhoneDocumentRoutines {
public:
    // Told the bytes moved so far after every chunk; returning false stops the task. A stopped
    // read fails without a message (the user asked for it); a stopped write is a failed write.
    using Progress = std::function<bool(std::int64_t bytesSoFar)>;

    explicit PhoneDocumentRoutines(PhoneMessages& messages) : messages_(messages) {}

    void SetProgress(Progress progress) { progress_ = std::move(progress); }

    // Appends the phone file to `stream`; on failure `stream` is left as it was.
    PhoneTransfer ReadPhoneFile(MotoP2KModemItem* item, std::string_view path,
                                std::vector<std::uint8_t>& stream);
    PhoneTransfer ReadPhoneSeem(MotoP2KModemItem* item, std::string_view name,
                                std::vector<std::uint8_t>& stream);
    PhoneTransfer WritePhoneFile(MotoP2KModemItem* item, std::string_view path,
                                 std::span<const std::uint8_t> data);
    PhoneTransfer WritePhoneSeem(MotoP2KModemItem* item, std::string_view name,
                                 std::span<const std::uint8_t> data);

private:
    bool OpenItem(MotoP2KModemItem* item, const char* failureMessage);
    enum class ReadOutcome : std::uint8_t { Done, Failed, Stopped };
    ReadOutcome ReadFileChunks(MotoP2KModemItem& item, std::vector<std::uint8_t>& file);
    bool WriteFileChunks(MotoP2KModemItem& item, std::span<const std::uint8_t> data,
                         std::int32_t& sent);
    bool GoOn(std::int64_t bytesSoFar) const { return !progress_ || progress_(bytesSoFar); }
    PhoneTransfer Fail(const char* message);

    PhoneMessages& messages_;
    Progress progress_;
};

} // namespace quillon::app
