/*
 * Encodes the editor's undo and redo steps as flat byte blocks and reads them back. An undo record
 * holds the fixed part, then the data area at kOffData, then optional description text with its
 * 32-bit length, an optional selection block, and the total length. That length is stored at the
 * first and last 4 bytes, so Parse can validate both ends. A redo block starts with the offset of
 * its tail, which holds the bookmarks and the selection. CaptureFixedPart takes the editor's state
 * through UndoTarget; WriteFixedPart and ReadFixedPart mirror each other field for field.
 */
#include "editor/core/undo_record.h"

#include <array>
#include <cstring>
#include <string_view>

#include "editor/core/hex_error.h"

namespace quillon::undo_record {
namespace {

// At most 255 bytes of the description, never ending inside a UTF-8 character.
std::string_view DescriptionForData(const std::string& description) {
    // The length is trimmed only when the text was cut; then it backs off past UTF-8 continuation
    // bytes at the cut point.
    std::size_t length = std::min(description.size(), kDescriptionInData);
    if (length < description.size())
        while (length > 0 && (static_cast<std::uint8_t>(description[length]) & 0xC0) == 0x80)
            --length;
    return {description.data(), length};
}

// The caret is recorded as a position. In the hex field, rfLowNibble is set when the column that
// position maps back to differs from the caret's column, i.e. the caret is not on the byte's first
// cell.
FixedPart CaptureFixedPart(UndoTarget& editor, int kind, std::int32_t position, std::int32_t count,
                           std::int32_t replaceCount) {
    FixedPart part;
    const GridCell caret = editor.CaretCell();
    const bool inCharField = editor.CaretInCharField();
    part.flags = KindBit(kind);
    part.caretPosition = editor.CellToPosition(caret.col, caret.row);
    if (!inCharField && editor.PositionToCell(part.caretPosition, false).col != caret.col)
        part.flags |= rfLowNibble;
    if (inCharField)
        part.flags |= rfCharField;
    if (editor.InsertMode())
        part.flags |= rfInsertMode;
    if (editor.UnicodeChars())
        part.flags |= rfUnicode;
    if (editor.UnicodeBigEndian())
        part.flags |= rfUnicodeBigEndian;
    if (editor.IsModified())
        part.flags |= rfModified;
    part.position = position;
    part.count = count;
    part.replaceCount = replaceCount;
    part.translation = editor.Translation();
    part.bytesPerUnit = editor.BytesPerUnit();
    return part;
}

// The translation is stored in a single byte; every other field takes 32 bits.
void WriteFixedPart(std::uint8_t* record, const FixedPart& part) {
    PutI32(record + kOffFlags, part.flags);
    PutI32(record + kOffCaret, part.caretPosition);
    PutI32(record + kOffPosition, part.position);
    PutI32(record + kOffCount, part.count);
    PutI32(record + kOffReplaceCount, part.replaceCount);
    record[kOffTranslation] = static_cast<std::uint8_t>(part.translation);
    PutI32(record + kOffBytesPerUnit, part.bytesPerUnit);
}

FixedPart ReadFixedPart(const std::uint8_t* record) {
    FixedPart part;
    part.flags = static_cast<std::uint32_t>(GetI32(record + kOffFlags));
    part.caretPosition = GetI32(record + kOffCaret);
    part.position = GetI32(record + kOffPosition);
    part.count = GetI32(record + kOffCount);
    part.replaceCount = GetI32(record + kOffReplaceCount);
    part.translation = static_cast<HexTranslationKind>(record[kOffTranslation]);
    part.bytesPerUnit = GetI32(record + kOffBytesPerUnit);
    return part;
}

// The range check runs first, so IsChanged is never asked about an index at or past the end, such
// as position + 1 on the last byte.
bool IsChangedInside(const UndoTarget& editor, std::int64_t index) {
    return Inside(index, editor.DataLength()) && editor.IsChanged(static_cast<std::int32_t>(index));
}

} // namespace

// Indexed by kind; any kind from kNoKind on gets an empty description.
std::string DefaultDescription(int kind) {
    static constexpr std::array<std::string_view, kNoKind> texts{
        "Change Byte(s)",  "Remove Data",           "Insert Buffer", "Replace",
        "Append Buffer",   "Insert Nibble",         "Delete Nibble", "Convert",
        "Cursor movement", "Multiple Modification", "All data saved"};
    return kind < kNoKind ? std::string(texts[kind]) : std::string();
}

// Clips the request to the document and writes each byte at its matching offset in `dest`; bytes
// outside the document are left untouched. Example: position -2, count 5, length 10 copies bytes
// 0..2 to dest + 2.
void ReadDocument(const UndoTarget& editor, std::uint8_t* dest, std::int64_t position,
                  std::int64_t count) {
    const std::int64_t from = std::max<std::int64_t>(position, 0);
    const std::int64_t to = std::min<std::int64_t>(position + count, editor.DataLength());
    if (from < to)
        editor.GetBytes(dest + (from - position), static_cast<std::int32_t>(from),
                        static_cast<std::int32_t>(to - from));
}

// The second byte's mark is recorded only for a two-byte change.
std::uint32_t ChangeMarks(const UndoTarget& editor, std::int32_t position, std::int32_t count) {
    std::uint32_t marks = 0;
    if (IsChangedInside(editor, position))
        marks |= rfByte0Marked;
    if (count == 2 && IsChangedInside(editor, std::int64_t{position} + 1))
        marks |= rfByte1Marked;
    return marks;
}

// Rejects the record unless both embedded length copies equal `length`. The trailer is then peeled
// from the end: 4 bytes of length, the 12-byte selection just before them, then the description
// length and the text in front of it. The description must leave at least one data byte, and so
// must the final dataSize.
std::optional<RecordHeader> RecordHeader::Parse(const std::uint8_t* record, std::int32_t length) {
    if (length < kSmallestRecord || GetI32(record) != length ||
        GetI32(record + length - 4) != length)
        return std::nullopt;
    RecordHeader header;
    header.length = length;
    header.fixed = ReadFixedPart(record);
    header.kind = header.fixed.Kind();
    std::int64_t trailer = 4;
    if (header.fixed.Has(rfSelection)) {
        trailer += kSelectionBlock;
        header.selectionLower = GetI32(record + length - 16);
        header.selectionUpper = GetI32(record + length - 12);
        header.selectionAnchor = GetI32(record + length - 8);
    }
    if (header.fixed.Has(rfDescription)) {
        if (length < kSmallestRecord + trailer)
            return std::nullopt;
        const std::int32_t descriptionLength = GetI32(record + length - trailer - 4);
        trailer += 4;
        if (descriptionLength < 0 || descriptionLength > length - kOffData - 1 - trailer)
            return std::nullopt;
        const std::uint8_t* text = record + length - trailer - descriptionLength;
        header.description.assign(reinterpret_cast<const char*>(text),
                                  static_cast<std::size_t>(descriptionLength));
        trailer += descriptionLength;
    }
    header.dataSize = static_cast<std::int32_t>(length - kOffData - trailer);
    if (header.dataSize < 1)
        return std::nullopt;
    return header;
}

// The block must be exactly tailOffset + kRedoTail bytes. `data` points into `block`, so it stays
// valid only while the vector is alive and not resized. Each bookmark takes 8 bytes: a position,
// then a flag byte at +4.
std::optional<RedoHeader> RedoHeader::Parse(const std::vector<std::uint8_t>& block) {
    if (block.size() < static_cast<std::size_t>(kFixedPart + kRedoTail))
        return std::nullopt;
    const std::int32_t tailOffset = GetI32(block.data());
    if (tailOffset < kFixedPart || block.size() != std::size_t(tailOffset) + kRedoTail)
        return std::nullopt;
    RedoHeader header;
    header.fixed = ReadFixedPart(block.data());
    header.kind = header.fixed.Kind();
    header.data = block.data() + kOffData;
    header.dataSize = tailOffset - kOffData;
    const std::uint8_t* tail = block.data() + tailOffset;
    for (Bookmark& bookmark : header.bookmarks) {
        bookmark.position = GetI32(tail);
        bookmark.inCharField = tail[4] != 0;
        tail += 8;
    }
    header.selectionLower = GetI32(tail);
    header.selectionUpper = GetI32(tail + 4);
    header.selectionAnchor = GetI32(tail + 8);
    return header;
}

// kAllData stores the whole document. Changed, removed and converted bytes take count bytes (at
// least 1, even for count 0), and a group stores a length byte plus its trimmed text. Other kinds
// keep a 1-byte placeholder. The full description goes into the trailer. The total is computed in
// 64 bits and checked against kMaxStream before allocating. Example: kChangeBytes of 3 bytes,
// description "Paste", no selection: kOffData + 3 + 4 + 9.
std::vector<std::uint8_t> BuildUndoRecord(UndoTarget& editor, int kind, std::int32_t position,
                                          std::int32_t count, std::int32_t replaceCount,
                                          const std::string& description) {
    const std::int32_t length = editor.DataLength();
    if (kind == kAllData)
        count = length;
    const std::string_view dataText = DescriptionForData(description);
    std::int64_t dataSize = 1;
    if (kind == kChangeBytes || kind == kRemoveData || kind == kConvert || kind == kAllData)
        dataSize = std::max(1, count);
    else if (kind == kGroup)
        dataSize = 1 + static_cast<std::int64_t>(dataText.size());
    const bool hasDescription = !description.empty();
    const bool hasSelection = editor.SelectionAnchor() >= 0;
    const std::int64_t total = kOffData + dataSize + 4 +
                               (hasDescription ? std::int64_t(description.size()) + 4 : 0) +
                               (hasSelection ? kSelectionBlock : 0);
    if (total > kMaxStream)
        throw EHexEditor("Cannot update undo storage");

    std::vector<std::uint8_t> record(static_cast<std::size_t>(total));
    FixedPart part = CaptureFixedPart(editor, kind, position, count, replaceCount);
    if (hasSelection)
        part.flags |= rfSelection;
    if (hasDescription)
        part.flags |= rfDescription;
    std::uint8_t* data = record.data() + kOffData;
    switch (kind) {
    case kChangeBytes:
        ReadDocument(editor, data, position, count);
        part.flags |= ChangeMarks(editor, position, count);
        break;
    case kRemoveData:
    case kConvert:
        ReadDocument(editor, data, position, count);
        break;
    case kInsertNibble:
    case kDeleteNibble:
        ReadDocument(editor, data, position, 1);
        part.flags |= ChangeMarks(editor, position, 1);
        break;
    // A cursor move records the `position` argument as the caret instead of the captured caret.
    case kCursorMove:
        part.caretPosition = position;
        break;
    case kGroup:
        data[0] = static_cast<std::uint8_t>(dataText.size());
        std::memcpy(data + 1, dataText.data(), dataText.size());
        break;
    case kAllData:
        ReadDocument(editor, data, 0, length);
        break;
    default:
        break;
    }
    // Written after the switch because the change marks are added to the flags inside it.
    WriteFixedPart(record.data(), part);

    std::uint8_t* trailer = data + dataSize;
    if (hasDescription) {
        std::memcpy(trailer, description.data(), description.size());
        trailer += description.size();
        PutI32(trailer, static_cast<std::int64_t>(description.size()));
        trailer += 4;
    }
    if (hasSelection) {
        PutI32(trailer, editor.SelectionLower());
        PutI32(trailer + 4, editor.SelectionUpper());
        PutI32(trailer + 8, editor.SelectionAnchor());
        trailer += kSelectionBlock;
    }
    // Writing the total at both ends is what Parse checks.
    PutI32(trailer, total);
    PutI32(record.data(), total);
    return record;
}

// Sizes the extra data by kind from the current document: count - 1 for changed bytes, count for
// inserts, replaces and conversions, and the tail for appends. Nibble edits and kAllData take the
// whole document, with count rewritten to its length. Example: appending at position 60 of 100
// bytes gives extra 40. Negative sizes are clamped to 0.
std::vector<std::uint8_t> BuildRedoRecord(UndoTarget& editor, const RecordHeader& header) {
    const std::int64_t length = editor.DataLength();
    const std::int32_t position = header.fixed.position;
    const std::int32_t count = header.fixed.count;
    std::int64_t extra = 0;
    switch (header.kind) {
    case kChangeBytes:
        extra = std::int64_t{count} - 1;
        break;
    case kInsertBuffer:
    case kReplace:
    case kConvert:
        extra = count;
        break;
    case kAppendBuffer:
        extra = length - position;
        break;
    case kInsertNibble:
    case kDeleteNibble:
    case kAllData:
        extra = length;
        break;
    default:
        break;
    }
    extra = std::max<std::int64_t>(extra, 0);
    std::vector<std::uint8_t> block(static_cast<std::size_t>(extra + kFixedPart + kRedoTail));
    PutI32(block.data(), kFixedPart + extra);

    FixedPart part =
        CaptureFixedPart(editor, header.kind, position, count, header.fixed.replaceCount);
    std::uint8_t* data = block.data() + kOffData;
    switch (header.kind) {
    case kChangeBytes:
        part.flags |= ChangeMarks(editor, position, count);
        ReadDocument(editor, data, position, count);
        break;
    case kInsertBuffer:
    case kReplace:
    case kConvert:
        ReadDocument(editor, data, position, count);
        break;
    case kAppendBuffer:
        ReadDocument(editor, data, position, length - position);
        break;
    case kInsertNibble:
    case kDeleteNibble:
    case kAllData:
        part.count = static_cast<std::int32_t>(length);
        ReadDocument(editor, data, 0, length);
        break;
    default:
        break;
    }
    WriteFixedPart(block.data(), part);

    std::uint8_t* tail = data + extra + 1;
    // One 8-byte entry per bookmark, followed by the three selection values, in the order
    // RedoHeader::Parse reads them.
    for (const Bookmark& bookmark : editor.GetBookmarks()) {
        PutI32(tail, bookmark.position);
        tail[4] = bookmark.inCharField ? 1 : 0;
        tail += 8;
    }
    PutI32(tail, editor.SelectionLower());
    PutI32(tail + 4, editor.SelectionUpper());
    PutI32(tail + 8, editor.SelectionAnchor());
    return block;
}

} // namespace quillon::undo_record
