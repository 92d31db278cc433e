/*
 * Simulates the phone's end of the vendor protocol. Transfer checks a setup packet and dispatches
 * to Command, Status or Read. Command records the request and runs it against in-memory seem
 * records and files, or takes a preset reply, then queues the reply. Status reports the front
 * reply's size once enough polls have passed, and Read pops that reply and wraps it in the packet
 * layout. PhoneFaults and raw overrides inject errors, delays, a vanishing phone and false
 * lengths, and one mutex guards all state, with the private helpers running under Transfer's lock.
 */
#include "phone/support/simulated_p2k_phone.h"

#include <algorithm>
#include <cerrno>

namespace quillon::sim {

namespace {

// The two request types differ only in bit 7, the direction bit the driver reads.
constexpr std::uint8_t kHostToDeviceVendorInterface = 0x41;
constexpr std::uint8_t kDeviceToHostVendorInterface = 0xC1;
constexpr std::uint8_t kCommandRequest = 0x02;
constexpr std::uint8_t kStatusRequest = 0x00;
constexpr std::uint8_t kReadRequest = 0x01;
constexpr std::size_t kCommandHeaderSize = 8;
constexpr std::size_t kPacketHeaderSize = 8;
constexpr std::size_t kStatusSize = 8;
// Replies set bit 15 of the sequence number, and the result codes go in the top four bits of the
// packet's second word.
constexpr std::uint16_t kReplyIdFlag = 0x8000;
constexpr std::uint16_t kDoneWithData = 0x8;
constexpr std::uint16_t kDoneWithoutData = 0x6;

constexpr std::uint16_t kReadSeemCommand = 0x20;
constexpr std::uint16_t kWriteSeemCommand = 0x2F;
constexpr std::uint16_t kFileCommand = 0x4A;
constexpr std::uint8_t kFileOpen = 0;
constexpr std::uint8_t kFileRead = 1;
constexpr std::uint8_t kFileWrite = 2;
constexpr std::uint8_t kFileClose = 4;
constexpr std::uint32_t kOpenForWriting = 0;

// Command replies begin with this one status byte; ReadSeem puts the record data after the
// accepted byte.
const std::vector<std::uint8_t> kRefused{0x01};
const std::vector<std::uint8_t> kAccepted{0x00};

std::uint16_t LittleEndian16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

std::uint16_t BigEndian16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>((bytes[at] << 8) | bytes[at + 1]);
}

std::uint32_t BigEndian32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
           (std::uint32_t{bytes[at + 2]} << 8) | std::uint32_t{bytes[at + 3]};
}

void PutBigEndian16(std::vector<std::uint8_t>& out, std::size_t value) {
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

TransferAnswer Failure(int errorCode) {
    return {ExchangeOutcome::Error, {}, errorCode};
}

// Truncates to what the setup asked for but never pads, so a short answer stays short.
TransferAnswer Answer(std::vector<std::uint8_t> data, std::uint16_t wLength) {
    data.resize(std::min<std::size_t>(data.size(), wLength));
    return {ExchangeOutcome::Ok, std::move(data), 0};
}

// A seem record the way phones keep a model name: the text padded with 0x00 and 0xFF.
std::vector<std::uint8_t> DefaultModelSeem() {
    const std::string text = "SIM P2K";
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    bytes.insert(bytes.end(), {0x00, 0xFF, 0xFF, 0x00});
    return bytes;
}

} // namespace

SimulatedP2KPhone::SimulatedP2KPhone(std::uint8_t interfaceNumber)
    : interfaceNumber_(interfaceNumber) {
    // Seeds the model record so it can be read without any setup.
    seems_[{kModelSeem, kModelRecord}] = DefaultModelSeem();
}

