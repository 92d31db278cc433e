/*
 * Maps the editor's clipboard format ids onto the MIME types a QMimeData offers and turns a
 * fetched payload into the bytes that get pasted into the document. FormatEnum wraps one mime data
 * object and a list of its formats taken at construction. HasFormat decides whether a format is
 * available, FetchFormat returns its raw medium, and MediumToBytes then converts that medium by
 * format. Bitmap formats are answered from an offered BMP file or an encoded image rather than
 * from the table. Text is cut at the first zero byte and re-encoded, and length-prefixed blocks
 * are read only when their length fits the medium.
 */
#include "editor/widget/clipboard_formats.h"

#include <algorithm>
#include <array>

#include <QBuffer>
#include <QImage>
#include <QMimeData>
#include <QUrl>
#include <QtEndian>

#include "editor/widget/hex_data_object.h"
#include "platform/codepage/codepage.h"

namespace quillon {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Its payload is a first line naming the operation, then one URL per line; FileNames reads it only
// when no URI list is offered.
constexpr QLatin1String kGnomeCopiedFilesMime{"x-special/gnome-copied-files"};
constexpr QLatin1String kBitmapMime{"image/bmp"};
constexpr QLatin1String kQtImageMime{"application/x-qt-image"};
// The bitmap file header in front of a device-independent bitmap: BitmapFileFromDib prepends this
// many bytes and FetchFormat strips them for CF_DIB.
constexpr qsizetype kBitmapFileHeaderSize = 14;

// A row given only one MIME type leaves the second slot default-constructed and empty, which
// OfferedMime skips.
struct FormatMimes {
    ClipFormat format;
    std::array<QLatin1String, 2> mimes;
};

// The MIME types that carry each format, the usual name first.
constexpr FormatMimes kFormatMimes[] = {
    {EditorClipFormat, {kEditorBlockMime}},
    {CF_HDROP, {kUriListMime, kGnomeCopiedFilesMime}},
    {CF_TEXT, {kTextMime, QLatin1String("text/plain;charset=utf-8")}},
    {CF_OEMTEXT, {kTextMime, QLatin1String("text/plain;charset=utf-8")}},
    {CF_UNICODETEXT, {kTextMime, QLatin1String("text/plain;charset=utf-8")}},
    {RtfFormat, {QLatin1String("text/rtf"), QLatin1String("application/rtf")}},
    {CF_METAFILEPICT, {QLatin1String("image/x-wmf"), QLatin1String("image/wmf")}},
    {CF_TIFF, {QLatin1String("image/tiff")}},
    {CF_PALETTE, {QLatin1String("application/x-windows-palette")}},
    {CF_RIFF, {QLatin1String("audio/x-riff")}},
    {CF_WAVE, {QLatin1String("audio/x-wav"), QLatin1String("audio/wav")}},
    {CF_ENHMETAFILE, {QLatin1String("image/emf"), QLatin1String("image/x-emf")}},
    {CF_LOCALE, {QLatin1String("application/x-windows-locale")}},
    {RegEditHexFormat, {QLatin1String("application/x-regedit-hexdata")}},
};

// The caller must make sure that `count` bytes are readable from `data`.
Bytes ToBytes(const char* data, qsizetype count) {
    const auto* begin = reinterpret_cast<const std::uint8_t*>(data);
    return Bytes(begin, begin + count);
}

Bytes ToBytes(const QByteArray& bytes) {
    return ToBytes(bytes.constData(), bytes.size());
}

// Everything before the first NUL byte, or the whole medium when there is none; for example
// "ab\0cd" gives "ab".
QByteArray BeforeFirstZero(const QByteArray& medium) {
    const qsizetype zero = medium.indexOf('\0');
    return zero < 0 ? medium : medium.left(zero);
}

// UTF-8 text to an 8-bit code page; characters the page lacks become '?'.
Bytes EightBitText(const QByteArray& utf8, std::optional<std::uint8_t> (*toPage)(char32_t)) {
    // One output byte per code point, because toUcs4 joins surrogate pairs, so a character outside
    // the basic plane still yields a single byte.
    Bytes text;
    for (const char32_t code : QString::fromUtf8(BeforeFirstZero(utf8)).toUcs4()) {
        text.push_back(toPage(code).value_or('?'));
    }
    return text;
}

// UTF-16 code units of two bytes each: 'A' (0x0041) gives 41 00 in little-endian order and 00 41
// in big-endian, and a character outside the basic plane gives two units, four bytes.
Bytes UnicodeText(const QByteArray& utf8, bool bigEndian) {
    const QString text = QString::fromUtf8(BeforeFirstZero(utf8));
    Bytes units;
    units.reserve(2 * static_cast<std::size_t>(text.size()));
    for (const QChar c : text) {
        const auto low = static_cast<std::uint8_t>(c.unicode() & 0xFF);
        const auto high = static_cast<std::uint8_t>(c.unicode() >> 8);
        units.push_back(bigEndian ? high : low);
        units.push_back(bigEndian ? low : high);
    }
    return units;
}

// The data of a block that starts with a 32-bit length: only a length that fits is read.
Bytes LengthPrefixed(const QByteArray& medium, qsizetype lengthOffset) {
    // The length is four little-endian bytes at `lengthOffset`, and the data follows straight
    // after it.
    const qsizetype dataOffset = lengthOffset + 4;
    if (medium.size() < dataOffset) {
        return {};
    }
    const auto length = qFromLittleEndian<std::int32_t>(medium.constData() + lengthOffset);
    // With a 10-byte medium and an offset of 0, the data starts at 4, so any length from 0 to 6 is
    // read and anything else yields an empty result.
    if (length < 0 || length > medium.size() - dataOffset) {
        return {};
    }
    return ToBytes(medium.constData() + dataOffset, length);
}

Bytes EditorBlockData(const QByteArray& medium) {
    // The signature at offset 0 and the version at offset 4 are both read little-endian; the data
    // length follows at offset 8.
    if (medium.size() < kEditorBlockHeaderSize ||
        qFromLittleEndian<std::uint32_t>(medium.constData()) != kEditorBlockSignature ||
        qFromLittleEndian<std::uint32_t>(medium.constData() + 4) != kEditorBlockVersion) {
        return {};
    }
    return LengthPrefixed(medium, 8);
}

// A bitmap file header that is zero but for its type, then the bitmap.
Bytes BitmapFileFromDib(const QByteArray& dib) {
    // Only the two type bytes are set; the size and offset fields of the header stay zero.
    Bytes file(static_cast<std::size_t>(kBitmapFileHeaderSize + dib.size()), 0);
    file[0] = 'B';
    file[1] = 'M';
    std::copy(dib.begin(), dib.end(), file.begin() + kBitmapFileHeaderSize);
    return file;
}

// A palette image: version 0x300, entry count n, n four-byte entries.
Bytes PaletteImage(const QByteArray& medium) {
    // The version and entry-count fields alone take four bytes.
    if (medium.size() < 4) {
        return {};
    }
    // The count is the 16-bit little-endian field at offset 2. A count of 3 needs 4 + 12 = 16
    // bytes, and any bytes beyond that are left out.
    const auto count = qFromLittleEndian<std::uint16_t>(medium.constData() + 2);
    const qsizetype size = 4 + 4 * qsizetype{count};
    if (count == 0 || size > medium.size()) {
        return {};
    }
    Bytes image = ToBytes(medium.constData(), size);
    // The version field is rewritten whatever value the medium held.
    qToLittleEndian<std::uint16_t>(0x300, image.data());
    return image;
}

} // namespace

