/*
 * Tests the seem and file services of MotoP2KModemItem against the simulated phone that
 * P2KItemTest provides. Each test seeds the phone with seems, files or a raw next reply and opens
 * the item quietly. It then calls one service and checks the payload and command code the phone
 * received, the data handed back, and the reports raised through the item's debug handler.
 * Parameterised suites cover seem reply lengths, file open attributes, and the one report each
 * service gives when its command fails. The limits checked here are 255 bytes of seem data, file
 * names of up to 256 characters, reads of up to 4096 bytes and writes of up to 1024 bytes.
 */
#include "p2k_fixture.h"

#include <cerrno>
#include <functional>

namespace quillon {
namespace {

// Copies the half-open range [from, to). The caller must keep to no larger than the vector's size.
Bytes Slice(const Bytes& bytes, std::size_t from, std::size_t to) {
    return {bytes.begin() + static_cast<std::ptrdiff_t>(from),
            bytes.begin() + static_cast<std::ptrdiff_t>(to)};
}

using SeemServiceTest = P2KItemTest;

TEST_F(SeemServiceTest, ReadSeemSendsItsPayloadAndReturnsTheSeem) {
    phone.SetSeem(0x1234, 0x0056, {1, 2, 3, 4});
    OpenQuietly();
    Bytes buffer(255);
    std::uint16_t size = 0;
    ASSERT_TRUE(item.ReadSeem(0x1234, 0x0056, 0xA1B2, 0xC3D4, buffer, size));
    // The payload is seem, record and the two further arguments, each a big-endian 16-bit value in
    // call order: 0x1234, 0x0056, 0xA1B2, 0xC3D4 give 12 34 00 56 A1 B2 C3 D4.
    EXPECT_EQ(SentPayload(), (Bytes{0x12, 0x34, 0x00, 0x56, 0xA1, 0xB2, 0xC3, 0xD4}));
    EXPECT_EQ(phone.Commands()[0].code, 0x20);
    // Size is the length of the seem data, not the size of the buffer.
    EXPECT_EQ(size, 4);
    EXPECT_EQ(Slice(buffer, 0, 4), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(reports, std::vector<Report>{Info("Read Seem Phone")});
}

struct SeemReplyCase {
    const char* name;
    // The raw reply data. Its first byte is the status, as SeemReply builds it.
    Bytes reply;
    bool ok;
    std::uint16_t size;

    friend void PrintTo(const SeemReplyCase& c, std::ostream* out) { *out << c.name; }
};

class SeemReplyTest : public P2KItemTest, public ::testing::WithParamInterface<SeemReplyCase> {};

TEST_P(SeemReplyTest, StatusAndLengthDecide) {
    phone.SetNextReplyData(GetParam().reply);
    OpenQuietly();
    Bytes buffer(255);
    // Size starts at 99, so a failure that left it unchanged would show. Every failing case
    // expects 0.
    std::uint16_t size = 99;
    EXPECT_EQ(item.ReadSeem(0x0117, 1, 0, 0, buffer, size), GetParam().ok);
    EXPECT_EQ(size, GetParam().size);
    EXPECT_EQ(reports, std::vector<Report>{
                           GetParam().ok ? Info("Read Seem Phone")
                                         : Error("Read Seem Phone Failed - Error Read Command: "
                                                 "no seem or access denided")});
}

// A reply of the given total length: the status byte, followed by 0x33 filler. A length of 0 gives
// an empty reply with no status at all.
Bytes SeemReply(std::uint8_t status, std::size_t length) {
    Bytes reply(length, 0x33);
    if (!reply.empty()) {
        reply[0] = status;
    }
    return reply;
}

// Tracing the cases: 1 byte is the status only, giving size 0. 256 bytes is the status plus 255
// data bytes, which is accepted. 257 bytes carries 256 data bytes and fails, as does an empty
// reply and a nonzero status of any length.
INSTANTIATE_TEST_SUITE_P(Replies, SeemReplyTest,
                         ::testing::Values(SeemReplyCase{"StatusOnly", SeemReply(0, 1), true, 0},
                                           SeemReplyCase{"Longest", SeemReply(0, 256), true, 255},
                                           SeemReplyCase{"OneTooLong", SeemReply(0, 257), false, 0},
                                           SeemReplyCase{"FarTooLong", SeemReply(0, 4000), false,
                                                         0},
                                           SeemReplyCase{"Empty", SeemReply(0, 0), false, 0},
                                           SeemReplyCase{"Denied", SeemReply(1, 10), false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SeemServiceTest, ReadSeemCopiesNoMoreThanTheBufferHolds) {
    phone.SetSeem(0x0001, 0x0001, Bytes(200, 0x44));
    OpenQuietly();
    Bytes buffer(20, 0);
    std::uint16_t size = 0;
    // The seem has 200 bytes but the span has room for 10. Size reports the 10 bytes copied.
    ASSERT_TRUE(item.ReadSeem(1, 1, 0, 0, std::span(buffer).first(10), size));
    EXPECT_EQ(size, 10);
    // Bytes past the span stay zero, which shows the copy stopped at the span's end.
    EXPECT_EQ(Slice(buffer, 10, 20), Bytes(10, 0));
}

TEST_F(SeemServiceTest, WriteSeemOf255BytesIsTheLongestSent) {
    phone.SetSeem(0x0032, 0x0002, {0});
    const Bytes data(255, 0x9C);
    OpenQuietly();
    ASSERT_TRUE(item.WriteSeem(0x0032, 0x0002, 0x0007, 255, data));

    const Bytes payload = SentPayload();
    // An 8-byte header of four big-endian 16-bit values (seem, record, third argument, size), then
    // the 255 data bytes: 8 + 255 = 263.
    ASSERT_EQ(payload.size(), 263u);
    EXPECT_EQ(phone.Commands()[0].code, 0x2F);
    EXPECT_EQ(Slice(payload, 0, 8), (Bytes{0x00, 0x32, 0x00, 0x02, 0x00, 0x07, 0x00, 0xFF}));
    EXPECT_EQ(Slice(payload, 8, 263), data);
    const Bytes sent = Exchanges().at(0).input;
    // Bytes 12-13 of the request on the wire hold the payload length, big-endian: 263 is 0x0107.
    EXPECT_EQ(Slice(sent, 12, 14), (Bytes{0x01, 0x07}));
    EXPECT_EQ(phone.Seem(0x0032, 0x0002), data);
    EXPECT_EQ(reports, std::vector<Report>{Info("Write Seem Phone")});
}

TEST_F(SeemServiceTest, WriteSeemRefusesBeforeSending) {
    const Bytes data(256, 1);
    struct Case {
        std::uint16_t size;
        std::size_t available;
    };
    OpenQuietly();
    // Each of these is refused: size 0, size 256 (one over the limit), and size 10 when the span
    // holds only 9 bytes.
    for (const Case c : {Case{0, 0}, Case{256, 256}, Case{10, 9}}) {
        EXPECT_FALSE(item.WriteSeem(1, 1, 0, c.size, std::span(data).first(c.available))) << c.size;
    }
    item.Close();
    reports.clear();
    EXPECT_FALSE(item.WriteSeem(1, 1, 0, 1, data));
    // No exchange at all shows that none of the four refused calls reached the wire. The
    // closed-item call adds no report either.
    EXPECT_TRUE(Exchanges().empty());
    EXPECT_TRUE(reports.empty());
}

TEST_F(SeemServiceTest, WriteSeemNeedsAnEmptyStatus) {
    // A reply with no data, a nonzero status alone, or a nonzero status followed by another byte
    // all fail with the same single error.
    for (const Bytes& reply : {Bytes{}, Bytes{0x01}, Bytes{0x05, 0x00}}) {
        phone.SetNextReplyData(reply);
        OpenQuietly();
        EXPECT_FALSE(item.WriteSeem(0x0117, 1, 0, 1, Bytes{1}));
        EXPECT_EQ(reports, std::vector<Report>{Error("Write Seem Phone Failed - Error Read "
                                                     "Command: no seem or access denided")});
    }
}

TEST_F(SeemServiceTest, ClosedItemReadsNothing) {
    Bytes buffer(255);
    std::uint16_t size = 5;
    // On a closed item the seem read and the model query fail with no report and no driver
    // traffic. The file services in FileServicesOnAClosedItemTouchNothing do report.
    EXPECT_FALSE(item.ReadSeem(0x0117, 1, 0, 0, buffer, size));
    EXPECT_EQ(item.GetPhoneModel(), "");
    EXPECT_TRUE(reports.empty());
    EXPECT_TRUE(driver.Trace().empty());
}

struct ModelCase {
    const char* name;
    Bytes seem;
    std::string model;

    friend void PrintTo(const ModelCase& c, std::ostream* out) { *out << c.name; }
};

class PhoneModelTest : public P2KItemTest, public ::testing::WithParamInterface<ModelCase> {};

TEST_P(PhoneModelTest, ModelTextFromSeem0117Record1) {
    phone.SetSeem(0x0117, 0x0001, GetParam().seem);
    OpenQuietly();
    EXPECT_EQ(item.GetPhoneModel(), GetParam().model);
    // The model comes from seem 0117, record 1, read with both further arguments zero.
    EXPECT_EQ(SentPayload(), (Bytes{0x01, 0x17, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00}));
    // A successful query raises two reports: the seem read's, then the model's.
    EXPECT_EQ(reports, (std::vector<Report>{Info("Read Seem Phone"), Info("GetPhone Model")}));
}

// Tracing the cases: 0x00 and 0xFF bytes are left out of "ABC". 100 bytes are cut to the first 35.
// Windows-1251 bytes come back as UTF-8 text. An empty seem gives an empty model.
INSTANTIATE_TEST_SUITE_P(
    Seems, PhoneModelTest,
    ::testing::Values(ModelCase{"PaddingLeftOut", {0x41, 0x00, 0x42, 0xFF, 0x43}, "ABC"},
                      ModelCase{"CutAtTheModelRoom", Bytes(100, 'Z'), std::string(35, 'Z')},
                      ModelCase{"Windows1251", {0xCC, 0xEE, 0xF2}, "Мот"},
                      ModelCase{"Empty", {}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SeemServiceTest, ModelOfAPhoneWithoutTheSeem) {
    phone.SetNextReplyData({0x01});
    OpenQuietly();
    EXPECT_EQ(item.GetPhoneModel(), "");
    // When the seem read fails, both the read and the model query report an error, in that order.
    EXPECT_EQ(reports,
              (std::vector<Report>{
                  Error("Read Seem Phone Failed - Error Read Command: no seem or access denided"),
                  Error("Get Phone Model Failed - Error Read Seem Phone")}));
}

using FileServiceTest = P2KItemTest;

struct AttributeCase {
    std::uint8_t attributes;
    // Also the expected result: an empty openMode means the attributes are refused.
    Bytes openMode; // payload bytes 4-7; empty when refused
};

class FileOpenAttributeTest : public P2KItemTest,
                              public ::testing::WithParamInterface<AttributeCase> {};

TEST_P(FileOpenAttributeTest, OpenModeFromAttributes) {
    phone.SetFile("/a/x", {});
    OpenQuietly();
    const bool refused = GetParam().openMode.empty();
    EXPECT_EQ(item.FileOpen("/a/x", GetParam().attributes), !refused);
    if (refused) {
        // A refused attribute value is rejected before anything is sent.
        EXPECT_TRUE(Exchanges().empty());
        EXPECT_EQ(reports, std::vector<Report>{
                               Error("File Open Phone Failed - Attribute File isn`t normal")});
        return;
    }
    const Bytes payload = SentPayload();
    // The open payload is four zero bytes, four open-mode bytes, and then the name with no
    // terminator.
    EXPECT_EQ(Slice(payload, 0, 4), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(Slice(payload, 4, 8), GetParam().openMode);
    EXPECT_EQ(Slice(payload, 8, payload.size()), (Bytes{'/', 'a', '/', 'x'}));
    EXPECT_EQ(phone.Commands()[0].code, 0x4A);
    EXPECT_EQ(reports, std::vector<Report>{Info("File Open Phone")});
}

// Tracing the cases: 0x80 alone becomes mode 0xFF. 0x80 together with low bits keeps only those
// bits, so 0x87 gives 7. Low bits alone pass through unchanged. Any of 0x08, 0x10, 0x20 or 0x40 is
// refused, and that includes 0xC0.
INSTANTIATE_TEST_SUITE_P(
    Attributes, FileOpenAttributeTest,
    ::testing::Values(AttributeCase{0x80, {0, 0, 0, 0xFF}}, AttributeCase{0x81, {0, 0, 0, 0x01}},
                      AttributeCase{0x00, {0, 0, 0, 0x00}}, AttributeCase{0x07, {0, 0, 0, 0x07}},
                      AttributeCase{0x87, {0, 0, 0, 0x07}}, AttributeCase{0x08, {}},
                      AttributeCase{0x10, {}}, AttributeCase{0x20, {}}, AttributeCase{0x40, {}},
                      AttributeCase{0xC0, {}}));

TEST_F(FileServiceTest, FileNameOf256CharactersIsTheLongestSent) {
    const std::string longest(256, 'n');
    OpenQuietly();
    EXPECT_TRUE(item.FileOpen(longest, 0));
    // 8 bytes before the name plus 256 characters give 264. On the wire this appears as 0x0108 in
    // bytes 12-13.
    EXPECT_EQ(SentPayload().size(), 264u);
    EXPECT_EQ(Slice(Exchanges().at(0).input, 12, 14), (Bytes{0x01, 0x08}));

    reports.clear();
    EXPECT_FALSE(item.FileOpen(longest + 'n', 0));
    EXPECT_EQ(reports,
              std::vector<Report>{Error("File Open Phone Failed - File name isn`t normal")});
    // The 257-character name is refused before sending, so the phone still holds only the first
    // command.
    EXPECT_EQ(phone.Commands().size(), 1u);
}

TEST_F(FileServiceTest, FileReadSendsTheCountAndReturnsTheData) {
    phone.SetFile("/a/data", {10, 20, 30, 40, 50});
    OpenQuietly();
    ASSERT_TRUE(item.FileOpen("/a/data", 0x80));
    reports.clear();
    Bytes buffer(4000);
    EXPECT_EQ(item.FileRead(buffer, 4), 4);
    // A read payload is 0, 0, 0, 1 followed by the byte count as a big-endian 32-bit value.
    EXPECT_EQ(phone.Commands().back().payload, (Bytes{0, 0, 0, 1, 0, 0, 0, 4}));
    EXPECT_EQ(Slice(buffer, 0, 4), (Bytes{10, 20, 30, 40}));
    // Reads continue from where the last one ended. Of the 5-byte file, 1 byte is left, and the
    // next read returns 0 at the end of the file.
    EXPECT_EQ(item.FileRead(buffer, 4000), 1);
    EXPECT_EQ(item.FileRead(buffer, 4000), 0);
    // Each of the three reads reports success, including the one that returned 0.
    EXPECT_EQ(reports, std::vector<Report>(3, Info("File Read Phone")));
}

TEST_F(FileServiceTest, FileReadCountLimits) {
    // The reply buffer takes at most kP2KReplyDataRoom bytes of data: the file fits in it.
    phone.SetFile("/a/big", Bytes(kP2KReplyDataRoom, 1));
    OpenQuietly();
    ASSERT_TRUE(item.FileOpen("/a/big", 0x80));
    Bytes buffer(4096);
    EXPECT_EQ(item.FileRead(buffer, 4096), static_cast<std::int32_t>(kP2KReplyDataRoom));
    // A count of 4096 is sent as 0x00001000.
    EXPECT_EQ(phone.Commands().back().payload, (Bytes{0, 0, 0, 1, 0, 0, 0x10, 0x00}));

    const std::size_t sent = phone.Commands().size();
    for (const std::int32_t count : {4097, -1}) {
        reports.clear();
        // A count above 4096, or a negative count, returns 0 and is refused before any command is
        // sent.
        EXPECT_EQ(item.FileRead(buffer, count), 0);
        EXPECT_EQ(reports, std::vector<Report>{Error("File Read Phone Failed - BuffSize isn`t "
                                                     "normal (0 > Buffer Size > 4096)")});
    }
    EXPECT_EQ(phone.Commands().size(), sent);
}

TEST_F(FileServiceTest, FileReadTellsTheTrueLengthButCopiesOnlyTheRoom) {
    phone.SetNextReplyData(Bytes(4010, 0x66));
    OpenQuietly();
    Bytes buffer(4008, 0);
    // The return value is the reply's full length, 4010. Only the 4000 bytes the span holds are
    // copied, and the 8 bytes after it stay zero.
    EXPECT_EQ(item.FileRead(std::span(buffer).first(4000), 4000), 4010);
    EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 0x66), 4000);
}

// A second read whose reply stops short of its stated length: the bytes of the first read
// that are still in the buffer are not passed off as file content.
TEST_F(FileServiceTest, FileReadOfAShortReplyFailsAndReturnsNothing) {
    phone.SetFile("/a/f", Bytes(100, 0x11));
    OpenQuietly();
    ASSERT_TRUE(item.FileOpen("/a/f", 0x80));
    Bytes buffer(100);
    ASSERT_EQ(item.FileRead(buffer, 100), 100);
    reports.clear();
    phone.SetNextReplyData(Bytes(10, 0x22));
    // The reply states 100 bytes but carries 10, so the read must fail. The 0x11 bytes left in the
    // buffer from the first read must not be counted.
    SetFaults([](sim::PhoneFaults& f) { f.declaredLength = 100; });
    EXPECT_EQ(item.FileRead(buffer, 100), 0);
    EXPECT_EQ(reports, std::vector<Report>{Error("File Read Phone Failed - Error Read Command")});
}

TEST_F(FileServiceTest, FileWriteSendsCountAndData) {
    OpenQuietly();
    ASSERT_TRUE(item.FileOpen("/a/new", 0));
    // A write of zero bytes still sends a command: the write payload 0, 0, 0, 2 and a zero count.
    EXPECT_TRUE(item.FileWrite(0, {}));
    EXPECT_EQ(phone.Commands().back().payload, (Bytes{0, 0, 0, 2, 0, 0, 0, 0}));
    const Bytes data(1024, 0xAB);
    EXPECT_TRUE(item.FileWrite(1024, data));
    // The count 1024 is 0x00000400 big-endian, followed by the data: 8 + 1024 = 1032 payload
    // bytes.
    EXPECT_EQ(Slice(phone.Commands().back().payload, 0, 8), (Bytes{0, 0, 0, 2, 0, 0, 0x04, 0}));
    EXPECT_EQ(phone.Commands().back().payload.size(), 1032u);
    EXPECT_TRUE(item.FileClose());
    // After the close, the phone's file holds exactly the data of the 1024-byte write. The empty
    // write added nothing.
    EXPECT_EQ(phone.File("/a/new"), data);
}

TEST_F(FileServiceTest, FileWriteCountLimits) {
    const Bytes data(2000);
    OpenQuietly();
    struct Case {
        std::int32_t count;
        std::size_t available;
    };
    // Refused: a count over 1024, a negative count, and a count larger than the span. Each gives
    // the same error report.
    for (const Case c : {Case{1025, 2000}, Case{-1, 2000}, Case{10, 9}}) {
        reports.clear();
        EXPECT_FALSE(item.FileWrite(c.count, std::span(data).first(c.available)));
        EXPECT_EQ(reports, std::vector<Report>{Error("File Write Phone Failed - BuffSize isn`t "
                                                     "normal (0 > Buffer Size > 1024)")});
    }
    // None of the refused writes sent a command, even though no file was opened first.
    EXPECT_TRUE(phone.Commands().empty());
}

TEST_F(FileServiceTest, FileCloseSucceedsOnlyOnAnEmptyReply) {
    phone.SetFile("/a/x", {});
    OpenQuietly();
    item.FileOpen("/a/x", 0x80);
    reports.clear();
    EXPECT_TRUE(item.FileClose());
    // The close payload is just 0, 0, 0, 4.
    EXPECT_EQ(phone.Commands().back().payload, (Bytes{0, 0, 0, 4}));
    phone.SetNextReplyData({0x00});
    // Any reply data, even a single zero byte, makes the close fail.
    EXPECT_FALSE(item.FileClose());
    // The failed close still raises the same info report as the successful one.
    EXPECT_EQ(reports, std::vector<Report>(2, Info("File Close Phone")));
}

// Each service's one report when its command fails, and nothing past the request is sent.
struct FailedCommandCase {
    const char* name;
    // Returns whether the service reported success. For GetPhoneModel that means a non-empty
    // model, and for FileRead a nonzero count.
    std::function<bool(MotoP2KModemItem&)> call;
    const char* report;

    friend void PrintTo(const FailedCommandCase& c, std::ostream* out) { *out << c.name; }
};

class FailedCommandTest : public P2KItemTest,
                          public ::testing::WithParamInterface<FailedCommandCase> {};

TEST_P(FailedCommandTest, ReportsTheFailedCommand) {
    // Every send fails with EPIPE, so each command ends after its first exchange.
    SetFaults([](sim::PhoneFaults& f) { f.sendErrorCode = EPIPE; });
    OpenQuietly();
    EXPECT_FALSE(GetParam().call(item));
    // Only the last report is compared, because GetPhoneModel's own error follows the failed seem
    // read's error.
    EXPECT_EQ(reports.back(), Error(GetParam().report));
    // One exchange shows that the failed send was neither followed by polls nor by a read.
    EXPECT_EQ(Exchanges().size(), 1u);
}

bool ReadSeemOf(MotoP2KModemItem& item) {
    Bytes buffer(255);
    std::uint16_t size = 0;
    return item.ReadSeem(0x0117, 1, 0, 0, buffer, size);
}

bool FileReadOf(MotoP2KModemItem& item) {
    Bytes buffer(4000);
    return item.FileRead(buffer, 4000) != 0;
}

INSTANTIATE_TEST_SUITE_P(
    Services, FailedCommandTest,
    ::testing::Values(
        FailedCommandCase{"ReadSeem", ReadSeemOf, "Read Seem Phone Failed - Error Read Command"},
        FailedCommandCase{
            "WriteSeem",
            [](MotoP2KModemItem& item) { return item.WriteSeem(1, 1, 0, 1, Bytes{1}); },
            "Write Seem Phone Failed - Error Read Command"},
        FailedCommandCase{"GetPhoneModel",
                          [](MotoP2KModemItem& item) { return !item.GetPhoneModel().empty(); },
                          "Get Phone Model Failed - Error Read Seem Phone"},
        FailedCommandCase{"FileOpen",
                          [](MotoP2KModemItem& item) { return item.FileOpen("/a/x", 0x80); },
                          "File Open Phone Failed - Error Read Command"},
        FailedCommandCase{"FileRead", FileReadOf, "File Read Phone Failed - Error Read Command"},
        FailedCommandCase{"FileWrite",
                          [](MotoP2KModemItem& item) { return item.FileWrite(1, Bytes{1}); },
                          "File Write Phone Failed - Error Read Command"},
        FailedCommandCase{"FileClose", [](MotoP2KModemItem& item) { return item.FileClose(); },
                          "File Close Phone Failed - Error Read Command"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileServiceTest, FileServicesOnAClosedItemTouchNothing) {
    EXPECT_FALSE(item.FileOpen("/a/x", 0x80));
    EXPECT_FALSE(item.FileClose());
    EXPECT_TRUE(driver.Trace().empty());
    // Unlike ReadSeem on a closed item, these two raise the command error report, although nothing
    // reaches the driver.
    EXPECT_EQ(reports,
              (std::vector<Report>{Error("File Open Phone Failed - Error Read Command"),
                                   Error("File Close Phone Failed - Error Read Command")}));
}

} // namespace
} // namespace quillon
