/*
 * Stands in for the vendor control-transfer driver, with the simulated phone behind it. Open
 * checks the path, the interface and the phone's state, then hands out a Channel. Each Channel
 * exchange is logged in the driver's trace and split into an 8-byte setup and a data stage. The
 * phone answers it, and the output gets a little-endian length header followed by any returned
 * data. The driver counts opens, closes and live channels, and ManualClock moves only on Sleep or
 * Advance and can log sleeps into the same trace.
 */
#include "phone/support/simulated_p2k_driver.h"

#include <algorithm>
#include <cerrno>

namespace quillon::sim {

// Sleeps both move the clock and, when a trace is attached, sit between the exchanges, so tests
// can see the order of waits and transfers.
void ManualClock::Sleep(std::chrono::milliseconds duration) {
    now_ += duration;
    if (trace_ != nullptr) {
        trace_->push_back({WireEvent::Kind::Sleep, {}, 0, duration});
    }
}

namespace {

// The vendor driver's own bytes in front of the data stage: its length, little-endian.
void PutDriverHeader(std::span<std::uint8_t> output, std::size_t dataStageBytes) {
    // Writes the low byte first, so 16 becomes 10 00 00 00; the caller has already checked that
    // the output holds at least kDriverHeaderSize bytes.
    for (std::size_t i = 0; i < kDriverHeaderSize; ++i) {
        output[i] = static_cast<std::uint8_t>(dataStageBytes >> (8 * i));
    }
}

} // namespace

class SimulatedP2KDriver::Channel final : public ControlChannel {
public:
    // Counting in the constructor and destructor, not in Close, means OpenChannels drops only when
    // the channel object is destroyed.
    explicit Channel(SimulatedP2KDriver& driver) : driver_(driver) { ++driver_.openChannels_; }
    ~Channel() override { --driver_.openChannels_; }

    ExchangeResult Exchange(std::span<const std::uint8_t> input, std::span<std::uint8_t> output,
                            std::chrono::milliseconds timeout) override {
        // The exchange is logged and the latency applied before any check, so even rejected
        // exchanges appear in the trace and cost time.
        driver_.trace_.push_back(
            {WireEvent::Kind::Exchange, {input.begin(), input.end()}, output.size(), timeout});
        if (driver_.clock_ != nullptr) {
            driver_.clock_->Advance(driver_.latency_);
        }
        if (input.size() < 8 || output.size() < kDriverHeaderSize) {
            return {ExchangeOutcome::Error, 0, EINVAL};
        }
        const auto setup = input.first(8);
        // Bit 7 of the request type picks the direction; a device-to-host input carries no data
        // stage at all.
        const bool deviceToHost = (setup[0] & 0x80) != 0;
        const std::size_t wLength = setup[6] | (setup[7] << 8);
        // A host-to-device stage is cut to wLength and to the bytes actually present, so extra
        // input bytes never reach the phone.
        const auto dataStage = deviceToHost ? input.subspan(8, 0)
                                            : input.subspan(8, std::min(wLength, input.size() - 8));
        const TransferAnswer answer = driver_.phone_.Transfer(setup, dataStage);
        if (answer.outcome != ExchangeOutcome::Ok) {
            return {answer.outcome, 0, answer.errorCode};
        }
        // For a sent stage the output holds only the header with the stage length, as the driver
        // test expects for a 16-byte command.
        if (!deviceToHost) {
            PutDriverHeader(output, dataStage.size());
            return {ExchangeOutcome::Ok, kDriverHeaderSize, 0};
        }
        // Returned data is the smallest of what the phone answered, what the setup asked for and
        // the room left after the header.
        const std::size_t returned =
            std::min({answer.data.size(), wLength, output.size() - kDriverHeaderSize});
        PutDriverHeader(output, returned);
        std::copy_n(answer.data.begin(), returned, output.begin() + kDriverHeaderSize);
        return {ExchangeOutcome::Ok, kDriverHeaderSize + returned, 0};
    }

    // Close only counts and reports the configured error; the channel still exists and stays
    // counted until destroyed.
    int Close() override {
        ++driver_.closes_;
        return driver_.closeError_;
    }

private:
    SimulatedP2KDriver& driver_;
};

SimulatedP2KDriver::SimulatedP2KDriver(SimulatedP2KPhone& phone, std::string devicePath)
    : phone_(phone), devicePath_(std::move(devicePath)) {}

std::unique_ptr<ControlChannel> SimulatedP2KDriver::Open(const std::string& devicePath,
                                                         std::uint8_t interfaceNumber, int& error) {
    // Every attempt is counted, failed ones too; a configured open error wins over the path and
    // interface checks, and a gone phone is reported only when those matched.
    ++opens_;
    error = openError_;
    if (error == 0 && (devicePath != devicePath_ || interfaceNumber != phone_.InterfaceNumber())) {
        error = ENOENT;
    }
    if (error == 0 && phone_.Gone()) {
        error = ENODEV;
    }
    if (error != 0) {
        return nullptr;
    }
    // Recorded only on success, so a failed Open leaves the previous value.
    claimedInterface_ = interfaceNumber;
    return std::make_unique<Channel>(*this);
}

void SimulatedP2KDriver::SetLatency(ManualClock& clock, std::chrono::milliseconds latency) {
    clock_ = &clock;
    latency_ = latency;
}

// Drops any sleep events a shared ManualClock added and keeps the exchanges in their original
// order.
std::vector<WireEvent> SimulatedP2KDriver::Exchanges() const {
    std::vector<WireEvent> exchanges;
    std::copy_if(trace_.begin(), trace_.end(), std::back_inserter(exchanges),
                 [](const WireEvent& event) { return event.kind == WireEvent::Kind::Exchange; });
    return exchanges;
}

} // namespace quillon::sim
