/*
 * Tests the transport under the services of MotoP2KModemItem: opening and closing the channel, and
 * the exchanges SendCommand makes, as recorded in the simulated driver's trace. As the traces
 * show, a command is one send exchange carrying the framed request, then status polls until the
 * phone states a ready pending count, a 1 ms sleep, and one read exchange whose length comes from
 * the status answer. Tests inject faults through SetFaults and through raw status or read answers.
 * This pins down the sequence counter and its 12-bit wire id, the 200-poll limit, the shared poll
 * deadline, and how short, overlong or missing replies are handled.
 */
#include "p2k_fixture.h"

#include <array>
#include <cerrno>

namespace quillon {
namespace {

using namespace std::chrono_literals;
using sim::WireEvent;

// The setup packet sent for every status poll. Bytes 4-5 hold the interface number, 8 here,
// little-endian.
const Bytes kStatusRequest{0xC1, 0x00, 0x00, 0x00, 0x08, 0x00, 0x08, 0x00, 0x00};

// Sends a command with an empty payload and a 16-byte reply buffer, and returns SendCommand's
// success.
bool SendEmpty(MotoP2KModemItem& item, std::uint16_t command = 0x20) {
    Bytes reply(16);
    std::uint16_t length = 0;
    return item.SendCommand(command, {}, reply, length);
}

TEST(Swap16Test, ExchangesTheTwoBytes) {
    EXPECT_EQ(Swap16(0x1234), 0x3412);
    EXPECT_EQ(Swap16(0x00FF), 0xFF00);
    EXPECT_EQ(Swap16(Swap16(0xBEEF)), 0xBEEF);
}

using P2KChannelTest = P2KItemTest;

TEST_F(P2KChannelTest, OpenAndCloseReport) {
    EXPECT_FALSE(item.IsOpen());
    EXPECT_TRUE(item.Open());
    EXPECT_TRUE(item.IsOpen());
    // A second Open on an open item returns true, but the driver sees one open and one report.
    EXPECT_TRUE(item.Open()); // already open: no second report, no second open
    EXPECT_TRUE(item.Close());
    EXPECT_FALSE(item.IsOpen());
    EXPECT_EQ(reports, (std::vector<Report>{Info("Open Phone"), Info("Close Phone")}));
    EXPECT_EQ(driver.Opens(), 1);
    EXPECT_EQ(driver.Closes(), 1);
}

TEST_F(P2KChannelTest, FailedOpenLeavesTheChannelClosed) {
    driver.SetOpenError(EACCES);
    EXPECT_FALSE(item.Open());
    // After a failed open the item stays closed and gives one error report.
    EXPECT_FALSE(item.IsOpen());
    EXPECT_EQ(reports, std::vector<Report>{Error("Open Phone Failed")});
}

TEST_F(P2KChannelTest, CloseOfAClosedItemFailsWithoutTouchingTheDriver) {
    EXPECT_FALSE(item.Close());
    EXPECT_EQ(reports, std::vector<Report>{Error("Close Phone Failed")});
    // Closing an item that is not open reports an error without calling the driver.
    EXPECT_EQ(driver.Closes(), 0);
}

TEST_F(P2KChannelTest, FailedCloseKeepsTheChannel) {
    OpenQuietly();
    driver.SetCloseError(EIO);
    EXPECT_FALSE(item.Close());
    // A failed close keeps the item open, so a later Close can still succeed.
    EXPECT_TRUE(item.IsOpen());
    EXPECT_EQ(reports, std::vector<Report>{Error("Close Phone Failed")});
    driver.SetCloseError(0);
    EXPECT_TRUE(item.Close());
}

TEST_F(P2KChannelTest, DestroyingAnOpenItemClosesIt) {
    std::vector<Report> seen;
    {
        MotoP2KModemItem other(Devise(), driver, clock);
        // The item gets its own handler because the fixture's handler does not watch this second
        // item.
        other.SetOnDebugEvent(
            [&](MotoP2KModemItem*, const std::string& text, DebugType type, bool subError) {
                seen.push_back({text, type, subError});
            });
        ASSERT_TRUE(other.Open());
    }
    EXPECT_EQ(seen, (std::vector<Report>{Info("Open Phone"), Info("Close Phone")}));
    // Leaving the scope closed the channel and reported it, so no driver channel stays open.
    EXPECT_EQ(driver.OpenChannels(), 0);
}

TEST_F(P2KChannelTest, DoDebugWithoutAHandlerDoesNothing) {
    item.SetOnDebugEvent(nullptr);
    // With no handler set, DoDebug drops the message and the item still opens.
    item.DoDebug("x", DebugType::dtError, true);
    EXPECT_TRUE(item.Open());
}

using SendCommandTest = P2KItemTest;

// The first command of an item, seem 0117_0001, and everything it puts on the wire.
TEST_F(SendCommandTest, FirstSeemReadOnTheWire) {
    phone.SetSeem(0x0117, 0x0001, {0xAA, 0xBB, 0xCC});
    OpenQuietly();
    Bytes seem(255);
    std::uint16_t size = 0;
    ASSERT_TRUE(item.ReadSeem(0x0117, 0x0001, 0, 0, seem, size));

    const auto& trace = driver.Trace();
    // Four events: the send, one status poll, the sleep, and the read.
    ASSERT_EQ(trace.size(), 4u);
    EXPECT_EQ(trace[0].kind, WireEvent::Kind::Exchange);
    // Bytes 6-7 hold the data-stage length 0x0010 little-endian: 8 header bytes plus the 8-byte
    // payload. Bytes 8-9 hold sequence 1, bytes 10-11 command 0x0020 and bytes 12-13 payload
    // length 8, both big-endian. The last two bytes are zero, as in every request.
    EXPECT_EQ(trace[0].input, (Bytes{0x41, 0x02, 0x00, 0x00, 0x08, 0x00, 0x10, 0x00, 0x00,
                                     0x01, 0x00, 0x20, 0x00, 0x08, 0x00, 0x00, 0x01, 0x17,
                                     0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
    // The send expects 5 bytes back and waits up to 5000 ms.
    EXPECT_EQ(trace[0].outputSize, 5u);
    EXPECT_EQ(trace[0].duration, 5000ms);
    EXPECT_EQ(trace[1].input, kStatusRequest);
    // The status poll and the read both offer the whole reply buffer as room.
    EXPECT_EQ(trace[1].outputSize, kP2KReplyBufferSize);
    EXPECT_EQ(trace[2].kind, WireEvent::Kind::Sleep);
    EXPECT_EQ(trace[2].duration, 1ms);
    // Reply of 4 bytes in an 8-byte packet header: s = 0x000C, so the read asks for
    // 2 * 1 + 0x0C + 4 = 0x12 bytes.
    EXPECT_EQ(trace[3].input, (Bytes{0xC1, 0x01, 0x01, 0x00, 0x08, 0x00, 0x12, 0x00, 0x00}));
    EXPECT_EQ(trace[3].outputSize, kP2KReplyBufferSize);
    EXPECT_EQ(size, 3);
    EXPECT_EQ(Bytes(seem.begin(), seem.begin() + 3), (Bytes{0xAA, 0xBB, 0xCC}));
}

// A phone whose Test Command interface is not 8: the item claims the listed interface and
// names it in the index of every setup packet; nothing else changes.
TEST(TestCommandInterfaceTest, RequestsNameTheListedInterface) {
    // The phone and the devise both use interface 5, so the item must claim that interface and not
    // the default 8.
    sim::SimulatedP2KPhone phone(5);
    sim::SimulatedP2KDriver driver(phone);
    sim::ManualClock clock;
    USBDevise devise;
    devise.DevicePath = sim::SimulatedP2KDriver::kDevicePath;
    devise.InterfaceNumber = 5;
    MotoP2KModemItem item(devise, driver, clock);
    ASSERT_TRUE(item.Open());
    EXPECT_EQ(driver.ClaimedInterface(), 5);
    EXPECT_TRUE(SendEmpty(item));

    const auto exchanges = driver.Exchanges();
    // Send, one poll, read: each of the three puts 5 in bytes 4-5.
    ASSERT_EQ(exchanges.size(), 3u);
    for (const WireEvent& exchange : exchanges) {
        EXPECT_EQ(Bytes(exchange.input.begin() + 4, exchange.input.begin() + 6), (Bytes{5, 0}));
    }
    EXPECT_EQ(exchanges[1].input, (Bytes{0xC1, 0x00, 0x00, 0x00, 0x05, 0x00, 0x08, 0x00, 0x00}));
}

struct PayloadSizeCase {
    std::size_t n;
    Bytes dataStageLength; // bytes 6-7, little-endian
    Bytes payloadLength;   // bytes 12-13, big-endian
};

class PayloadSizeTest : public P2KItemTest,
                        public ::testing::WithParamInterface<PayloadSizeCase> {};

// Request layout: an 8-byte setup packet, an 8-byte header, the payload, and two zero bytes, so n
// + 18 bytes in all. The data-stage length is n + 8: for n = 263 that is 271 = 0x010F, sent as 0F
// 01, while the payload length 0x0107 is sent as 01 07.
TEST_P(PayloadSizeTest, HeaderCarriesTheLengths) {
    OpenQuietly();
    const Bytes payload(GetParam().n, 0x5A);
    Bytes reply(16);
    std::uint16_t length = 0;
    item.SendCommand(0x4A, payload, reply, length);

    const Bytes sent = Exchanges().at(0).input;
    ASSERT_EQ(sent.size(), GetParam().n + 18);
    EXPECT_EQ(Bytes(sent.begin() + 6, sent.begin() + 8), GetParam().dataStageLength);
    EXPECT_EQ(Bytes(sent.begin() + 12, sent.begin() + 14), GetParam().payloadLength);
    EXPECT_EQ(Bytes(sent.begin() + 10, sent.begin() + 12), (Bytes{0x00, 0x4A}));
    EXPECT_EQ(Bytes(sent.begin() + 16, sent.end() - 2), payload);
    EXPECT_EQ(Bytes(sent.end() - 2, sent.end()), (Bytes{0, 0}));
}

INSTANTIATE_TEST_SUITE_P(Sizes, PayloadSizeTest,
                         ::testing::Values(PayloadSizeCase{0, {0x08, 0x00}, {0x00, 0x00}},
                                           PayloadSizeCase{1, {0x09, 0x00}, {0x00, 0x01}},
                                           PayloadSizeCase{263, {0x0F, 0x01}, {0x01, 0x07}},
                                           PayloadSizeCase{4096, {0x08, 0x10}, {0x10, 0x00}}));

TEST_F(SendCommandTest, PayloadBeyondTheRequestBufferIsNotSent) {
    OpenQuietly();
    const Bytes payload(kP2KMaxPayload + 1);
    Bytes reply(1);
    std::uint16_t length = 0;
    // One byte over kP2KMaxPayload is refused before any exchange.
    EXPECT_FALSE(item.SendCommand(0x4A, payload, reply, length));
    EXPECT_TRUE(Exchanges().empty());
}

TEST_F(SendCommandTest, SequenceNumbersCountEveryCommandIncludingFailedOnes) {
    OpenQuietly();
    // The counter starts at 0, and each command first raises it, so the first command carries 1.
    EXPECT_EQ(item.SequenceNumber(), 0u);
    EXPECT_TRUE(SendEmpty(item));
    SetFaults([](sim::PhoneFaults& f) { f.sendErrorCode = EPIPE; });
    EXPECT_FALSE(SendEmpty(item));
    SetFaults([](sim::PhoneFaults& f) { f.sendErrorCode = 0; });
    EXPECT_TRUE(SendEmpty(item));
    EXPECT_EQ(item.SequenceNumber(), 3u);

    const auto commands = phone.Commands();
    // The command whose send failed still used up number 2, so the phone received 1 and then 3.
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].sequence, 1);
    EXPECT_EQ(commands[1].sequence, 3);
    const auto exchanges = Exchanges();
    // The third exchange from the end is the send of the last command (send, poll, read). Its
    // bytes 8-9 carry 3.
    const Bytes& third = exchanges[exchanges.size() - 3].input;
    EXPECT_EQ(Bytes(third.begin() + 8, third.begin() + 10), (Bytes{0x00, 0x03}));
}

// The counter itself does not wrap, but the wire id keeps its low 12 bits: counter 0x1000 is sent
// as 0 and 0x1001 as 1.
TEST_F(SendCommandTest, PacketIdWrapsWithinTwelveBits) {
    OpenQuietly();
    for (int i = 0; i < 0x1001; ++i) {
        SendEmpty(item);
    }
    EXPECT_EQ(item.SequenceNumber(), 0x1001u);
    const auto commands = phone.Commands();
    ASSERT_EQ(commands.size(), 0x1001u);
    EXPECT_EQ(commands[0x0FFE].sequence, 0x0FFF);
    EXPECT_EQ(commands[0x0FFF].sequence, 0x0000);
    EXPECT_EQ(commands[0x1000].sequence, 0x0001);
}

TEST_F(SendCommandTest, SequenceNumberStaysWithTheItemAcrossCloseAndOpen) {
    OpenQuietly();
    SendEmpty(item);
    item.Close();
    item.Open();
    SendEmpty(item);
    // Close and Open do not reset the counter, so the second command carries 2.
    EXPECT_EQ(phone.Commands().back().sequence, 2);
}

class NotReadyTest : public P2KItemTest, public ::testing::WithParamInterface<std::uint8_t> {};

// Counts 0, 3, 4 and 255 never count as ready. The item polls exactly 200 times and gives up
// without a sleep or a read: 1 send + 200 polls = 201 events.
TEST_P(NotReadyTest, TwoHundredPollsEndTheCommandWithoutARead) {
    SetFaults([](sim::PhoneFaults& f) { f.pendingCount = GetParam(); });
    OpenQuietly();
    EXPECT_FALSE(SendEmpty(item));

    const auto& trace = driver.Trace();
    ASSERT_EQ(trace.size(), 201u);
    for (std::size_t i = 1; i < trace.size(); ++i) {
        EXPECT_EQ(trace[i].kind, WireEvent::Kind::Exchange);
        EXPECT_EQ(trace[i].input, kStatusRequest);
    }
}

INSTANTIATE_TEST_SUITE_P(PendingCounts, NotReadyTest, ::testing::Values(0, 3, 4, 255));

TEST_F(SendCommandTest, PendingCountTwoIsReady) {
    SetFaults([](sim::PhoneFaults& f) { f.pendingCount = 2; });
    OpenQuietly();
    EXPECT_TRUE(SendEmpty(item));
    // Two pending replies: the read asks for 2 * 2 + s + 4 bytes.
    const Bytes read = Exchanges().back().input;
    // Byte 2 of the read request holds the pending count from the status.
    EXPECT_EQ(read[2], 2);
}

TEST_F(SendCommandTest, PollsFollowEachOtherWithoutPauseUntilReady) {
    SetFaults([](sim::PhoneFaults& f) { f.pollsBeforeReady = 5; });
    OpenQuietly();
    EXPECT_TRUE(SendEmpty(item));

    const auto& trace = driver.Trace();
    // One send, five polls that are not ready plus the ready one, then the sleep and the read.
    // There is no pause between polls.
    ASSERT_EQ(trace.size(), 1u + 6u + 1u + 1u);
    for (std::size_t i = 1; i <= 6; ++i) {
        EXPECT_EQ(trace[i].input, kStatusRequest) << i;
    }
    EXPECT_EQ(trace[7].kind, WireEvent::Kind::Sleep);
    // Byte 1 is 0x01 in a read request and 0x00 in a status poll.
    EXPECT_EQ(trace[8].input[1], 0x01);
}

TEST_F(SendCommandTest, ReadRequestLengthComesFromTheStatus) {
    OpenQuietly();
    // Pending count 2, size 0x0120: 2 * 2 + 0x120 + 4 = 296 bytes.
    phone.SetRawStatusAnswer(Bytes{0x00, 0x02, 0x01, 0x20, 0, 0, 0, 0});
    SendEmpty(item);
    EXPECT_EQ(Exchanges().back().input,
              (Bytes{0xC1, 0x01, 0x02, 0x00, 0x08, 0x00, 0x28, 0x01, 0x00}));
}

TEST_F(SendCommandTest, ReadRequestNeverAsksForMoreThanTheReplyBufferHolds) {
    OpenQuietly();
    phone.SetRawStatusAnswer(Bytes{0x00, 0x01, 0xFF, 0xFF, 0, 0, 0, 0});
    SendEmpty(item);
    const Bytes read = Exchanges().back().input;
    // A size of 0xFFFF would ask for more than the reply buffer holds, so the stated read length
    // is capped at kP2KReplyBufferSize.
    EXPECT_EQ((read[7] << 8) | read[6], static_cast<int>(kP2KReplyBufferSize));
}

TEST_F(SendCommandTest, ASendTimeOutStillPollsAndReads) {
    SetFaults([](sim::PhoneFaults& f) { f.sendTimesOut = true; });
    OpenQuietly();
    EXPECT_TRUE(SendEmpty(item));
    // A send that times out is not a failure: the item still polls once and reads.
    EXPECT_EQ(Exchanges().size(), 3u);
}

TEST_F(SendCommandTest, ASendThatFailsSendsNothingElse) {
    SetFaults([](sim::PhoneFaults& f) { f.sendErrorCode = EPIPE; });
    OpenQuietly();
    EXPECT_FALSE(SendEmpty(item));
    // A send that fails outright ends the command with no poll or read.
    EXPECT_EQ(Exchanges().size(), 1u);
}

TEST_F(SendCommandTest, AllPollsShareOneDeadline) {
    // Each exchange advances the manual clock by 100 ms, and the phone never becomes ready.
    driver.SetLatency(clock, 100ms);
    SetFaults([](sim::PhoneFaults& f) { f.pollsBeforeReady = sim::PhoneFaults::kNeverReady; });
    OpenQuietly();
    EXPECT_FALSE(SendEmpty(item));

    const auto exchanges = Exchanges();
    // All polls draw on one 5000 ms budget: the first poll is given all 5000 ms and the last only
    // 100 ms, so 50 polls of 100 ms use it up.
    ASSERT_EQ(exchanges.size(), 1u + 50u);
    EXPECT_EQ(exchanges[1].duration, 5000ms);
    EXPECT_EQ(exchanges.back().duration, 100ms);
    // The clock stays within the send's 100 ms plus the poll phase, so no poll ran past the shared
    // deadline.
    EXPECT_LE(clock.Now(), 100ms + kP2KPollPhase);
}

TEST_F(SendCommandTest, AnAnswerLeftByACommandThatGaveUpIsNotTakenForTheNext) {
    phone.SetSeem(0x0117, 0x0001, {0xAA, 0xBB, 0xCC});
    phone.SetSeem(0x0118, 0x0001, {0x11, 0x22});
    OpenQuietly();
    std::array<std::uint8_t, 255> seem{};
    std::uint16_t size = 0;
    SetFaults([](sim::PhoneFaults& f) { f.pollsBeforeReady = sim::PhoneFaults::kNeverReady; });
    // This command gives up while the phone still holds the answer for seem 0117.
    ASSERT_FALSE(item.ReadSeem(0x0117, 0x0001, 0, 0, seem, size));

    SetFaults([](sim::PhoneFaults& f) { f.pollsBeforeReady = 0; });
    // The next command must return its own seem (2 bytes from 0118), not the 3 bytes left from the
    // command that gave up.
    ASSERT_TRUE(item.ReadSeem(0x0118, 0x0001, 0, 0, seem, size));
    ASSERT_EQ(size, 2);
    EXPECT_EQ(seem[0], 0x11);
    EXPECT_EQ(seem[1], 0x22);
}

TEST_F(SendCommandTest, AFailedReadFailsTheCommand) {
    SetFaults([](sim::PhoneFaults& f) { f.readErrorCode = EIO; });
    OpenQuietly();
    Bytes reply(16, 0xEE);
    std::uint16_t length = 7;
    EXPECT_FALSE(item.SendCommand(0x20, {}, reply, length));
    // A failed read sets length to 0 and leaves the reply buffer untouched.
    EXPECT_EQ(length, 0);
    EXPECT_EQ(reply, Bytes(16, 0xEE));
}

TEST_F(SendCommandTest, AReadTooShortToHoldTheLengthFailsTheCommand) {
    OpenQuietly();
    // 4 driver bytes and 11 of the phone's: one short of the length field.
    phone.SetRawReadAnswer(Bytes(11, 0x01));
    EXPECT_FALSE(SendEmpty(item));
}

TEST_F(SendCommandTest, AShortStatusIsNotReady) {
    OpenQuietly();
    phone.SetRawStatusAnswer(Bytes{0x00, 0x01, 0x00}); // count, half the size
    EXPECT_FALSE(SendEmpty(item));
    // A 3-byte status is too short to hold the size, so every poll counts as not ready: 1 send +
    // 200 polls.
    EXPECT_EQ(Exchanges().size(), 201u);
}

struct OverlongCase {
    std::size_t dataSize;       // bytes the phone really sends
    std::uint16_t declared;     // L it states
    std::size_t room;           // the caller's reply buffer
    std::size_t expectedCopied; // bytes that land in the caller's buffer
};

class OverlongReplyTest : public P2KItemTest, public ::testing::WithParamInterface<OverlongCase> {};

// The stated length is always passed back. What is copied is the smaller of the stated length and
// the caller's room, and the 8 guard bytes after the room stay 0xEE.
TEST_P(OverlongReplyTest, CopyStaysInsideEveryBuffer) {
    const OverlongCase c = GetParam();
    phone.SetNextReplyData(Bytes(c.dataSize, 0x77));
    SetFaults([&](sim::PhoneFaults& f) { f.declaredLength = c.declared; });
    OpenQuietly();
    Bytes reply(c.room + 8, 0xEE);
    std::uint16_t length = 0;
    ASSERT_TRUE(item.SendCommand(0x20, {}, std::span(reply).first(c.room), length));
    EXPECT_EQ(length, c.declared);
    const auto copied = static_cast<std::size_t>(std::count(reply.begin(), reply.end(), 0x77));
    EXPECT_EQ(copied, c.expectedCopied);
    EXPECT_EQ(Bytes(reply.end() - 8, reply.end()), Bytes(8, 0xEE));
}

// Tracing the cases: 300 stated with 256 of room copies 256. 40 sent with 10 stated copies 10. A
// full kP2KReplyDataRoom copies all of it. 0 stated copies nothing.
INSTANTIATE_TEST_SUITE_P(
    Replies, OverlongReplyTest,
    ::testing::Values(OverlongCase{300, 300, 256, 256}, // longer than the room
                      OverlongCase{40, 10, 256, 10},    // states less than it sent
                      OverlongCase{kP2KReplyDataRoom, kP2KReplyDataRoom, 8192, kP2KReplyDataRoom},
                      OverlongCase{1, 0, 1, 0}));

struct ShortCase {
    const char* name;
    std::size_t dataSize;   // bytes the phone really sends
    std::uint16_t declared; // L it states
};

class ShortReplyTest : public P2KItemTest, public ::testing::WithParamInterface<ShortCase> {};

// The caller's buffer still holds an earlier reply; none of it may pass for this one's data.
TEST_P(ShortReplyTest, FailsTheCommandAndHandsBackNothing) {
    const ShortCase c = GetParam();
    OpenQuietly();
    // The 0x55 fill stands in for an earlier reply, and the whole buffer must come back unchanged.
    Bytes reply(8192, 0x55);
    phone.SetNextReplyData(Bytes(c.dataSize, 0x77));
    SetFaults([&](sim::PhoneFaults& f) { f.declaredLength = c.declared; });
    std::uint16_t length = 9;
    EXPECT_FALSE(item.SendCommand(0x20, {}, reply, length));
    // Length is reset from 9 to 0, so the caller cannot mistake the stale bytes for data.
    EXPECT_EQ(length, 0);
    EXPECT_EQ(reply, Bytes(8192, 0x55));
}

INSTANTIATE_TEST_SUITE_P(
    Replies, ShortReplyTest,
    ::testing::Values(ShortCase{"StatesMoreThanItSent", 3, 200},
                      ShortCase{"StatesTheLargestLength", 1, 0xFFFF},
                      // Sent whole, but more than the reply buffer takes in after its header.
                      ShortCase{"BeyondTheReplyBuffer", 5000, 5000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SendCommandTest, AClosedItemFailsAtOnce) {
    EXPECT_FALSE(SendEmpty(item));
    EXPECT_TRUE(driver.Trace().empty());
    // A closed item fails before raising the counter, so no sequence number is used up.
    EXPECT_EQ(item.SequenceNumber(), 0u);
    EXPECT_TRUE(reports.empty());
}

TEST_F(SendCommandTest, APhoneThatDisappearsMidCommand) {
    // Gone after the send and a ready status: the read fails, and so does the command.
    SetFaults([](sim::PhoneFaults& f) { f.transfersBeforeGone = 2; });
    OpenQuietly();
    EXPECT_FALSE(SendEmpty(item));
    // Send, a ready poll, and the failed read: the phone disappears on the third transfer.
    EXPECT_EQ(Exchanges().size(), 3u);
    // Close still succeeds after the phone is gone, but it cannot be opened again.
    EXPECT_TRUE(item.Close());
    EXPECT_FALSE(item.Open());
}

} // namespace
} // namespace quillon
