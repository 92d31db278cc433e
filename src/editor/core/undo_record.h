#pragma once

// The byte layout of one undo record and of the redo record: writing one from the editor's state
// and reading one back. The undo storage keeps these records back to back in its stack.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "editor/core/undo_target.h"

namespace quillon::undo_record {

// Offsets inside a record; the redo record uses the same offsets 4..28.
constexpr std::int32_t kOffFlags = 4;
constexpr std::int32_t kOffCaret = 8;
constexpr std::int32_t kOffPosition = 12;
constexpr std::int32_t kOffCount = 16;
constexpr std::int32_t kOffReplaceCount = 20;
constexpr std::int32_t kOffTranslation = 24;
constexpr std::int32_t kOffBytesPerUnit = 25;
constexpr std::int32_t kOffData = 29;
// Offsets 0..28 plus the first data byte: a shorter stream holds no usable record.
constexpr std::int32_t kFixedPart = 30;
// The fixed part, one data byte and the trailing length.
constexpr std::int32_t kSmallestRecord = 34;
constexpr std::int32_t kSelectionBlock = 12;
constexpr std::int32_t kBookmarkBlock = 80;
// Redo block: bookmarks and selection behind the data.
constexpr std::int32_t kRedoTail = kBookmarkBlock + kSelectionBlock;
constexpr std::size_t kDescriptionInData = 255;
constexpr std::int64_t kMaxStream = std::numeric_limits<std::int32_t>::max();

constexpr std::uint32_t rfByte0Marked = 0x800;
constexpr std::uint32_t rfByte1Marked = 0x1000;
constexpr std::uint32_t rfModified = 0x2000;
constexpr std::uint32_t rfLowNibble = 0x4000;
constexpr std::uint32_t rfCharField = 0x8000;
constexpr std::uint32_t rfSelection = 0x10000;
constexpr std::uint32_t rfInsertMode = 0x20000;
constexpr std::uint32_t rfUnicode = 0x40000;
constexpr std::uint32_t rfUnicodeBigEndian = 0x80000;
constexpr std::uint32_t rfDescription = 0x100000;

constexpr int kNoKind = 11;

enum Kind : int {
    kChangeBytes = static_cast<int>(HexUndoKind::ukChangeBytes),
    kRemoveData = static_cast<int>(HexUndoKind::ukRemoveData),
    kInsertBuffer = static_cast<int>(HexUndoKind::ukInsertBuffer),
    kReplace = static_cast<int>(HexUndoKind::ukReplace),
    kAppendBuffer = static_cast<int>(HexUndoKind::ukAppendBuffer),
    kInsertNibble = static_cast<int>(HexUndoKind::ukInsertNibble),
    kDeleteNibble = static_cast<int>(HexUndoKind::ukDeleteNibble),
    kConvert = static_cast<int>(HexUndoKind::ukConvert),
    kCursorMove = static_cast<int>(HexUndoKind::ukCursorMove),
    kGroup = static_cast<int>(HexUndoKind::ukGroup),
    kAllData = static_cast<int>(HexUndoKind::ukAllData),
};

inline void PutI32(std::uint8_t* at, std::int64_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

inline std::int32_t GetI32(const std::uint8_t* at) {
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= static_cast<std::uint32_t>(at[i]) << (8 * i);
    return static_cast<std::int32_t>(bits);
}

inline std::int32_t Clamp32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

inline std::uint32_t KindBit(int kind) {
    return 1u << kind;
}

inline int KindOf(std::uint32_t flags) {
    for (int kind = 0; kind < kNoKind; ++kind)
        if (flags & KindBit(kind))
            return kind;
    return kNoKind;
}

inline bool IsGroupKind(int kind) {
    return kind == kReplace || kind == kGroup;
}

inline bool Inside(std::int64_t index, std::int64_t length) {
    return index >= 0 && index < length;
}

inline bool RangeInside(std::int64_t position, std::int64_t count, std::int64_t length) {
    return position >= 0 && count >= 0 && position + count <= length;
}

// Offsets 4..28 of a record, shared by undo and redo records.
struct FixedPart {
    std::uint32_t flags = 0;
    std::int32_t caretPosition = 0;
    std::int32_t position = 0;
    std::int32_t count = 0;
    std::int32_t replaceCount = 0;
    HexTranslationKind translation = HexTranslationKind::tkAsIs;
    std::int32_t bytesPerUnit = 1;

    int Kind() const { return KindOf(flags); }
    bool Has(std::uint32_t flag) const { return (flags & flag) != 0; }
};

// An undo record as read from the stack (or from a copy of it).
struct RecordHeader {
    std::int32_t start = 0; // offset of the record in the stream
    std::int32_t length = 0;
    FixedPart fixed;
    int kind = kNoKind;
    std::int32_t dataSize = 0;
    std::string description;
    std::int32_t selectionLower = -1;
    std::int32_t selectionUpper = -1;
    std::int32_t selectionAnchor = -1;

    // Rejects a record whose lengths contradict each other.
    static std::optional<RecordHeader> Parse(const std::uint8_t* record, std::int32_t length);
};

// The single redo record: fixed part, data, bookmarks, selection.
struct RedoHeader {
    FixedPart fixed;
    int kind = kNoKind;
    const std::uint8_t* data = nullptr;
    std::int32_t dataSize = 0;
    Bookmarks bookmarks{};
    std::int32_t selectionLower = -1;
    std::int32_t selectionUpper = -1;
    std::int32_t selectionAnchor = -1;

    static std::optional<RedoHeader> Parse(const std::vector<std::uint8_t>& block);
};

std::string DefaultDescription(int kind);
// Copies the part of position..position+count-1 that lies inside the document; the rest of
// `dest` keeps its zeros.
void ReadDocument(const UndoTarget& editor, std::uint8_t* dest, std::int64_t position,
                  std::int64_t count);
// The change marks of the first (and, for two bytes, the second) byte as record flags.
std::uint32_t ChangeMarks(const UndoTarget& editor, std::int32_t position, std::int32_t count);

// A record of `kind` for a change about to be made; raises "Cannot update undo storage" when it
// would not fit a stack.
std::vector<std::uint8_t> BuildUndoRecord(UndoTarget& editor, int kind, std::int32_t position,
                                          std::int32_t count, std::int32_t replaceCount,
                                          const std::string& description);
// The redo record of the change `header` is about to undo: the state after that change.
std::vector<std::uint8_t> BuildRedoRecord(UndoTarget& editor, const RecordHeader& header);

} // namespace quillon::undo_record
