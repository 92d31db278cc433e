/*
 * Drives PhoneDocumentRoutines against a simulated P2K phone that records every command and can be
 * told to fail after a set number of transfers or to misstate reply lengths. Each test reads or
 * writes a file or a seem through one MotoP2KModemItem. It then checks the outcome, the byte
 * count, the commands the phone saw (picked apart by FileCommands and FileCounts) and the messages
 * shown. Every path, whether it succeeds or fails, is expected to leave the item closed.
 * PhoneIdentityTest then checks that a document finds its phone again by instance number rather
 * than by list position.
 */
#include "app/phone_documents.h"

#include "phone/fakes.h"
#include "phone/support/simulated_p2k_driver.h"
#include "phone/support/simulated_p2k_phone.h"
#include "recorded_messages.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace quillon::app {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Command code and sub-command bytes under which the simulated phone logs file operations;
// FileCommands matches the sub-command against payload byte 3.
constexpr std::uint16_t kFileCommand = 0x4A;
constexpr std::uint8_t kFileOpen = 0;
constexpr std::uint8_t kFileRead = 1;
constexpr std::uint8_t kFileWrite = 2;
constexpr std::uint8_t kFileClose = 4;
const char* const kPath = "/a/b/c.txt";

// Bytes that are not a plain repeat: i*7 alone repeats every 256 bytes, and the i/251 term shifts
// later blocks, so Pattern(i) and Pattern(i + 256) always differ by 1 or 2. For example, i = 0
// gives 1, i = 1 gives 8, and i = 251 gives 1759, cut to 223.
Bytes Pattern(std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251 + 1);
    }
    return bytes;
}

// Reads four bytes high byte first; {0x00, 0x00, 0x0F, 0xA0} gives 4000.
std::uint32_t BigEndian32(const Bytes& bytes, std::size_t at) {
    return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
           (std::uint32_t{bytes[at + 2]} << 8) | std::uint32_t{bytes[at + 3]};
}

// Builds the payload the phone should see for a seem write: seem and record as big-endian 16-bit
// values, two zero bytes, the data length in two bytes, then the data. For 0117_0001 with 4 bytes,
// that is 01 17 00 01 00 00 00 04 followed by the data.
Bytes SeemPayload(std::uint16_t seem, std::uint16_t record, const Bytes& data) {
    Bytes payload{static_cast<std::uint8_t>(seem >> 8),
                  static_cast<std::uint8_t>(seem),
                  static_cast<std::uint8_t>(record >> 8),
                  static_cast<std::uint8_t>(record),
                  0,
                  0,
                  static_cast<std::uint8_t>(data.size() >> 8),
                  static_cast<std::uint8_t>(data.size())};
    payload.insert(payload.end(), data.begin(), data.end());
    return payload;
}

// One phone item on the simulated phone, the routines and the boxes they showed.
class PhoneDocumentsTest : public ::testing::Test {
protected:
    static USBDevise Devise() {
        USBDevise devise;
        devise.DevInst = 7;
        // The path must be the simulated driver's so that opening the item reaches the simulated
        // phone.
        devise.DevicePath = sim::SimulatedP2KDriver::kDevicePath;
        return devise;
    }

    // Copies the current faults, lets the caller edit them and stores them back, so each test
    // changes only the fields it names.
    void SetFaults(auto&& change) {
        sim::PhoneFaults faults = phone.Faults();
        change(faults);
        phone.SetFaults(faults);
    }

    std::vector<sim::ReceivedCommand> FileCommands(std::uint8_t subCommand) const {
        std::vector<sim::ReceivedCommand> found;
        for (const auto& command : phone.Commands()) {
            // The size check keeps payload[3] in range when another command has a short payload.
            if (command.code == kFileCommand && command.payload.size() >= 4 &&
                command.payload[3] == subCommand) {
                found.push_back(command);
            }
        }
        return found;
    }

    // The count each file read or write command asked for, in order.
    std::vector<std::uint32_t> FileCounts(std::uint8_t subCommand) const {
        std::vector<std::uint32_t> counts;
        for (const auto& command : FileCommands(subCommand)) {
            // Bytes 4 to 7 of a read or write payload hold the count it asks for.
            counts.push_back(BigEndian32(command.payload, 4));
        }
        return counts;
    }