TransferAnswer SimulatedP2KPhone::Transfer(std::span<const std::uint8_t> setup,
                                           std::span<const std::uint8_t> dataStage) {
    std::lock_guard lock(mutex_);
    // Checked before counting, so once the phone is gone transfers_ stops growing and every call
    // fails with ENODEV.
    if (GoneLocked()) {
        return Failure(ENODEV);
    }
    ++transfers_;
    // Bytes 4-5 are the interface index; a setup for another interface fails with EPIPE, as does
    // an unknown request.
    if (setup.size() < 8 || LittleEndian16(setup, 4) != interfaceNumber_) {
        return Failure(EPIPE);
    }
    const std::uint16_t wLength = LittleEndian16(setup, 6);
    if (setup[0] == kHostToDeviceVendorInterface && setup[1] == kCommandRequest) {
        // The stage is cut to wLength, so bytes past the declared length are never parsed.
        return Command(dataStage.first(std::min<std::size_t>(dataStage.size(), wLength)));
    }
    if (setup[0] == kDeviceToHostVendorInterface && setup[1] == kStatusRequest) {
        return Status(wLength);
    }
    if (setup[0] == kDeviceToHostVendorInterface && setup[1] == kReadRequest) {
        return Read(wLength);
    }
    return Failure(EPIPE);
}

bool SimulatedP2KPhone::GoneLocked() const {
    return faults_.transfersBeforeGone >= 0 && transfers_ >= faults_.transfersBeforeGone;
}

TransferAnswer SimulatedP2KPhone::Command(std::span<const std::uint8_t> dataStage) {
    // An injected send error fails before anything is recorded or queued.
    if (faults_.sendErrorCode != 0) {
        return Failure(faults_.sendErrorCode);
    }
    if (dataStage.size() < kCommandHeaderSize) {
        return Failure(EPIPE);
    }
    ReceivedCommand command;
    command.sequence = BigEndian16(dataStage, 0);
    command.code = BigEndian16(dataStage, 2);
    // The header's length counts only as far as the bytes that arrived: a header claiming 8 with 4
    // bytes behind it yields a 4-byte payload.
    const std::size_t length =
        std::min<std::size_t>(BigEndian16(dataStage, 4), dataStage.size() - kCommandHeaderSize);
    const auto payload = dataStage.subspan(kCommandHeaderSize, length);
    command.payload.assign(payload.begin(), payload.end());
    commands_.push_back(command);

    Reply reply{command.sequence, command.code, {}};
    // A preset reply is used once and skips Execute, so the command has no effect on seems or
    // files.
    if (nextReplyData_) {
        reply.data = std::move(*nextReplyData_);
        nextReplyData_.reset();
    } else {
        reply.data = Execute(command.code, payload);
    }
    replies_.push_back(std::move(reply));
    // Each new command restarts the poll count, so pollsBeforeReady applies per reply.
    pollsSinceReply_ = 0;
    // A timed-out send still leaves the command recorded and its reply queued; only the outcome
    // reported to the host changes.
    if (faults_.sendTimesOut) {
        return {ExchangeOutcome::TimedOut, {}, ETIMEDOUT};
    }
    return {};
}

TransferAnswer SimulatedP2KPhone::Status(std::uint16_t wLength) {
    if (rawStatus_) {
        return Answer(*rawStatus_, wLength);
    }
    std::vector<std::uint8_t> status(kStatusSize, 0);
    // Polls are counted only while a reply waits and is not yet ready; with pollsBeforeReady 2 the
    // third poll is the first to report it.
    const bool ready = !replies_.empty() && pollsSinceReply_ >= faults_.pollsBeforeReady;
    if (!replies_.empty() && !ready) {
        ++pollsSinceReply_;
    }
    if (ready) {
        const std::size_t size = kPacketHeaderSize + replies_.front().data.size();
        // Reports the packet count, 1 unless a fault overrides it, and the front packet's size
        // big-endian in bytes 2-3; Status never removes the reply.
        status[1] = faults_.pendingCount.value_or(1);
        status[2] = static_cast<std::uint8_t>(size >> 8);
        status[3] = static_cast<std::uint8_t>(size);
    }
    return Answer(std::move(status), wLength);
}