// Only the three registered custom formats have names; every other id yields an empty string.
QString ClipboardFormatName(ClipFormat format) {
    switch (format) {
    case EditorClipFormat:
        return QStringLiteral("Quillon Hex Clipboard Format");
    case RegEditHexFormat:
        return QStringLiteral("RegEdit_HexData");
    case RtfFormat:
        return QStringLiteral("Rich Text Format");
    default:
        return {};
    }
}

// The editor's own block and file lists are always accepted; the other formats are added only when
// the caller allows them.
ClipFormats AcceptedFormats(bool supportsOtherClipFormats) {
    ClipFormats formats{EditorClipFormat, CF_HDROP};
    if (supportsOtherClipFormats) {
        formats.insert(formats.end(), {CF_TEXT, RtfFormat, CF_UNICODETEXT, CF_BITMAP, CF_PALETTE,
                                       CF_METAFILEPICT, CF_TIFF, CF_OEMTEXT, CF_DIB, CF_RIFF,
                                       CF_WAVE, CF_ENHMETAFILE, CF_LOCALE, RegEditHexFormat});
    }
    return formats;
}

// The format list is copied once here, so OfferedMime and HasFormat see the formats as they were
// when this object was built.
FormatEnum::FormatEnum(const QMimeData& data) : data_(data), formats_(data.formats()) {}

// Within a row the usual MIME type is tried before the alternative. The three text formats share
// the same MIME types, so each of them is offered whenever text is.
std::optional<QString> FormatEnum::OfferedMime(ClipFormat format) const {
    for (const FormatMimes& entry : kFormatMimes) {
        if (entry.format != format) {
            continue;
        }
        for (const QLatin1String mime : entry.mimes) {
            if (!mime.isEmpty() && formats_.contains(mime)) {
                return QString(mime);
            }
        }
    }
    return std::nullopt;
}