    sim::SimulatedP2KPhone phone;
    sim::SimulatedP2KDriver driver{phone};
    sim::ManualClock clock;
    // Uses the driver and clock declared above it; member order matters because each member is
    // built from the ones before.
    MotoP2KModemItem item{Devise(), driver, clock};
    RecordedMessages messages;
    PhoneDocumentRoutines documents{messages};
};

// The table shows the rules: the name splits at an underscore, and each side is read as
// hexadecimal with only the low 16 bits kept ("10117" gives 0x0117). A side holding anything else
// reads as 0, and a name with no underscore gives 0 for both. Valid needs both numbers nonzero, so
// "10000_1" fails because its seem cuts to 0.
TEST(SplitSeemName, ReadsTwoHexadecimalNumbersCutTo16Bits) {
    const struct {
        const char* name;
        std::uint16_t seem;
        std::uint16_t record;
        bool valid;
    } cases[] = {
        {"0117_0001", 0x0117, 0x0001, true},
        {"117_1", 0x0117, 0x0001, true},
        {"abCD_fE", 0xABCD, 0x00FE, true},
        {"10117_20001", 0x0117, 0x0001, true},
        {"0117", 0, 0, false},
        {"0117_", 0x0117, 0, false},
        {"_0001", 0, 0x0001, false},
        {"0000_0001", 0, 0x0001, false},
        {"XXXX_YYYY", 0, 0, false},
        {"0117_0001_2", 0x0117, 0, false},
        {" 117_1", 0, 0x0001, false},
        {"-117_1", 0, 0x0001, false},
        {"10000_1", 0, 0x0001, false},
        {"", 0, 0, false},
    };
    for (const auto& c : cases) {
        const SeemName name = SplitSeemName(c.name);
        EXPECT_EQ(name.seem, c.seem) << c.name;
        EXPECT_EQ(name.record, c.record) << c.name;
        EXPECT_EQ(name.Valid(), c.valid) << c.name;
    }
}

class ReadPhoneFileSizes : public PhoneDocumentsTest,
                           public ::testing::WithParamInterface<std::size_t> {};

TEST_P(ReadPhoneFileSizes, KeepsEveryByteTheFileHolds) {
    const Bytes file = Pattern(GetParam());
    phone.SetFile(kPath, file);
    // Starts with one byte, so the test shows that the read appends after existing content instead
    // of replacing it.
    Bytes stream{0xAA};

    const PhoneTransfer read = documents.ReadPhoneFile(&item, kPath, stream);

    EXPECT_TRUE(read.ok);
    EXPECT_EQ(read.bytes, static_cast<std::int32_t>(file.size()));
    Bytes expected{0xAA};
    expected.insert(expected.end(), file.begin(), file.end());
    EXPECT_EQ(stream, expected);
    EXPECT_TRUE(messages.errors.empty());
    EXPECT_FALSE(item.IsOpen());

    // One read per chunk plus one more that finds the end; with the 4000-byte chunk the counts
    // below require, 8000 bytes give 2 + 1 = 3 reads, 4001 give 2 + 1 = 3, and 0 give 0 + 1 = 1.
    const std::size_t replies = (file.size() + kPhoneReadChunk - 1) / kPhoneReadChunk + 1;
    EXPECT_EQ(FileCounts(kFileRead), std::vector<std::uint32_t>(replies, 4000));
    const auto opens = FileCommands(kFileOpen);
    ASSERT_EQ(opens.size(), 1u);
    // Eight header bytes, the last being 0xFF, then the path with no terminator.
    Bytes openPayload{0, 0, 0, 0, 0, 0, 0, 0xFF};
    openPayload.insert(openPayload.end(), kPath, kPath + std::strlen(kPath));
    EXPECT_EQ(opens[0].payload, openPayload);
    EXPECT_EQ(FileCommands(kFileClose).size(), 1u);
}

// Sizes on and just past a 4000-byte boundary, a single byte and an empty file.
INSTANTIATE_TEST_SUITE_P(Sizes, ReadPhoneFileSizes, ::testing::Values(8000, 4001, 1, 0));

