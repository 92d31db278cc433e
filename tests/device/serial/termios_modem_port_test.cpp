/*
 * Checks the termios modem port against a pseudo-terminal, with the test on the master side as the
 * phone. Writes must pass bytes unchanged, stop with ETIMEDOUT at their time bound when nobody
 * reads, and drop unsent output at close. The baud rate is read from the line, timeouts are kept
 * by the port object, and a hung-up or closed port fails each request; non-terminals are refused
 * at open.
 */
#include "platform/serial/termios_modem_port.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace quillon {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

Bytes BytesOf(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// A pseudo-terminal standing in for the phone's modem port: the port opens the slave side,
// the test reads what arrives on the master side.
class TermiosModemPortTest : public ::testing::Test {
protected:
    // grantpt and unlockpt must succeed before the slave side can be opened; ptsname gives the
    // path the driver opens.
    void SetUp() override {
        master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(master, 0);
        ASSERT_EQ(grantpt(master), 0);
        ASSERT_EQ(unlockpt(master), 0);
        slavePath = ptsname(master);
        // The line starts at 9600 baud, the value BaudRateProbesTheLine expects first.
        SetLineSpeed(B9600);
    }
    void TearDown() override { CloseMaster(); }

    // The speed is set from the master side, and the port sees it on the slave, which
    // BaudRateProbesTheLine relies on.
    void SetLineSpeed(speed_t speed) {
        termios mode{};
        ASSERT_EQ(tcgetattr(master, &mode), 0);
        cfsetspeed(&mode, speed);
        ASSERT_EQ(tcsetattr(master, TCSANOW, &mode), 0);
    }

    // Resetting to -1 lets HungUpPortFailsEveryRequest close early without TearDown closing the
    // descriptor a second time.
    void CloseMaster() {
        if (master >= 0) {
            close(master);
            master = -1;
        }
    }

    std::unique_ptr<ModemPort> Open() {
        // Starting at -1 proves the driver wrote 0 rather than leaving the value untouched.
        int error = -1;
        auto port = driver.Open(slavePath, error);
        EXPECT_NE(port, nullptr);
        EXPECT_EQ(error, 0);
        return port;
    }

    // Everything the phone received, waiting a moment for stragglers.
    Bytes Received() {
        Bytes bytes;
        pollfd waiter{master, POLLIN, 0};
        // Stops once no byte arrives for 200 ms, or when a read returns end of file or an error.
        while (poll(&waiter, 1, 200) == 1 && (waiter.revents & POLLIN) != 0) {
            std::uint8_t chunk[256];
            const ssize_t n = read(master, chunk, sizeof chunk);
            if (n <= 0) {
                break;
            }
            bytes.insert(bytes.end(), chunk, chunk + n);
        }
        return bytes;
    }

    int master = -1;
    std::string slavePath;
    TermiosModemPortDriver driver;
};

TEST_F(TermiosModemPortTest, WritesExactlyTheGivenBytes) {
    auto port = Open();
    for (const Bytes& line :
         {BytesOf("AT+Mode=8\r\n"), BytesOf("A\nB\r\x7f\x03"), Bytes{0x00, 0xFF}}) {
        const PortWriteResult result = port->Write(line, 5000ms);
        EXPECT_EQ(result.bytesWritten, line.size());
        EXPECT_EQ(result.errorCode, 0);
        EXPECT_EQ(Received(), line);
    }
}

TEST_F(TermiosModemPortTest, WriteNobodyReadsStopsAtTheBound) {
    auto port = Open();
    // One MiB fills the pseudo-terminal's buffer, so the write must give up at 100 ms with only
    // part of it sent.
    const Bytes flood(1 << 20, 'A');
    const PortWriteResult result = port->Write(flood, 100ms);
    EXPECT_LT(result.bytesWritten, flood.size());
    EXPECT_EQ(result.errorCode, ETIMEDOUT);
}

// Output that could not go out before the bound is dropped at close: the phone's port would
// otherwise hold the close for as long as the driver waits to drain it. A line that was
// written whole still reaches the phone.
TEST_F(TermiosModemPortTest, CloseDropsOnlyOutputLeftByATimedOutWrite) {
    {
        auto port = Open();
        const Bytes line = BytesOf("AT+Mode=8\r\n");
        ASSERT_EQ(port->Write(line, 5000ms).bytesWritten, line.size());
        EXPECT_EQ(port->Close(), 0);
        EXPECT_EQ(Received(), line);
    }
    auto port = Open();
    const PortWriteResult result = port->Write(Bytes(1 << 20, 'A'), 100ms);
    ASSERT_EQ(result.errorCode, ETIMEDOUT);
    EXPECT_EQ(port->Close(), 0);
    // Fewer bytes arrive than the write reported, because the rest was discarded at close.
    EXPECT_LT(Received().size(), result.bytesWritten);
}

TEST_F(TermiosModemPortTest, BaudRateProbesTheLine) {
    auto port = Open();
    EXPECT_EQ(port->GetBaudRate(), 9600u);
    SetLineSpeed(B0);
    EXPECT_EQ(port->GetBaudRate(), 0u);
}

TEST_F(TermiosModemPortTest, TimeoutsAreKeptByTheOpenPort) {
    auto port = Open();
    // A fresh port reports value-initialized timeouts; set values come back as given.
    EXPECT_EQ(port->GetTimeouts(), CommTimeouts{});
    const CommTimeouts set{0, 0, 1000, 0, 1000};
    EXPECT_TRUE(port->SetTimeouts(set));
    EXPECT_EQ(port->GetTimeouts(), set);
}

TEST_F(TermiosModemPortTest, HungUpPortFailsEveryRequest) {
    auto port = Open();
    // Closing the master hangs up the slave the port holds.
    CloseMaster();
    EXPECT_EQ(port->GetBaudRate(), std::nullopt);
    EXPECT_EQ(port->GetTimeouts(), std::nullopt);
    EXPECT_FALSE(port->SetTimeouts(CommTimeouts{}));
    const PortWriteResult result = port->Write(BytesOf("AT\r\n"), 5000ms);
    EXPECT_EQ(result.bytesWritten, 0u);
    EXPECT_NE(result.errorCode, 0);
}

TEST_F(TermiosModemPortTest, ClosedPortIsNotUsedAgain) {
    auto port = Open();
    EXPECT_EQ(port->Close(), 0);
    // A second close reports EBADF, and a write after close gets the same error and sends nothing.
    EXPECT_EQ(port->Close(), EBADF);
    EXPECT_EQ(port->GetBaudRate(), std::nullopt);
    EXPECT_EQ(port->Write(BytesOf("AT\r\n"), 5000ms).errorCode, EBADF);
    EXPECT_TRUE(Received().empty());
}

TEST_F(TermiosModemPortTest, OpenRefusesWhatIsNoTerminal) {
    struct Case {
        const char* path;
        int error;
    };
    // /dev/null opens but is not a terminal (ENOTTY); a missing path fails at open (ENOENT).
    for (const Case& c : {Case{"/dev/null", ENOTTY}, Case{"/nonexistent/ttyACM0", ENOENT}}) {
        SCOPED_TRACE(c.path);
        int error = 0;
        EXPECT_EQ(driver.Open(c.path, error), nullptr);
        EXPECT_EQ(error, c.error);
    }
}

} // namespace
} // namespace quillon
