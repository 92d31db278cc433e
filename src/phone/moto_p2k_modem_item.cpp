/*
 * Implements the P2K command transaction over a ControlChannel and builds the seem and file
 * services on top of it. SendCommand takes the next sequence number, sends one vendor request
 * holding an 8-byte header and the payload, polls the phone's status until a reply is pending,
 * then reads the reply and skips any whose echoed packet id belongs to an earlier command. The
 * seem, model and file methods only build big-endian payloads and check reply bytes around
 * SendCommand. A non-null channel_ means the phone is open, and every command needs it. All
 * commands share one rising sequenceNumber_.
 */
#include "phone/moto_p2k_modem_item.h"

#include "platform/codepage/codepage.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <vector>

namespace quillon {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Command codes for the P2K header. All file services share kFileCommand and differ only by the
// step in the fourth payload byte.
constexpr std::uint16_t kReadSeemCommand = 0x20;
constexpr std::uint16_t kWriteSeemCommand = 0x2F;
constexpr std::uint16_t kFileCommand = 0x4A;
constexpr std::uint8_t kFileOpenStep = 0;
constexpr std::uint8_t kFileReadStep = 1;
constexpr std::uint8_t kFileWriteStep = 2;
constexpr std::uint8_t kFileCloseStep = 4;

// A request is the 8-byte setup packet followed by an 8-byte P2K header (id, command, payload
// length, then two zero bytes), so the payload starts at byte 16.
constexpr std::size_t kRequestHeaderSize = 16;
constexpr std::size_t kRequestTrailerSize = 2;
// A send is host-to-device, so the driver writes only its own 4-byte header into this output.
constexpr std::size_t kSendOutputSize = 5;
constexpr std::size_t kFetchRequestSize = 9;
constexpr std::size_t kStatusSize = 8;
// The driver's length, then the phone's pending count and size: bytes 0 to 7 of the buffer.
constexpr std::size_t kStatusBytesUsed = kDriverHeaderSize + 4;
// These offsets count the driver's 4-byte header, so the echoed id is byte 6 of the phone's own
// reply and the data starts at its byte 14.
constexpr std::size_t kReplyIdOffset = 10;
constexpr std::size_t kReplyLengthOffset = 14;
// One status byte plus up to 255 seem bytes (kP2KMaxSeemData).
constexpr std::size_t kSeemReplyRoom = 256;
// For an open, 0x80 alone means reading and maps to mode 255. Otherwise the low three bits are the
// mode, and any bit in 0x78 refuses the open.
constexpr std::uint8_t kOpenAttributesForReading = 0x80;
constexpr std::uint32_t kOpenModeForReading = 255;
constexpr std::uint8_t kRefusedOpenAttributes = 0x78;
constexpr std::uint8_t kOpenModeBits = 0x07;
constexpr std::uint16_t kModelSeem = 0x0117;
constexpr std::uint16_t kModelRecord = 0x0001;

void PutBigEndian16(Bytes& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

void PutBigEndian32(Bytes& out, std::uint32_t value) {
    PutBigEndian16(out, static_cast<std::uint16_t>(value >> 16));
    PutBigEndian16(out, static_cast<std::uint16_t>(value));
}

// Example: {0x0117, 0x0001} gives 01 17 00 01.
Bytes BigEndianWords(std::initializer_list<std::uint16_t> words) {
    Bytes out;
    for (const std::uint16_t word : words) {
        PutBigEndian16(out, word);
    }
    return out;
}

// USB setup fields are little-endian and 16 bits wide; higher bits of `value` are dropped.
// Example: 0x1005 gives 05 10.
void PutLittleEndian16(std::span<std::uint8_t> out, std::size_t at, std::size_t value) {
    out[at] = static_cast<std::uint8_t>(value);
    out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// The setup packet of a P2K request; its index names the Test Command interface.
void PutSetup(std::span<std::uint8_t> out, std::uint8_t requestType, std::uint8_t request,
              std::uint16_t value, std::uint8_t interfaceNumber, std::size_t length) {
    out[0] = requestType;
    out[1] = request;
    PutLittleEndian16(out, 2, value);
    // wIndex carries the interface number, with its high byte zero.
    PutLittleEndian16(out, 4, interfaceNumber);
    PutLittleEndian16(out, 6, length);
}

Bytes FilePayload(std::uint8_t step) {
    return {0, 0, 0, step};
}

// Example: attributes 0x81 pass FileOpen's check, since 0x81 & 0x78 is 0, and give mode 1.
// Attributes 0x80 give 255.
std::uint32_t OpenMode(std::uint8_t attributes) {
    if (attributes == kOpenAttributesForReading) {
        return kOpenModeForReading;
    }
    return attributes & kOpenModeBits;
}

} // namespace

MotoP2KModemItem::MotoP2KModemItem(USBDevise modemInfo, ControlTransferDriver& driver,
                                   PhoneClock& clock)
    : modemInfo_(std::move(modemInfo)), driver_(driver), clock_(clock) {}

MotoP2KModemItem::~MotoP2KModemItem() {
    if (IsOpen()) {
        Close();
    }
}

// An open device is kept as it is and counts as success. The driver's errno is set but only IsOpen
// decides what gets reported.
bool MotoP2KModemItem::Open() {
    if (IsOpen()) {
        return true;
    }
    int error = 0;
    channel_ = driver_.Open(modemInfo_.DevicePath, modemInfo_.InterfaceNumber, error);
    return ReportOutcome(IsOpen(), "Open Phone", "Open Phone Failed");
}

bool MotoP2KModemItem::Close() {
    return ReportOutcome(CloseDevice(channel_), "Close Phone", "Close Phone Failed");
}

bool MotoP2KModemItem::SendCommand(std::uint16_t command, std::span<const std::uint8_t> payload,
                                   std::span<std::uint8_t> reply, std::uint16_t& replyLength) {
    // Zeroed first so that every failure path leaves a length of 0.
    replyLength = 0;
    // The 4096 limit keeps the payload length within the header's 16-bit field.
    if (!IsOpen() || payload.size() > kP2KMaxPayload) {
        return false;
    }
    // The id is taken before sending, so a command that fails still uses one up and its late reply
    // can be told apart from the next command's.
    ++sequenceNumber_;
    if (!SendRequest(payload, command)) {
        return false;
    }
    // Polls and the reply read share this buffer. ReadReply takes the pending count and size from
    // what the last successful poll left in it.
    Bytes replyBuffer(kP2KReplyBufferSize, 0);
    // Runs kP2KMaxStaleReplies + 1 = 9 rounds. Each stale reply is dropped and the status is
    // polled again before the next read.
    for (int stale = 0; stale <= kP2KMaxStaleReplies; ++stale) {
        if (!PollUntilReady(replyBuffer)) {
            return false;
        }
        const ReplyOutcome outcome = ReadReply(replyBuffer, reply, replyLength);
        if (outcome != ReplyOutcome::Stale) {
            return outcome == ReplyOutcome::Ok;
        }
    }
    return false;
}

bool MotoP2KModemItem::SendRequest(std::span<const std::uint8_t> payload, std::uint16_t command) {
    const std::size_t n = payload.size();
    Bytes request(kRequestHeaderSize + n + kRequestTrailerSize, 0);
    // 0x41 is a host-to-device vendor request to an interface. wLength covers the 8 header bytes
    // plus the payload.
    PutSetup(request, 0x41, 0x02, 0, modemInfo_.InterfaceNumber, n + 8);
    // Example: sequence 0x1001, command 0x20 and an 8-byte payload give 00 01 00 20 00 08.
    const Bytes header = BigEndianWords({PacketId(), command, static_cast<std::uint16_t>(n)});
    std::copy(header.begin(), header.end(), request.begin() + 8);
    std::copy(payload.begin(), payload.end(), request.begin() + kRequestHeaderSize);

    std::array<std::uint8_t, kSendOutputSize> output{};
    // A send that times out may still have reached the phone, so only a real error stops here.
    return channel_->Exchange(request, output, kDeviceRequestTimeout).outcome !=
           ExchangeOutcome::Error;
}

// Phones number their packets in 12 bits and echo the id with bit 15 set in the reply.
std::uint16_t MotoP2KModemItem::PacketId() const {
    // Example: sequence 0x1000 gives id 0, the same as the very first command after wrapping.
    return static_cast<std::uint16_t>(sequenceNumber_ & kP2KPacketIdMask);
}

bool MotoP2KModemItem::PollUntilReady(std::span<std::uint8_t> replyBuffer) {
    std::array<std::uint8_t, kFetchRequestSize> status{};
    PutSetup(status, 0xC1, 0x00, 0, modemInfo_.InterfaceNumber, kStatusSize);
    // Each poll's own time-out is what remains of this single deadline, so the whole phase stays
    // within 5000 ms however many polls run.
    const auto deadline = clock_.Now() + kP2KPollPhase;
    for (int poll = 0; poll < kP2KMaxStatusPolls; ++poll) {
        const auto remaining = deadline - clock_.Now();
        if (remaining <= std::chrono::milliseconds::zero()) {
            return false;
        }
        // Index 5 is the second byte after the driver header: the phone's pending count. The reply
        // size follows at 6 and 7.
        const ExchangeResult result = channel_->Exchange(status, replyBuffer, remaining);
        const std::uint8_t pending = replyBuffer[5];
        // A short status would leave the count and size of an earlier answer in the buffer.
        if (result.outcome == ExchangeOutcome::Ok && result.bytesReturned >= kStatusBytesUsed &&
            (pending == 1 || pending == 2)) {
            clock_.Sleep(std::chrono::milliseconds(1));
            return true;
        }
    }
    return false;
}

MotoP2KModemItem::ReplyOutcome MotoP2KModemItem::ReadReply(std::span<std::uint8_t> replyBuffer,
                                                           std::span<std::uint8_t> reply,
                                                           std::uint16_t& replyLength) {
    // Both values are read before the exchange below overwrites the buffer.
    const std::size_t pending = replyBuffer[5];
    const std::size_t size = (std::size_t{replyBuffer[6]} << 8) | replyBuffer[7];
    std::array<std::uint8_t, kFetchRequestSize> read{};
    // Example: pending 1 and size 20 request 2 + 20 + 4 = 26 bytes. The length is capped at the
    // buffer's 4101 bytes.
    PutSetup(read, 0xC1, 0x01, static_cast<std::uint16_t>(pending), modemInfo_.InterfaceNumber,
             std::min(2 * pending + size + 4, kP2KReplyBufferSize));

    const ExchangeResult result = channel_->Exchange(read, replyBuffer, kDeviceRequestTimeout);
    // Without its length field the reply would be read with whatever the last poll left there.
    if (result.outcome != ExchangeOutcome::Ok || result.bytesReturned < kReplyLengthOffset + 2) {
        return ReplyOutcome::Failed;
    }
    // A command that gave up waiting leaves its answer queued in the phone; it must not be taken
    // for the answer of this one.
    const unsigned echoedId = (replyBuffer[kReplyIdOffset] << 8) | replyBuffer[kReplyIdOffset + 1];
    if ((echoedId & kP2KPacketIdMask) != PacketId()) {
        return ReplyOutcome::Stale;
    }
    const std::uint16_t stated = static_cast<std::uint16_t>((replyBuffer[kReplyLengthOffset] << 8) |
                                                            replyBuffer[kReplyLengthOffset + 1]);
    // Example: 30 bytes returned leave 12 data bytes after offset 18. A stated length of 12
    // passes, while 13 fails.
    const std::size_t received =
        result.bytesReturned > kP2KReplyDataOffset ? result.bytesReturned - kP2KReplyDataOffset : 0;
    // A reply shorter than it says is malformed: the caller must never see bytes the phone did
    // not send in it.
    if (stated > received) {
        return ReplyOutcome::Failed;
    }
    // replyLength keeps the stated length even when `reply` is smaller and the copy is cut short.
    replyLength = stated;
    const std::size_t copied = std::min(std::size_t{replyLength}, reply.size());
    std::copy_n(replyBuffer.begin() + kP2KReplyDataOffset, copied, reply.begin());
    return ReplyOutcome::Ok;
}

bool MotoP2KModemItem::ReadSeem(std::uint16_t seem, std::uint16_t record, std::uint16_t thirdWord,
                                std::uint16_t fourthWord, std::span<std::uint8_t> buffer,
                                std::uint16_t& size) {
    size = 0;
    if (!IsOpen()) {
        return false;
    }
    // The payload is four big-endian words, 8 bytes in all.
    const Bytes payload = BigEndianWords({seem, record, thirdWord, fourthWord});
    std::array<std::uint8_t, kSeemReplyRoom> reply{};
    std::uint16_t length = 0;
    if (!SendCommand(kReadSeemCommand, payload, reply, length)) {
        DoDebug("Read Seem Phone Failed - Error Read Command", DebugType::dtError, false);
        return false;
    }
    // reply[0] is the phone's status, and only 0 is success. A stated length above 256 would point
    // past `reply`, and a length of 0 holds no status byte.
    if (reply[0] != 0 || length == 0 || length > kSeemReplyRoom) {
        DoDebug("Read Seem Phone Failed - Error Read Command: no seem or access denided",
                DebugType::dtError, false);
        return false;
    }
    // The status byte is not copied. Example: a stated length of 35 yields 34 bytes, or fewer if
    // `buffer` is smaller.
    size = static_cast<std::uint16_t>(std::min<std::size_t>(length - 1, buffer.size()));
    std::copy_n(reply.begin() + 1, size, buffer.begin());
    DoDebug("Read Seem Phone", DebugType::dtInformation, false);
    return true;
}

bool MotoP2KModemItem::WriteSeem(std::uint16_t seem, std::uint16_t record, std::uint16_t thirdWord,
                                 std::uint16_t size, std::span<const std::uint8_t> data) {
    if (!IsOpen() || size == 0 || size > kP2KMaxSeemData || size > data.size()) {
        return false;
    }
    // The fourth word carries the data size, so the payload is at most 8 + 255 bytes.
    Bytes payload = BigEndianWords({seem, record, thirdWord, size});
    payload.insert(payload.end(), data.begin(), data.begin() + size);
    std::array<std::uint8_t, kSeemReplyRoom> reply{};
    std::uint16_t length = 0;
    if (!SendCommand(kWriteSeemCommand, payload, reply, length)) {
        DoDebug("Write Seem Phone Failed - Error Read Command", DebugType::dtError, false);
        return false;
    }
    // A write succeeds only when the reply has a status byte and that byte is 0.
    if (length == 0 || reply[0] != 0) {
        DoDebug("Write Seem Phone Failed - Error Read Command: no seem or access denided",
                DebugType::dtError, false);
        return false;
    }
    DoDebug("Write Seem Phone", DebugType::dtInformation, false);
    return true;
}

std::string MotoP2KModemItem::GetPhoneModel() {
    if (!IsOpen()) {
        return {};
    }
    // Room for 35 model bytes; ReadSeem copies no more than that.
    std::array<std::uint8_t, kP2KModelRoom> model{};
    std::uint16_t size = 0;
    if (!ReadSeem(kModelSeem, kModelRecord, 0, 0, model, size)) {
        DoDebug("Get Phone Model Failed - Error Read Seem Phone", DebugType::dtError, false);
        return {};
    }
    std::string ansi;
    // Zero and 0xFF bytes are dropped wherever they appear, not only at the end, before the
    // Windows-1251 text is converted.
    std::copy_if(model.begin(), model.begin() + size, std::back_inserter(ansi),
                 [](std::uint8_t byte) { return byte != 0x00 && byte != 0xFF; });
    DoDebug("GetPhone Model", DebugType::dtInformation, false);
    return codepage::AnsiToUtf8(ansi);
}

bool MotoP2KModemItem::FileOpen(std::string_view name, std::uint8_t attributes) {
    // The payload is the step, a 4-byte mode and the name, so at most 8 + 256 bytes.
    if (name.size() > kP2KMaxFileName) {
        DoDebug("File Open Phone Failed - File name isn`t normal", DebugType::dtError, false);
        return false;
    }
    if ((attributes & kRefusedOpenAttributes) != 0) {
        DoDebug("File Open Phone Failed - Attribute File isn`t normal", DebugType::dtError, false);
        return false;
    }
    Bytes payload = FilePayload(kFileOpenStep);
    PutBigEndian32(payload, OpenMode(attributes));
    payload.insert(payload.end(), name.begin(), name.end());
    std::uint16_t length = 0;
    return SendFileStep(payload, {}, length, "File Open Phone",
                        "File Open Phone Failed - Error Read Command");
}

std::int32_t MotoP2KModemItem::FileRead(std::span<std::uint8_t> buffer, std::int32_t count) {
    // A count of 0 is allowed and is sent to the phone as it is.
    if (count < 0 || count > kP2KMaxFileRead) {
        DoDebug("File Read Phone Failed - BuffSize isn`t normal (0 > Buffer Size > 4096)",
                DebugType::dtError, false);
        return 0;
    }
    Bytes payload = FilePayload(kFileReadStep);
    PutBigEndian32(payload, static_cast<std::uint32_t>(count));
    std::uint16_t length = 0;
    if (!SendFileStep(payload, buffer, length, "File Read Phone",
                      "File Read Phone Failed - Error Read Command")) {
        return 0;
    }
    // This can exceed buffer.size(), because it is the stated length, not the number of bytes
    // copied.
    return length;
}

bool MotoP2KModemItem::FileWrite(std::int32_t count, std::span<const std::uint8_t> data) {
    // Also refuses a count larger than `data`, so the insert below never reads past it.
    if (count < 0 || count > kP2KMaxFileWrite || static_cast<std::size_t>(count) > data.size()) {
        DoDebug("File Write Phone Failed - BuffSize isn`t normal (0 > Buffer Size > 1024)",
                DebugType::dtError, false);
        return false;
    }
    Bytes payload = FilePayload(kFileWriteStep);
    PutBigEndian32(payload, static_cast<std::uint32_t>(count));
    payload.insert(payload.end(), data.begin(), data.begin() + count);
    std::uint16_t length = 0;
    return SendFileStep(payload, {}, length, "File Write Phone",
                        "File Write Phone Failed - Error Read Command");
}

// Besides the command succeeding, a close needs an empty reply; any stated data counts as failure.
bool MotoP2KModemItem::FileClose() {
    std::uint16_t length = 0;
    return SendFileStep(FilePayload(kFileCloseStep), {}, length, "File Close Phone",
                        "File Close Phone Failed - Error Read Command") &&
           length == 0;
}

// The file services look at no reply but a read's data, which lands in `reply`.
bool MotoP2KModemItem::SendFileStep(std::span<const std::uint8_t> payload,
                                    std::span<std::uint8_t> reply, std::uint16_t& length,
                                    std::string_view done, std::string_view failed) {
    // Success or failure is reported through ReportOutcome with the caller's two texts.
    return ReportOutcome(SendCommand(kFileCommand, payload, reply, length), done, failed);
}

} // namespace quillon