TransferAnswer SimulatedP2KPhone::Read(std::uint16_t wLength) {
    if (faults_.readErrorCode != 0) {
        return Failure(faults_.readErrorCode);
    }
    if (rawRead_) {
        return Answer(*rawRead_, wLength);
    }
    std::vector<std::uint8_t> answer;
    if (replies_.empty()) {
        // With nothing queued the answer is four zero bytes: a zero count and a zero size.
        answer.assign(4, 0);
        return Answer(std::move(answer), wLength);
    }
    const std::vector<std::uint8_t> packet = EncodePacket(replies_.front());
    replies_.pop_front();
    // Count 1, then the packet size twice, then the packet; a 12-byte packet gives 00 01 00 0C 00
    // 0C.
    PutBigEndian16(answer, 1);
    PutBigEndian16(answer, packet.size());
    PutBigEndian16(answer, packet.size());
    answer.insert(answer.end(), packet.begin(), packet.end());
    return Answer(std::move(answer), wLength);
}

std::vector<std::uint8_t> SimulatedP2KPhone::EncodePacket(const Reply& reply) {
    std::vector<std::uint8_t> packet;
    // The 8-byte header: reply id, result with code, data length, then two zero bytes.
    PutBigEndian16(packet, reply.sequence | kReplyIdFlag);
    const std::uint16_t result = reply.data.empty() ? kDoneWithoutData : kDoneWithData;
    // Result in the top four bits and the command code in the low twelve: result 8 with code 0x20
    // makes 0x8020.
    PutBigEndian16(packet, (result << 12) | (reply.code & 0x0FFF));
    // Counts every encoded reply; the first repliesBeforeDeclaredLength replies carry their true
    // length and later ones the declared length, if one is set.
    const bool trueLength = repliesEncoded_++ < faults_.repliesBeforeDeclaredLength;
    PutBigEndian16(packet, trueLength ? reply.data.size()
                                      : faults_.declaredLength.value_or(reply.data.size()));
    packet.insert(packet.end(), 2, 0);
    packet.insert(packet.end(), reply.data.begin(), reply.data.end());
    return packet;
}

std::vector<std::uint8_t> SimulatedP2KPhone::Execute(std::uint16_t code,
                                                     std::span<const std::uint8_t> payload) {
    // Codes other than the three handled get the refused byte.
    switch (code) {
    case kReadSeemCommand:
        return ReadSeem(payload);
    case kWriteSeemCommand:
        return WriteSeem(payload);
    case kFileCommand:
        return FileCommand(payload);
    default:
        return kRefused;
    }
}

std::vector<std::uint8_t> SimulatedP2KPhone::ReadSeem(std::span<const std::uint8_t> payload) const {
    // Seem id and record are big-endian in bytes 0-3; at least 8 bytes are required, though only
    // the first four are read here.
    if (payload.size() < 8) {
        return kRefused;
    }
    const auto found = seems_.find({BigEndian16(payload, 0), BigEndian16(payload, 2)});
    if (found == seems_.end()) {
        return kRefused;
    }
    std::vector<std::uint8_t> reply = kAccepted;
    reply.insert(reply.end(), found->second.begin(), found->second.end());
    return reply;
}

std::vector<std::uint8_t> SimulatedP2KPhone::WriteSeem(std::span<const std::uint8_t> payload) {
    // Bytes 6-7 must equal the byte count after the 8-byte header exactly, and only an existing
    // record can be written, replaced in full.
    if (payload.size() < 8 || payload.size() - 8 != BigEndian16(payload, 6)) {
        return kRefused;
    }
    const auto found = seems_.find({BigEndian16(payload, 0), BigEndian16(payload, 2)});
    if (found == seems_.end()) {
        return kRefused;
    }
    found->second.assign(payload.begin() + 8, payload.end());
    return kAccepted;
}