TEST_F(PhoneDocumentsTest, ReadThatFailsHalfWayOpensNothing) {
    phone.SetFile(kPath, Pattern(12000));
    // Each command is a send, one status poll and one read: the second file read is lost.
    SetFaults([](sim::PhoneFaults& faults) { faults.transfersBeforeGone = 3 + 3 + 1; });
    Bytes stream;

    const PhoneTransfer read = documents.ReadPhoneFile(&item, kPath, stream);

    // The first 4000 bytes did arrive, yet the stream stays empty: a failed read adds nothing.
    EXPECT_FALSE(read.ok);
    EXPECT_TRUE(stream.empty());
    EXPECT_EQ(messages.errors, std::vector<std::string>{kPhoneReadFailedMessage});
    EXPECT_FALSE(item.IsOpen());
}

TEST_F(PhoneDocumentsTest, ReplyLongerThanAskedFailsTheRead) {
    phone.SetFile(kPath, Pattern(100));
    SetFaults([](sim::PhoneFaults& faults) {
        // Every reply after the first claims 4001 bytes, one more than each read asks for.
        faults.declaredLength = 4001;
        faults.repliesBeforeDeclaredLength = 1; // the file opens
    });
    Bytes stream;

    EXPECT_FALSE(documents.ReadPhoneFile(&item, kPath, stream).ok);
    EXPECT_TRUE(stream.empty());
    EXPECT_EQ(messages.errors, std::vector<std::string>{kPhoneReadFailedMessage});
}

TEST_F(PhoneDocumentsTest, PhoneThatCannotBeOpenedIsReadAndWrittenNothing) {
    // All four calls fail at opening, before any command is sent, each with the failure message of
    // its kind.
    driver.SetOpenError(EACCES);
    Bytes stream;

    EXPECT_FALSE(documents.ReadPhoneFile(&item, kPath, stream).ok);
    EXPECT_FALSE(documents.ReadPhoneSeem(&item, "0117_0001", stream).ok);
    EXPECT_FALSE(documents.WritePhoneFile(&item, kPath, Pattern(10)).ok);
    EXPECT_FALSE(documents.WritePhoneSeem(&item, "0117_0001", Pattern(10)).ok);

    EXPECT_TRUE(stream.empty());
    EXPECT_TRUE(phone.Commands().empty());
    EXPECT_EQ(messages.errors,
              (std::vector<std::string>{kPhoneReadFailedMessage, kPhoneReadFailedMessage,
                                        kPhoneWriteFailedMessage, kPhoneWriteFailedMessage}));
}

TEST_F(PhoneDocumentsTest, FailedFileOpenClosesTheItemAgain) {
    // Every send fails, so the file open command fails; the item must still be closed again and no
    // channel left open.
    SetFaults([](sim::PhoneFaults& faults) { faults.sendErrorCode = EPIPE; });
    Bytes stream;

    EXPECT_FALSE(documents.ReadPhoneFile(&item, kPath, stream).ok);
    EXPECT_FALSE(item.IsOpen());
    EXPECT_FALSE(documents.WritePhoneFile(&item, kPath, Pattern(10)).ok);
    EXPECT_FALSE(item.IsOpen());

    EXPECT_EQ(messages.errors, std::vector<std::string>(2, kFileNotOpenedMessage));
    EXPECT_EQ(driver.OpenChannels(), 0);
}

TEST_F(PhoneDocumentsTest, NameOutsideThePhonesCodePageOpensNoFile) {
    Bytes stream;
    // The name cannot be carried in the phone's code page, so nothing is sent and the failure is
    // reported as a file not opened.
    EXPECT_FALSE(documents.ReadPhoneFile(&item, "/a/\xE2\x98\x83.txt", stream).ok);
    EXPECT_EQ(messages.errors, std::vector<std::string>{kFileNotOpenedMessage});
    EXPECT_TRUE(phone.Commands().empty());
}