bool FormatEnum::OffersImage() const {
    return formats_.contains(kBitmapMime) || formats_.contains(kQtImageMime);
}

// Bitmap ids are answered from the image MIME types, because the table has no rows for them.
bool FormatEnum::HasFormat(ClipFormat format) const {
    switch (format) {
    case CF_BITMAP:
    case CF_DIB:
        return OffersImage();
    case CF_HDROP:
        // Our own list names the dump file, which is written only when it is read.
        return OfferedMime(format) &&
               (qobject_cast<const HexDataObject*>(&data_) != nullptr || !FileNames().isEmpty());
    default:
        return OfferedMime(format).has_value();
    }
}

// An offered BMP file is taken only if it is at least one header long and starts with "BM".
// Otherwise the offered image is encoded as BMP, and the result is empty when there is no image or
// the encoding fails.
std::optional<QByteArray> FormatEnum::FetchBitmapFile() const {
    if (formats_.contains(kBitmapMime)) {
        QByteArray file = data_.data(kBitmapMime);
        if (file.size() < kBitmapFileHeaderSize || !file.startsWith("BM")) {
            return std::nullopt;
        }
        return file;
    }
    const QImage image = qvariant_cast<QImage>(data_.imageData());
    QByteArray file;
    QBuffer buffer(&file);
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "BMP")) {
        return std::nullopt;
    }
    return file;
}

// HasFormat runs first, so the dereference of OfferedMime below only happens once a MIME type for
// the format is known to be present.
std::optional<QByteArray> FormatEnum::FetchFormat(ClipFormat format) const {
    if (!HasFormat(format)) {
        return std::nullopt;
    }
    if (format == CF_BITMAP) {
        return FetchBitmapFile();
    }
    if (format == CF_DIB) {
        std::optional<QByteArray> file = FetchBitmapFile();
        // A CF_DIB is the bitmap file with its 14-byte file header cut off.
        return file ? std::optional(file->mid(kBitmapFileHeaderSize)) : std::nullopt;
    }
    return data_.data(*OfferedMime(format));
}

// A URI list is preferred over the line-based list, and only local files are kept; empty or remote
// URLs are dropped.
QStringList FormatEnum::FileNames() const {
    QList<QUrl> urls;
    if (formats_.contains(kUriListMime)) {
        urls = data_.urls();
    } else if (formats_.contains(kGnomeCopiedFilesMime)) {
        // The first line says "copy" or "cut"; one URL per line follows.
        const QList<QByteArray> lines = data_.data(kGnomeCopiedFilesMime).split('\n');
        // Starting at 1 skips the line that says "copy" or "cut".
        for (qsizetype i = 1; i < lines.size(); ++i) {
            urls.append(QUrl::fromEncoded(lines[i].trimmed()));
        }
    }
    QStringList files;
    for (const QUrl& url : urls) {
        if (url.isLocalFile()) {
            files.append(url.toLocalFile());
        }
    }
    return files;
}

// A malformed medium yields an empty vector; `unicodeBigEndian` matters only for CF_UNICODETEXT.
std::vector<std::uint8_t> MediumToBytes(const QByteArray& medium, ClipFormat format,
                                        bool unicodeBigEndian) {
    switch (format) {
    case EditorClipFormat:
        return EditorBlockData(medium);
    case RegEditHexFormat:
        return LengthPrefixed(medium, 0);
    case RtfFormat:
        // Seven-bit text with escapes of its own: its bytes are taken as they are.
        return ToBytes(BeforeFirstZero(medium));
    case CF_TEXT:
        return EightBitText(medium, codepage::UnicodeToAnsi);
    case CF_OEMTEXT:
        return EightBitText(medium, codepage::UnicodeToOem);
    case CF_UNICODETEXT:
        return UnicodeText(medium, unicodeBigEndian);
    case CF_DIB:
        // The pasted bytes form a bitmap file whose header is zero except for its type, not the
        // header of any file the DIB came from.
        return BitmapFileFromDib(medium);
    case CF_PALETTE:
        return PaletteImage(medium);
    case CF_LOCALE:
        // Only the first two bytes are kept; a shorter medium yields nothing.
        return medium.size() < 2 ? Bytes() : ToBytes(medium.constData(), 2);
    default:
        // The remaining formats, bitmap files among them, are pasted byte for byte.
        return ToBytes(medium);
    }
}

} // namespace quillon