std::vector<std::uint8_t> SimulatedP2KPhone::FileCommand(std::span<const std::uint8_t> payload) {
    if (payload.size() < 4) {
        return kRefused;
    }
    // The sub-command sits in byte 3; close needs no argument and answers with empty data, so its
    // reply packet says done without data.
    const std::uint8_t subCommand = payload[3];
    if (subCommand == kFileClose) {
        if (!openFile_) {
            return kRefused;
        }
        openFile_.reset();
        return {};
    }
    if (payload.size() < 8) {
        return kRefused;
    }
    // Bytes 4-7 hold a big-endian argument, the open mode or a byte count, and the bytes after it
    // are the name or the data to write.
    const std::uint32_t argument = BigEndian32(payload, 4);
    const auto rest = payload.subspan(8);
    if (subCommand == kFileOpen) {
        const std::string name(rest.begin(), rest.end());
        // Opening for writing creates or empties the file, and any other mode needs an existing
        // file; a new open replaces any open file and starts at position 0.
        if (argument == kOpenForWriting) {
            files_[name].clear();
        } else if (!files_.contains(name)) {
            return kRefused;
        }
        openFile_ = OpenFile{name, 0};
        return kAccepted;
    }
    if (!openFile_) {
        return kRefused;
    }
    std::vector<std::uint8_t>& file = files_[openFile_->path];
    if (subCommand == kFileRead) {
        // Read returns the raw bytes with no status byte, cut to what remains; at end of file it
        // returns empty data.
        const std::size_t count =
            std::min<std::size_t>(argument, file.size() - openFile_->position);
        const auto from = file.begin() + static_cast<std::ptrdiff_t>(openFile_->position);
        openFile_->position += count;
        return {from, from + static_cast<std::ptrdiff_t>(count)};
    }
    if (subCommand == kFileWrite) {
        // Write takes at most the bytes sent, grows the file if needed and overwrites in place
        // from the current position.
        const std::size_t count = std::min<std::size_t>(argument, rest.size());
        file.resize(std::max(file.size(), openFile_->position + count));
        std::copy_n(rest.begin(), count,
                    file.begin() + static_cast<std::ptrdiff_t>(openFile_->position));
        openFile_->position += count;
        return kAccepted;
    }
    return kRefused;
}

// Adds or overwrites a record, while WriteSeem only changes records already present.
void SimulatedP2KPhone::SetSeem(std::uint16_t seem, std::uint16_t record,
                                std::vector<std::uint8_t> bytes) {
    std::lock_guard lock(mutex_);
    seems_[{seem, record}] = std::move(bytes);
}

std::optional<std::vector<std::uint8_t>> SimulatedP2KPhone::Seem(std::uint16_t seem,
                                                                 std::uint16_t record) const {
    std::lock_guard lock(mutex_);
    const auto found = seems_.find({seem, record});
    if (found == seems_.end()) {
        return std::nullopt;
    }
    return found->second;
}

void SimulatedP2KPhone::SetFile(const std::string& path, std::vector<std::uint8_t> bytes) {
    std::lock_guard lock(mutex_);
    files_[path] = std::move(bytes);
}

std::optional<std::vector<std::uint8_t>> SimulatedP2KPhone::File(const std::string& path) const {
    std::lock_guard lock(mutex_);
    const auto found = files_.find(path);
    if (found == files_.end()) {
        return std::nullopt;
    }
    return found->second;
}

void SimulatedP2KPhone::SetFaults(const PhoneFaults& faults) {
    std::lock_guard lock(mutex_);
    faults_ = faults;
    // Resetting the encode count makes repliesBeforeDeclaredLength count from the first reply
    // encoded after the faults are set.
    repliesEncoded_ = 0;
}

PhoneFaults SimulatedP2KPhone::Faults() const {
    std::lock_guard lock(mutex_);
    return faults_;
}

// Kept until the next command consumes it, then cleared.
void SimulatedP2KPhone::SetNextReplyData(std::vector<std::uint8_t> data) {
    std::lock_guard lock(mutex_);
    nextReplyData_ = std::move(data);
}

// Once set, every status answer returns these bytes, cut to wLength, until it is cleared with
// nullopt.
void SimulatedP2KPhone::SetRawStatusAnswer(std::optional<std::vector<std::uint8_t>> bytes) {
    std::lock_guard lock(mutex_);
    rawStatus_ = std::move(bytes);
}

// A configured read error still comes before this answer, and a raw read does not pop the queued
// reply.
void SimulatedP2KPhone::SetRawReadAnswer(std::optional<std::vector<std::uint8_t>> bytes) {
    std::lock_guard lock(mutex_);
    rawRead_ = std::move(bytes);
}

bool SimulatedP2KPhone::Gone() const {
    std::lock_guard lock(mutex_);
    return GoneLocked();
}

// Returns a copy, so callers can index it after the lock is released.
std::vector<ReceivedCommand> SimulatedP2KPhone::Commands() const {
    std::lock_guard lock(mutex_);
    return commands_;
}

} // namespace quillon::sim