TEST_F(PhoneDocumentsTest, CyrillicFileNameTravelsInWindows1251) {
    // The file is stored under its encoded name while the read asks with the UTF-8 name, so the
    // name must be converted before the open for the file to be found.
    phone.SetFile("/a/\xEF\xF0", Pattern(3));
    Bytes stream;
    EXPECT_TRUE(documents.ReadPhoneFile(&item, "/a/пр", stream).ok);
    EXPECT_EQ(stream, Pattern(3));
}

TEST_F(PhoneDocumentsTest, ReadCanBeStoppedFromTheProgress) {
    phone.SetFile(kPath, Pattern(9000));
    std::vector<std::int64_t> steps;
    // Called with the running byte total after each chunk; returning false stops the transfer.
    // Here 4000 passes and 8000 stops it, so no later step is reported.
    documents.SetProgress([&](std::int64_t done) {
        steps.push_back(done);
        return done < 8000;
    });
    Bytes stream;

    EXPECT_FALSE(documents.ReadPhoneFile(&item, kPath, stream).ok);
    EXPECT_EQ(steps, (std::vector<std::int64_t>{4000, 8000}));
    EXPECT_TRUE(stream.empty());
    // A stop from the progress callback is not shown as an error, and the partial bytes are
    // dropped.
    EXPECT_TRUE(messages.errors.empty());
    EXPECT_FALSE(item.IsOpen());
}

TEST_F(PhoneDocumentsTest, ReadsTheModelSeem) {
    const Bytes seem = Pattern(255);
    phone.SetSeem(0x0117, 0x0001, seem);
    Bytes stream;

    const PhoneTransfer read = documents.ReadPhoneSeem(&item, "0117_0001", stream);

    EXPECT_TRUE(read.ok);
    EXPECT_EQ(read.bytes, 255);
    EXPECT_EQ(stream, seem);
    const auto commands = phone.Commands();
    // A seem read is a single command whose payload is the seem write header with a zero length
    // and no data.
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].code, 0x20);
    EXPECT_EQ(commands[0].payload, (Bytes{0x01, 0x17, 0x00, 0x01, 0, 0, 0, 0}));
    EXPECT_FALSE(item.IsOpen());
    EXPECT_TRUE(messages.errors.empty());
}

TEST_F(PhoneDocumentsTest, MissingSeemOpensNothing) {
    Bytes stream;
    EXPECT_FALSE(documents.ReadPhoneSeem(&item, "0042_0001", stream).ok);
    EXPECT_TRUE(stream.empty());
    // A seem the phone does not hold fails as a read error after the phone is asked, unlike the
    // bad names below, which are refused first.
    EXPECT_EQ(messages.errors, std::vector<std::string>{kPhoneReadFailedMessage});
    EXPECT_FALSE(item.IsOpen());
}

TEST_F(PhoneDocumentsTest, BadSeemNamesAreRefusedBeforeThePhoneIsAsked) {
    Bytes stream;
    for (const char* name : {"0000_0001", "0117_", "0117", "XXXX_YYYY"}) {
        EXPECT_FALSE(documents.ReadPhoneSeem(&item, name, stream).ok) << name;
        EXPECT_FALSE(documents.WritePhoneSeem(&item, name, Pattern(4)).ok) << name;
    }
    // Four names, each read and written, give eight messages, and the driver was never opened.
    EXPECT_EQ(messages.errors, std::vector<std::string>(8, kBadSeemNameMessage));
    EXPECT_EQ(driver.Opens(), 0);
    EXPECT_TRUE(phone.Commands().empty());
}

TEST_F(PhoneDocumentsTest, WritesTheSeemBack) {
    phone.SetSeem(0x0117, 0x0001, Pattern(4));
    const Bytes edited{0x4D, 0x6F, 0x74, 0x6F};

    const PhoneTransfer written = documents.WritePhoneSeem(&item, "0117_0001", edited);

    EXPECT_TRUE(written.ok);
    EXPECT_EQ(written.bytes, 4);
    const auto commands = phone.Commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].code, 0x2F);
    EXPECT_EQ(commands[0].payload, SeemPayload(0x0117, 0x0001, edited));
    EXPECT_EQ(phone.Seem(0x0117, 0x0001), edited);
    EXPECT_FALSE(item.IsOpen());
    EXPECT_TRUE(messages.errors.empty());
}

