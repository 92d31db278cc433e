/*
 * Checks the simulated phone and the simulated vendor driver at the byte level. Each test builds
 * raw setup packets and data stages, pushes them through Transfer or a driver channel, and
 * compares the returned bytes with layouts traced by hand. The phone keeps state between calls, so
 * each test sends a command, then status polls, then a read, in that order. Each later answer
 * depends on the calls before it.
 */
#include "phone/support/simulated_p2k_driver.h"
#include "phone/support/simulated_p2k_phone.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillon::sim {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Host-to-device command request to interface 8 with wLength 0x0010, matching the 16-byte stage
// below.
const Bytes kCommandSetup{0x41, 0x02, 0x00, 0x00, 0x08, 0x00, 0x10, 0x00};
// Command header: sequence 1, code 0x20, payload length 8; the payload starts with seem 0x0117,
// record 1.
const Bytes kReadSeemStage{0x00, 0x01, 0x00, 0x20, 0x00, 0x08, 0x00, 0x00,
                           0x01, 0x17, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00};
const Bytes kStatusSetup{0xC1, 0x00, 0x00, 0x00, 0x08, 0x00, 0x08, 0x00};

// Builds a device-to-host read setup with the length in the last two bytes, little-endian, so 0x12
// becomes 0x12, 0x00.
Bytes ReadSetup(std::uint8_t count, std::uint16_t length) {
    return {0xC1,
            0x01,
            count,
            0x00,
            0x08,
            0x00,
            static_cast<std::uint8_t>(length),
            static_cast<std::uint8_t>(length >> 8)};
}

// The phone's side of one seem read, as the host sees it at the transfer level.
TEST(SimulatedP2KPhoneTest, AnswersASeemReadWithTheReplyLayout) {
    SimulatedP2KPhone phone;
    phone.SetSeem(0x0117, 0x0001, {0xAA, 0xBB, 0xCC});

    EXPECT_EQ(phone.Transfer(kCommandSetup, kReadSeemStage).outcome, ExchangeOutcome::Ok);
    const TransferAnswer status = phone.Transfer(kStatusSetup, {});
    // The queued reply holds the accepted byte plus three seem bytes, so the status reports one
    // packet of 8 + 4 = 12 bytes.
    EXPECT_EQ(status.data, (Bytes{0x00, 0x01, 0x00, 0x0C, 0, 0, 0, 0}));

    // Count, size, packet size, then the packet: id 1 with bit 15 set, "done with data" over
    // command 0x20, L = 4, two zero bytes, the status byte and the seem.
    const TransferAnswer read = phone.Transfer(ReadSetup(1, 0x12), {});
    // Six bytes of count and sizes plus the 12-byte packet make 18, exactly the 0x12 requested, so
    // nothing is cut.
    EXPECT_EQ(read.data, (Bytes{0x00, 0x01, 0x00, 0x0C, 0x00, 0x0C, 0x80, 0x01, 0x80, 0x20, 0x00,
                                0x04, 0x00, 0x00, 0x00, 0xAA, 0xBB, 0xCC}));
    ASSERT_EQ(phone.Commands().size(), 1u);
    EXPECT_EQ(phone.Commands()[0].code, 0x20);
    EXPECT_EQ(phone.Commands()[0].payload, (Bytes{0x01, 0x17, 0x00, 0x01, 0, 0, 0, 0}));
}

TEST(SimulatedP2KPhoneTest, AReplyWithoutDataSaysSo) {
    SimulatedP2KPhone phone;
    // The empty override replaces whatever the close would have produced, so the command is never
    // executed and no open file is needed.
    phone.SetNextReplyData({});
    const Bytes fileClose{0x00, 0x02, 0x00, 0x4A, 0x00, 0x04, 0x00, 0x00, 0, 0, 0, 4};
    phone.Transfer(Bytes{0x41, 0x02, 0x00, 0x00, 0x08, 0x00, 0x0C, 0x00}, fileClose);
    const TransferAnswer read = phone.Transfer(ReadSetup(1, 0x0E), {});
    // Empty reply data gives result 6 instead of 8, so the second word is 0x604A, L is 0, and the
    // answer is 6 + 8 = 14 bytes.
    EXPECT_EQ(read.data, (Bytes{0x00, 0x01, 0x00, 0x08, 0x00, 0x08, 0x80, 0x02, 0x60, 0x4A, 0x00,
                                0x00, 0x00, 0x00}));
}

// The driver hands back its 4-byte length of the data stage, then the data stage.
TEST(SimulatedP2KDriverTest, PutsTheDriverLengthInFrontOfTheDataStage) {
    SimulatedP2KPhone phone;
    phone.SetSeem(0x0117, 0x0001, {0xAA, 0xBB, 0xCC});
    SimulatedP2KDriver driver(phone);
    int error = 0;
    auto channel = driver.Open(SimulatedP2KDriver::kDevicePath, 8, error);
    ASSERT_NE(channel, nullptr);
    Bytes command = kCommandSetup;
    command.insert(command.end(), kReadSeemStage.begin(), kReadSeemStage.end());
    // The driver drops these two bytes past wLength, so its header reports 16, not 18.
    command.insert(command.end(), {0, 0});
    // One byte more than the header, so the test can see that the driver writes only four.
    Bytes sent(5, 0xEE);
    const ExchangeResult send = channel->Exchange(command, sent, std::chrono::milliseconds(5000));
    EXPECT_EQ(send.bytesReturned, 4u);
    EXPECT_EQ(sent, (Bytes{0x10, 0x00, 0x00, 0x00, 0xEE}));

    Bytes status(12, 0xEE);
    Bytes request = kStatusSetup;
    request.push_back(0);
    const ExchangeResult polled =
        channel->Exchange(request, status, std::chrono::milliseconds(5000));
    EXPECT_EQ(polled.bytesReturned, 12u);
    // The driver returns 8 data bytes, since the answer size, wLength and the 12 - 4 bytes of room
    // all agree, so its header reads 8.
    EXPECT_EQ(status, (Bytes{0x08, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x0C, 0, 0, 0, 0}));

    // Smaller than the driver header, so the exchange is refused before it reaches the phone.
    Bytes tooSmall(3);
    EXPECT_EQ(channel->Exchange(request, tooSmall, std::chrono::milliseconds(5000)).outcome,
              ExchangeOutcome::Error);
}

TEST(SimulatedP2KPhoneTest, FaultsShowOnDemand) {
    SimulatedP2KPhone phone;
    PhoneFaults faults;
    faults.pollsBeforeReady = 2;
    faults.transfersBeforeGone = 4;
    phone.SetFaults(faults);

    phone.Transfer(kCommandSetup, kReadSeemStage);
    // The first two polls count toward pollsBeforeReady and report zero packets; the third finds
    // the reply ready.
    EXPECT_EQ(phone.Transfer(kStatusSetup, {}).data[1], 0);
    EXPECT_EQ(phone.Transfer(kStatusSetup, {}).data[1], 0);
    EXPECT_EQ(phone.Transfer(kStatusSetup, {}).data[1], 1);
    // The command and three polls make four transfers, so the fifth finds the phone gone and fails
    // without being counted.
    const TransferAnswer gone = phone.Transfer(kStatusSetup, {});
    EXPECT_EQ(gone.outcome, ExchangeOutcome::Error);
    EXPECT_TRUE(phone.Gone());
}

} // namespace
} // namespace quillon::sim