TEST_F(PhoneDocumentsTest, SeemSizeMustBeOneTo255Bytes) {
    phone.SetSeem(0x0117, 0x0001, Pattern(4));
    // Lengths 0 and 256 are refused with the bad-name message before any command is sent; 255 is
    // the largest length accepted.
    EXPECT_FALSE(documents.WritePhoneSeem(&item, "0117_0001", Bytes{}).ok);
    EXPECT_FALSE(documents.WritePhoneSeem(&item, "0117_0001", Pattern(256)).ok);
    EXPECT_EQ(messages.errors, std::vector<std::string>(2, kBadSeemNameMessage));
    EXPECT_TRUE(phone.Commands().empty());

    EXPECT_TRUE(documents.WritePhoneSeem(&item, "0117_0001", Pattern(255)).ok);
    EXPECT_EQ(phone.Seem(0x0117, 0x0001), Pattern(255));
}

TEST_F(PhoneDocumentsTest, SeemThePhoneRefusesIsAFailedWrite) {
    EXPECT_FALSE(documents.WritePhoneSeem(&item, "0042_0001", Pattern(4)).ok);
    EXPECT_EQ(messages.errors, std::vector<std::string>{kPhoneWriteFailedMessage});
    EXPECT_FALSE(item.IsOpen());
}

TEST_F(PhoneDocumentsTest, SavesAFileInWritesOf1000Bytes) {
    const Bytes document = Pattern(2500);
    phone.SetFile(kPath, Pattern(5000));

    const PhoneTransfer written = documents.WritePhoneFile(&item, kPath, document);

    EXPECT_TRUE(written.ok);
    EXPECT_EQ(written.bytes, 2500);
    // 2500 bytes go out as 1000 + 1000 + 500, and each write's data starts after its 8-byte
    // header.
    EXPECT_EQ(FileCounts(kFileWrite), (std::vector<std::uint32_t>{1000, 1000, 500}));
    const auto writes = FileCommands(kFileWrite);
    Bytes sent;
    for (const auto& write : writes) {
        sent.insert(sent.end(), write.payload.begin() + 8, write.payload.end());
    }
    EXPECT_EQ(sent, document);
    const auto opens = FileCommands(kFileOpen);
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(BigEndian32(opens[0].payload, 4), 0u);
    EXPECT_EQ(FileCommands(kFileClose).size(), 1u);
    // The file held 5000 bytes before and now equals the 2500-byte document, so the save replaces
    // the file rather than overlaying it.
    EXPECT_EQ(phone.File(kPath), document);
    EXPECT_FALSE(item.IsOpen());
}

TEST_F(PhoneDocumentsTest, EmptyDocumentSendsOneEmptyWrite) {
    phone.SetFile(kPath, Pattern(10));
    EXPECT_TRUE(documents.WritePhoneFile(&item, kPath, Bytes{}).ok);
    // Even an empty document opens the file and sends one write with count 0, which leaves the
    // file empty.
    EXPECT_EQ(FileCounts(kFileWrite), std::vector<std::uint32_t>{0});
    EXPECT_EQ(phone.File(kPath), Bytes{});
}

TEST_F(PhoneDocumentsTest, PartialFileWriteIsReportedAsFailed) {
    // File open, then the first write; the second write is lost.
    SetFaults([](sim::PhoneFaults& faults) { faults.transfersBeforeGone = 3 + 3 + 1; });

    const PhoneTransfer written = documents.WritePhoneFile(&item, kPath, Pattern(2500));

    EXPECT_FALSE(written.ok);
    // The byte count covers what the phone took before the loss, here the first 1000.
    EXPECT_EQ(written.bytes, 1000);
    EXPECT_EQ(messages.errors, std::vector<std::string>{kPhoneWriteFailedMessage});
    EXPECT_FALSE(item.IsOpen());
}

TEST_F(PhoneDocumentsTest, FailedFileCloseFailsTheWrite) {
    phone.SetFile(kPath, Pattern(10));
    // The last command, the close, is lost.
    SetFaults([](sim::PhoneFaults& faults) { faults.transfersBeforeGone = 3 + 3 + 1; });

    // The open and the write both succeeded, yet the lost close still fails the save.
    EXPECT_FALSE(documents.WritePhoneFile(&item, kPath, Pattern(10)).ok);
    EXPECT_EQ(messages.errors, std::vector<std::string>{kPhoneWriteFailedMessage});
}

TEST_F(PhoneDocumentsTest, NoPhoneIsNotConnected) {
    Bytes stream;
    // A null item means no phone and is reported as not connected, once per call.
    EXPECT_FALSE(documents.ReadPhoneFile(nullptr, kPath, stream).ok);
    EXPECT_FALSE(documents.ReadPhoneSeem(nullptr, "0117_0001", stream).ok);
    EXPECT_FALSE(documents.WritePhoneFile(nullptr, kPath, Pattern(3)).ok);
    EXPECT_FALSE(documents.WritePhoneSeem(nullptr, "0117_0001", Pattern(3)).ok);
    EXPECT_EQ(messages.errors, std::vector<std::string>(4, kPhoneNotConnectedMessage));
}

// Two phones in the list; documents remember which one they came from.
class PhoneIdentityTest : public ::testing::Test {
protected:
    // Replaces the P2K devices the fake source lists, in the given order.
    void Present(std::initializer_list<std::uint32_t> devInsts) {
        auto& list = source.present[DeviseFamily::P2K];
        list.clear();
        for (const std::uint32_t devInst : devInsts) {
            list.push_back(fake::PhoneDevise(devInst, DeviseFamily::P2K));
        }
    }

    fake::DeviceSource source;
    sim::SimulatedP2KPhone phone;
    // The phone answers only on /dev/fake2, the path the fake gives instance 2, so only that
    // device reaches it.
    sim::SimulatedP2KDriver driver{phone, "/dev/fake2"};
    sim::ManualClock clock;
};

TEST_F(PhoneIdentityTest, SaveFindsItsPhoneOrNone) {
    Present({1, 2});
    MotoP2KMode mode(source, driver, clock);
    // An identity records the list position and the instance number at that moment; index 2 is
    // past the two-item list and gives -1.
    const PhoneIdentity second = IdentifyPhone(mode.DeviseList(), 1);
    EXPECT_EQ(second.index, 1);
    EXPECT_EQ(second.devInst, 2u);
    EXPECT_EQ(IdentifyPhone(mode.DeviseList(), 2).index, -1);

    // The first phone leaves and a third takes the second line: the save goes to the phone
    // that moved up, not to the newcomer.
    Present({2, 3});
    mode.DeviceChange(DeviceChangeKind::Arrival);
    // FindPhone matches by instance number: instance 2 now sits at index 0, while index 1 holds
    // instance 3.
    EXPECT_EQ(FindPhone(mode.DeviseList(), second), mode.DeviseList().GetItem(0));

    Present({3});
    mode.DeviceChange(DeviceChangeKind::Removal);
    EXPECT_EQ(FindPhone(mode.DeviseList(), second), nullptr);
}

TEST_F(PhoneIdentityTest, SaveToAPhoneThatIsGoneWritesNothing) {
    Present({2});
    MotoP2KMode mode(source, driver, clock);
    phone.SetSeem(0x0117, 0x0001, Pattern(4));
    const PhoneIdentity identity = IdentifyPhone(mode.DeviseList(), 0);
    Present({});
    mode.DeviceChange(DeviceChangeKind::Removal);
    RecordedMessages messages;
    PhoneDocumentRoutines documents(messages);

    // With instance 2 gone, FindPhone returns null, so the write reports no phone and the stored
    // seem keeps its old bytes.
    EXPECT_FALSE(
        documents.WritePhoneSeem(FindPhone(mode.DeviseList(), identity), "0117_0001", Pattern(3))
            .ok);

    EXPECT_EQ(messages.errors, std::vector<std::string>{kPhoneNotConnectedMessage});
    EXPECT_TRUE(phone.Commands().empty());
    EXPECT_EQ(phone.Seem(0x0117, 0x0001), Pattern(4));
}

} // namespace
} // namespace quillon::app
