/*
 * Builds umockdev devices for simulated phones and emulates the ioctls sent to their nodes. Each
 * Plug method turns a phone's layout into a umockdev record, USB descriptors included, adds it to
 * the testbed, attaches an emulation to its device node where one is given, and remembers its
 * sysfs paths so Unplug can announce their removal. The usbdevfs emulation answers libusb's ioctls
 * from a control responder and an optional bulk responder, completing URBs at once into a FIFO for
 * reaping unless a reply keeps one pending until discarded. The SG_IO emulation records each SCSI
 * command and succeeds or fails as told. Both take a mutex around all state shared with the test
 * thread, which reads logs through TakeLog and Commands.
 */
#include "phone_testbed.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <deque>
#include <map>
#include <stdexcept>
#include <sys/ioctl.h>
#include <utility>

#include <linux/usbdevice_fs.h>
#include <scsi/sg.h>
#include <termios.h>
#include <umockdev.h>
#include <unistd.h>

namespace quillon::device_test {

namespace {

// Every simulated device sits below this host-controller path in the testbed's sysfs.
constexpr char kHostController[] = "/sys/devices/pci0000:00/0000:00:14.0";

// The buffer holds four digits plus the terminator; wider values are cut to their first four
// digits.
std::string Hex4(unsigned value) {
    char digits[5];
    std::snprintf(digits, sizeof digits, "%04x", value);
    return digits;
}

std::string Hex2(unsigned value) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02x", value);
    return digits;
}

std::string Hex(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    for (const std::uint8_t byte : bytes) {
        text += Hex2(byte);
    }
    return text;
}

// Bus and device numbers in zero-padded form, e.g. 2 gives "002", as in /dev/bus/usb node names.
std::string Decimal3(int value) {
    char digits[4];
    std::snprintf(digits, sizeof digits, "%03d", value);
    return digits;
}

// One interface of the simulated device: number, class triple, optional interface string and bound
// kernel driver, and the bulk endpoints to describe.
struct InterfaceLayout {
    int number;
    int interfaceClass;
    int subClass;
    int protocol;
    std::string text;
    std::string driver;
    std::vector<std::uint8_t> bulkEndpoints = {}; // endpoint addresses
};

constexpr std::uint8_t kStorageBulkIn = 0x81;
constexpr std::uint8_t kStorageBulkOut = 0x02;

std::uint8_t Low(unsigned value) {
    return static_cast<std::uint8_t>(value & 0xFF);
}
std::uint8_t High(unsigned value) {
    return static_cast<std::uint8_t>(value >> 8);
}

// The device descriptor and one configuration with the given interfaces, none with endpoints:
// the binary "descriptors" attribute libusb reads from sysfs.
std::vector<std::uint8_t> Descriptors(const UsbPhone& phone,
                                      const std::vector<InterfaceLayout>& interfaces) {
    // An 18-byte USB device descriptor: USB 2.0 (0x0200 little-endian), class given per interface,
    // 64-byte control packets, vendor and product little-endian, string indexes 1 and 2 for
    // manufacturer and product, one configuration.
    std::vector<std::uint8_t> bytes{18,
                                    1,
                                    0x00,
                                    0x02,
                                    0,
                                    0,
                                    0,
                                    64,
                                    Low(phone.vendor),
                                    High(phone.vendor),
                                    Low(phone.product),
                                    High(phone.product),
                                    0x00,
                                    0x00,
                                    1,
                                    2,
                                    0,
                                    1};
    // wTotalLength counts the 9-byte configuration header, 9 bytes per interface and 7 per
    // endpoint; the disk layout with two endpoints gives 9 + 9 + 14 = 32.
    unsigned total = 9;
    for (const InterfaceLayout& layout : interfaces) {
        total += 9 + 7 * static_cast<unsigned>(layout.bulkEndpoints.size());
    }
    // Configuration value 1, no string, attributes 0x80 (the bit USB requires set) and a maximum
    // power of 50, in 2 mA units.
    const std::vector<std::uint8_t> configuration{
        9, 2, Low(total), High(total), static_cast<std::uint8_t>(interfaces.size()),
        1, 0, 0x80,       50};
    bytes.insert(bytes.end(), configuration.begin(), configuration.end());
    for (const InterfaceLayout& layout : interfaces) {
        // Alternate setting 0, the endpoint count, the class triple and no string.
        const std::vector<std::uint8_t> interface {
            9, 4, static_cast<std::uint8_t>(layout.number), 0,
                static_cast<std::uint8_t>(layout.bulkEndpoints.size()),
                static_cast<std::uint8_t>(layout.interfaceClass),
                static_cast<std::uint8_t>(layout.subClass),
                static_cast<std::uint8_t>(layout.protocol), 0
        };
        bytes.insert(bytes.end(), interface.begin(), interface.end());
        for (const std::uint8_t address : layout.bulkEndpoints) {
            // A bulk endpoint (attributes 0x02) with 512-byte packets (0x0200 little-endian) and
            // no polling interval.
            bytes.insert(bytes.end(), {7, 5, address, 0x02, 0x00, 0x02, 0});
        }
    }
    return bytes;
}

std::string DeviceSyspath(const UsbPhone& phone) {
    return std::string(kHostController) + "/usb" + std::to_string(phone.bus) + "/" + phone.Name();
}

std::string InterfaceSyspath(const UsbPhone& phone, int number) {
    // Interfaces are named "<device>:1.<number>", configuration 1, as in Linux sysfs.
    return DeviceSyspath(phone) + "/" + phone.Name() + ":1." + std::to_string(number);
}

// umockdev's record format: P: sysfs path below /sys, N: node below /dev, E: property,
// A: attribute, H: binary attribute, L: link.
std::string DeviceRecord(const UsbPhone& phone, const std::vector<InterfaceLayout>& interfaces) {
    const std::string node = "bus/usb/" + Decimal3(phone.bus) + "/" + Decimal3(phone.address);
    // The P: line takes a path below /sys, so the leading "/sys" of the syspath is cut off.
    std::string record =
        "P: " + DeviceSyspath(phone).substr(4) + "\nN: " + node +
        "\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\nE: DEVNAME=/dev/" + node +
        "\nE: BUSNUM=" + Decimal3(phone.bus) + "\nE: DEVNUM=" + Decimal3(phone.address) +
        "\nA: idVendor=" + Hex4(phone.vendor) + "\nA: idProduct=" + Hex4(phone.product) +
        "\nA: manufacturer=" + phone.manufacturer + "\nA: product=" + phone.productName +
        "\nA: busnum=" + std::to_string(phone.bus) +
        "\nA: devnum=" + std::to_string(phone.address) +
        "\nA: bConfigurationValue=1\nA: bNumConfigurations=1\nA: speed=480" +
        "\nH: descriptors=" + Hex(Descriptors(phone, interfaces)) +
        "\nL: driver=../../../../../bus/usb/drivers/usb\n\n";
    // Each interface gets its own record, with its string and driver link only when they are set.
    for (const InterfaceLayout& layout : interfaces) {
        record += "P: " + InterfaceSyspath(phone, layout.number).substr(4) +
                  "\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_interface" +
                  "\nA: bInterfaceNumber=" + Hex2(static_cast<unsigned>(layout.number)) +
                  "\nA: bInterfaceClass=" + Hex2(static_cast<unsigned>(layout.interfaceClass)) +
                  "\nA: bInterfaceSubClass=" + Hex2(static_cast<unsigned>(layout.subClass)) +
                  "\nA: bInterfaceProtocol=" + Hex2(static_cast<unsigned>(layout.protocol)) + "\n";
        if (!layout.text.empty()) {
            record += "A: interface=" + layout.text + "\n";
        }
        if (!layout.driver.empty()) {
            record += "L: driver=../../../../../../bus/usb/drivers/" + layout.driver + "\n";
        }
        record += "\n";
    }
    return record;
}

// Reads the client's memory behind a pointer-sized ioctl argument.
UMockdevIoctlData* Resolve(UMockdevIoctlData* argument, std::size_t size) {
    return umockdev_ioctl_data_resolve(argument, 0, size, nullptr);
}

// A null resolve result passes through as null instead of being dereferenced.
template <typename T> T* As(UMockdevIoctlData* data) {
    return data != nullptr ? reinterpret_cast<T*>(data->data) : nullptr;
}

} // namespace

// The address is one more than the port, so port 1 is device 2.
UsbPhone PhoneAt(int port, std::uint16_t vendor) {
    UsbPhone phone;
    phone.port = port;
    phone.address = port + 1;
    phone.vendor = vendor;
    return phone;
}

std::string UsbPhone::NodePath() const {
    return "/dev/bus/usb/" + Decimal3(bus) + "/" + Decimal3(address);
}

// ----- usbdevfs -----

struct UsbdevfsEmulation::State {
    // Answers every control transfer; it is set once at construction.
    ControlResponder responder;
    // Optional; with none set each bulk transfer gets a default reply.
    BulkResponder bulkResponder;
    mutable std::mutex mutex;
    // Interface number to the name of the kernel driver bound to it; disconnects remove entries
    // and nothing here adds them back.
    std::map<unsigned, std::string> kernelDrivers;
    // Reaped in the order they were completed.
    std::deque<gulong> reapable; // client addresses of finished URBs
    std::vector<gulong> silent;  // client addresses of URBs that never finish on their own
    Log log;
    UMockdevIoctlBase* handler = nullptr;

    // The mutex keeps test-thread calls such as TakeLog and BindKernelDriver from overlapping a
    // request; returning TRUE marks every ioctl as handled here.
    static gboolean OnIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer self) {
        auto* state = static_cast<State*>(self);
        std::lock_guard lock(state->mutex);
        state->Handle(client);
        return TRUE;
    }

    // Each request is finished once at the end: result 0 on success, otherwise -1 with the error
    // as errno.
    void Handle(UMockdevIoctlClient* client) {
        const gulong request = umockdev_ioctl_client_get_request(client);
        UMockdevIoctlData* argument = umockdev_ioctl_client_get_arg(client);
        int error = 0;
        switch (request) {
        case USBDEVFS_GET_CAPABILITIES:
            // Reports no optional usbdevfs capabilities.
            if (auto* caps = As<std::uint32_t>(Resolve(argument, sizeof(std::uint32_t)))) {
                *caps = 0;
            }
            break;
        case USBDEVFS_GETDRIVER:
            error =
                GetDriver(As<usbdevfs_getdriver>(Resolve(argument, sizeof(usbdevfs_getdriver))));
            break;
        case USBDEVFS_DISCONNECT_CLAIM:
            DisconnectClaim(As<usbdevfs_disconnect_claim>(
                Resolve(argument, sizeof(usbdevfs_disconnect_claim))));
            break;
        case USBDEVFS_IOCTL:
            DriverIoctl(As<usbdevfs_ioctl>(Resolve(argument, sizeof(usbdevfs_ioctl))));
            break;
        case USBDEVFS_CLAIMINTERFACE:
            log.claimed.push_back(*As<unsigned>(Resolve(argument, sizeof(unsigned))));
            break;
        case USBDEVFS_RELEASEINTERFACE:
            log.released.push_back(*As<unsigned>(Resolve(argument, sizeof(unsigned))));
            break;
        case USBDEVFS_CLEAR_HALT:
            log.clearedHalts.push_back(*As<unsigned>(Resolve(argument, sizeof(unsigned))));
            break;
        case USBDEVFS_SUBMITURB:
            error = Submit(Resolve(argument, sizeof(usbdevfs_urb)));
            break;
        case USBDEVFS_DISCARDURB:
            error = Discard(Resolve(argument, sizeof(usbdevfs_urb)));
            break;
        case USBDEVFS_REAPURB:
        case USBDEVFS_REAPURBNDELAY:
            // The argument is where the reaped URB's client address is written back.
            error = Reap(Resolve(argument, sizeof(gpointer)));
            break;
        default:
            log.unhandled.push_back(request);
            // Unknown requests are logged so a test can see what the client asked for, and fail
            // with ENOTTY.
            error = ENOTTY;
        }
        umockdev_ioctl_client_complete(client, error == 0 ? 0 : -1, error);
    }

    // ENODATA tells the caller that no kernel driver holds the interface.
    int GetDriver(usbdevfs_getdriver* query) {
        const auto bound = kernelDrivers.find(query->interface);
        if (bound == kernelDrivers.end()) {
            return ENODATA;
        }
        std::snprintf(query->driver, sizeof query->driver, "%s", bound->second.c_str());
        return 0;
    }

    // A detach is logged only when a driver was bound; the claim is logged either way.
    void DisconnectClaim(const usbdevfs_disconnect_claim* claim) {
        if (kernelDrivers.erase(claim->interface) > 0) {
            log.detached.push_back(claim->interface);
        }
        log.claimed.push_back(claim->interface);
    }

    // Disconnect drops the binding and logs a detach only if one existed; connect is only logged.
    void DriverIoctl(const usbdevfs_ioctl* command) {
        const auto interfaceNumber = static_cast<unsigned>(command->ifno);
        if (command->ioctl_code == static_cast<int>(USBDEVFS_DISCONNECT) &&
            kernelDrivers.erase(interfaceNumber) > 0) {
            log.detached.push_back(interfaceNumber);
        } else if (command->ioctl_code == static_cast<int>(USBDEVFS_CONNECT)) {
            log.reattached.push_back(interfaceNumber);
        }
    }

    // Direction comes from bit 7 of the endpoint address. OUT data is copied into the log; IN data
    // is copied from the reply, capped by the buffer, e.g. a 512-byte read answered with 13 bytes
    // completes with 13.
    int SubmitBulk(UMockdevIoctlData* urbData) {
        auto* urb = As<usbdevfs_urb>(urbData);
        UMockdevIoctlData* bufferData =
            umockdev_ioctl_data_resolve(urbData, offsetof(usbdevfs_urb, buffer),
                                        static_cast<gsize>(urb->buffer_length), nullptr);
        std::uint8_t* buffer = bufferData->data;
        const bool toHost = (urb->endpoint & 0x80) != 0;
        BulkRequest bulk{urb->endpoint, {}, urb->buffer_length};
        if (!toHost) {
            bulk.data.assign(buffer, buffer + urb->buffer_length);
        }
        log.bulk.push_back(bulk);
        const BulkReply reply = bulkResponder ? bulkResponder(bulk) : BulkReply{};
        // A submit error fails the ioctl itself, and the URB is never queued for reaping.
        if (reply.submitError != 0) {
            return reply.submitError;
        }
        // OUT transfers report their whole buffer as sent.
        int actual = urb->buffer_length;
        if (toHost) {
            actual = std::min(actual, static_cast<int>(reply.data.size()));
            std::copy_n(reply.data.begin(), actual, buffer);
        }
        urb->actual_length = actual;
        urb->status = reply.urbStatus;
        // The URB finishes at once, and the client finds it by reaping.
        reapable.push_back(urbData->client_addr);
        return 0;
    }

    int Submit(UMockdevIoctlData* urbData) {
        auto* urb = As<usbdevfs_urb>(urbData);
        if (urb->type == USBDEVFS_URB_TYPE_BULK) {
            return SubmitBulk(urbData);
        }
        // A control URB needs at least the 8 setup bytes; other URB types are refused.
        if (urb->type != USBDEVFS_URB_TYPE_CONTROL || urb->buffer_length < 8) {
            return EINVAL;
        }
        UMockdevIoctlData* bufferData =
            umockdev_ioctl_data_resolve(urbData, offsetof(usbdevfs_urb, buffer),
                                        static_cast<gsize>(urb->buffer_length), nullptr);
        std::uint8_t* buffer = bufferData->data;
        // The setup packet: request type, request, then value, index and length, each
        // little-endian.
        ControlRequest control{buffer[0],
                               buffer[1],
                               static_cast<std::uint16_t>(buffer[2] | (buffer[3] << 8)),
                               static_cast<std::uint16_t>(buffer[4] | (buffer[5] << 8)),
                               static_cast<std::uint16_t>(buffer[6] | (buffer[7] << 8)),
                               {}};
        const bool toHost = (control.requestType & 0x80) != 0;
        // The data stage is the smaller of the buffer after the setup bytes and wLength, e.g. a
        // 20-byte buffer with wLength 16 gives 12.
        const int stage = std::min(urb->buffer_length - 8, static_cast<int>(control.length));
        if (!toHost) {
            control.data.assign(buffer + 8, buffer + 8 + stage);
        }
        log.requests.push_back(control);
        const ControlReply reply = responder(control);
        if (reply.submitError != 0) {
            return reply.submitError;
        }
        // A silent reply leaves the URB pending with nothing written to it, until it is discarded.
        if (reply.silent) {
            silent.push_back(urbData->client_addr);
            return 0;
        }
        int actual = stage;
        if (toHost) {
            actual = std::min(stage, static_cast<int>(reply.data.size()));
            std::copy_n(reply.data.begin(), actual, buffer + 8);
        }
        urb->actual_length = actual;
        urb->status = reply.urbStatus;
        reapable.push_back(urbData->client_addr);
        return 0;
    }

    // The kernel completes a discarded URB with -ENOENT; the host then reaps it.
    int Discard(UMockdevIoctlData* urbData) {
        // Only a pending silent URB can be discarded; any other address gets EINVAL.
        const auto it = std::find(silent.begin(), silent.end(), urbData->client_addr);
        if (it == silent.end()) {
            return EINVAL;
        }
        silent.erase(it);
        auto* urb = As<usbdevfs_urb>(urbData);
        urb->actual_length = 0;
        urb->status = -ENOENT;
        reapable.push_back(urbData->client_addr);
        return 0;
    }

    // Both reap variants return EAGAIN at once when nothing is finished.
    int Reap(UMockdevIoctlData* pointerData) {
        if (reapable.empty()) {
            return EAGAIN;
        }
        gulong address = reapable.front();
        reapable.pop_front();
        // The address is written back into the client's memory, not just into the local copy.
        umockdev_ioctl_data_update(pointerData, 0, reinterpret_cast<guint8*>(&address),
                                   sizeof address);
        return 0;
    }
};

// With no responder given, every control transfer completes with a default reply.
UsbdevfsEmulation::UsbdevfsEmulation()
    : UsbdevfsEmulation([](const ControlRequest&) { return ControlReply{}; }) {}

UsbdevfsEmulation::UsbdevfsEmulation(ControlResponder responder)
    : state_(std::make_unique<State>()) {
    state_->responder = std::move(responder);
    state_->handler = umockdev_ioctl_base_new();
    g_signal_connect(state_->handler, "handle-ioctl", G_CALLBACK(&State::OnIoctl), state_.get());
}

UsbdevfsEmulation::~UsbdevfsEmulation() {
    // Disconnecting before the release keeps the handler from running with freed state.
    g_signal_handlers_disconnect_by_data(state_->handler, state_.get());
    g_object_unref(state_->handler);
}

void UsbdevfsEmulation::BindKernelDriver(unsigned interfaceNumber, std::string driver) {
    std::lock_guard lock(state_->mutex);
    // A second binding for the same interface replaces the first.
    state_->kernelDrivers[interfaceNumber] = std::move(driver);
}

void UsbdevfsEmulation::SetBulkResponder(BulkResponder responder) {
    std::lock_guard lock(state_->mutex);
    state_->bulkResponder = std::move(responder);
}

UsbdevfsEmulation::Log UsbdevfsEmulation::TakeLog() const {
    std::lock_guard lock(state_->mutex);
    // Returns everything logged so far and starts an empty log.
    return std::exchange(state_->log, {});
}

// ----- SG_IO -----

struct ScsiEmulation::State {
    mutable std::mutex mutex;
    // Zero lets commands succeed; any other value is returned as their error.
    int refusal = 0;
    std::vector<ScsiCommand> commands;
    UMockdevIoctlBase* handler = nullptr;

    // Only SG_IO is served; any other request fails with ENOTTY.
    static gboolean OnIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer self) {
        auto* state = static_cast<State*>(self);
        std::lock_guard lock(state->mutex);
        const int error = umockdev_ioctl_client_get_request(client) == SG_IO
                              ? state->Execute(umockdev_ioctl_client_get_arg(client))
                              : ENOTTY;
        umockdev_ioctl_client_complete(client, error == 0 ? 0 : -1, error);
        return TRUE;
    }

    // The header is resolved first, then the command bytes behind its cmdp pointer. Commands are
    // recorded even when refused, and a success zeroes the status fields and resid, reporting the
    // whole transfer done.
    int Execute(UMockdevIoctlData* argument) {
        UMockdevIoctlData* headerData = Resolve(argument, sizeof(sg_io_hdr_t));
        auto* header = As<sg_io_hdr_t>(headerData);
        UMockdevIoctlData* cdbData = umockdev_ioctl_data_resolve(
            headerData, offsetof(sg_io_hdr_t, cmdp), header->cmd_len, nullptr);
        commands.push_back(
            {std::vector<std::uint8_t>(cdbData->data, cdbData->data + header->cmd_len),
             header->dxfer_direction, header->dxfer_len, header->timeout});
        if (refusal != 0) {
            return refusal;
        }
        header->status = 0;
        header->masked_status = 0;
        header->host_status = 0;
        header->driver_status = 0;
        header->sb_len_wr = 0;
        header->resid = 0;
        header->info = 0;
        return 0;
    }
};

ScsiEmulation::ScsiEmulation() : state_(std::make_unique<State>()) {
    state_->handler = umockdev_ioctl_base_new();
    g_signal_connect(state_->handler, "handle-ioctl", G_CALLBACK(&State::OnIoctl), state_.get());
}

ScsiEmulation::~ScsiEmulation() {
    g_signal_handlers_disconnect_by_data(state_->handler, state_.get());
    g_object_unref(state_->handler);
}

// Passing 0 restores success for later commands.
void ScsiEmulation::RefuseWith(int error) {
    std::lock_guard lock(state_->mutex);
    state_->refusal = error;
}

std::vector<ScsiCommand> ScsiEmulation::Commands() const {
    std::lock_guard lock(state_->mutex);
    // A copy, so the caller can read it while the handler keeps appending.
    return state_->commands;
}

// ----- the testbed -----

PhoneTestbed::PhoneTestbed() : testbed_(umockdev_testbed_new()) {
    // Outside umockdev-wrapper the device calls would reach the real system, so the testbed
    // refuses to run.
    if (!umockdev_in_mock_environment()) {
        throw std::runtime_error("device tests must run under umockdev-wrapper");
    }
}

PhoneTestbed::~PhoneTestbed() {
    g_object_unref(testbed_);
}

void PhoneTestbed::Add(const std::string& record) {
    GError* error = nullptr;
    if (!umockdev_testbed_add_from_string(testbed_, record.c_str(), &error)) {
        // The message is copied before the error is freed.
        const std::string message = error->message;
        g_error_free(error);
        throw std::runtime_error("umockdev record refused: " + message);
    }
}

void PhoneTestbed::Attach(const std::string& node, void* handler) {
    GError* error = nullptr;
    if (!umockdev_testbed_attach_ioctl(testbed_, node.c_str(),
                                       static_cast<UMockdevIoctlBase*>(handler), &error)) {
        const std::string message = error->message;
        g_error_free(error);
        throw std::runtime_error("cannot emulate " + node + ": " + message);
    }
}

// One vendor-specific interface (class triple 0xFF) with no kernel driver, its node served by the
// given usbdevfs emulation. The returned device path is what Unplug takes.
std::string PhoneTestbed::PlugP2K(const UsbPhone& phone, UsbdevfsEmulation& usbdevfs,
                                  const std::string& interfaceText, int interfaceNumber) {
    Add(DeviceRecord(phone, {{interfaceNumber, 0xFF, 0xFF, 0xFF, interfaceText, ""}}));
    Attach(phone.NodePath(), usbdevfs.state_->handler);
    plugged_.push_back(DeviceSyspath(phone));
    plugged_.push_back(InterfaceSyspath(phone, interfaceNumber));
    return DeviceSyspath(phone);
}

// The interface has no kernel driver and no ioctl emulation attached.
std::string PhoneTestbed::PlugInterface(const UsbPhone& phone, int number, int interfaceClass,
                                        const std::string& interfaceText) {
    Add(DeviceRecord(phone, {{number, interfaceClass, 0, 0, interfaceText, ""}}));
    plugged_.push_back(DeviceSyspath(phone));
    plugged_.push_back(InterfaceSyspath(phone, number));
    return DeviceSyspath(phone);
}

// A CDC-ACM modem: the communications interface (0x02, 0x02, 0x01) and the data interface (0x0A),
// both bound to cdc_acm, with the tty node as a child of interface 0.
std::string PhoneTestbed::PlugModem(const UsbPhone& phone, const std::string& tty,
                                    const std::string& interfaceText) {
    Add(DeviceRecord(phone, {{0, 0x02, 0x02, 0x01, interfaceText, "cdc_acm"},
                             {1, 0x0A, 0x00, 0x00, "Motorola Data Interface", "cdc_acm"}}));
    const std::string ttyPath = InterfaceSyspath(phone, 0) + "/tty/" + tty;
    Add("P: " + ttyPath.substr(4) + "\nN: " + tty + "\nE: SUBSYSTEM=tty\nE: DEVNAME=/dev/" + tty +
        "\n");
    plugged_.insert(plugged_.end(), {DeviceSyspath(phone), InterfaceSyspath(phone, 0),
                                     InterfaceSyspath(phone, 1), ttyPath});
    return DeviceSyspath(phone);
}

// A mass-storage interface (0x08, 0x06, 0x50, SCSI over bulk-only) with a disk and its first
// partition; SG_IO on /dev/<disk> goes to `scsi`, and USB ioctls go to `usbdevfs` only when one is
// given.
std::string PhoneTestbed::PlugDisk(const UsbPhone& phone, const std::string& disk,
                                   ScsiEmulation& scsi, const std::string& interfaceText,
                                   UsbdevfsEmulation* usbdevfs) {
    Add(DeviceRecord(
        phone,
        {{0, 0x08, 0x06, 0x50, interfaceText, "usb-storage", {kStorageBulkIn, kStorageBulkOut}}}));
    if (usbdevfs != nullptr) {
        Attach(phone.NodePath(), usbdevfs->state_->handler);
    }
    const std::string diskPath =
        InterfaceSyspath(phone, 0) + "/host0/target0:0:0/0:0:0:0/block/" + disk;
    const std::string partitionPath = diskPath + "/" + disk + "1";
    Add("P: " + diskPath.substr(4) + "\nN: " + disk + "\nE: SUBSYSTEM=block\nE: DEVTYPE=disk" +
        "\nE: DEVNAME=/dev/" + disk + "\nA: size=2048\n\nP: " + partitionPath.substr(4) +
        "\nN: " + disk + "1\nE: SUBSYSTEM=block\nE: DEVTYPE=partition\nE: DEVNAME=/dev/" + disk +
        "1\nA: partition=1\n");
    Attach("/dev/" + disk, scsi.state_->handler);
    plugged_.insert(plugged_.end(),
                    {DeviceSyspath(phone), InterfaceSyspath(phone, 0), diskPath, partitionPath});
    return DeviceSyspath(phone);
}

void PhoneTestbed::Unplug(const std::string& usbDeviceSyspath) {
    std::vector<std::string> gone;
    // Walks backwards, so children such as the tty or partition are announced before the parents
    // added ahead of them.
    for (auto it = plugged_.rbegin(); it != plugged_.rend(); ++it) {
        // The prefix must end at a path separator, so ".../1-1" does not also take ".../1-10".
        if (it->starts_with(usbDeviceSyspath) &&
            (it->size() == usbDeviceSyspath.size() || (*it)[usbDeviceSyspath.size()] == '/')) {
            gone.push_back(*it);
        }
    }
    for (const std::string& path : gone) {
        umockdev_testbed_uevent(testbed_, path.c_str(), "remove");
    }
    umockdev_testbed_remove_device(testbed_, usbDeviceSyspath.c_str());
    // umockdev leaves the bus links behind, so the same port could not be plugged in again.
    gchar* root = umockdev_testbed_get_root_dir(testbed_);
    const std::string busDevices = std::string(root) + "/sys/bus/usb/devices/";
    g_free(root);
    for (const std::string& path : gone) {
        ::unlink((busDevices + path.substr(path.rfind('/') + 1)).c_str());
    }
    std::erase_if(plugged_, [&](const std::string& path) {
        return std::find(gone.begin(), gone.end(), path) != gone.end();
    });
}

void PhoneTestbed::RemoveNode(const std::string& node) {
    gchar* root = umockdev_testbed_get_root_dir(testbed_);
    const std::string path = std::string(root) + node;
    g_free(root);
    // A missing node throws, so a test cannot silently remove the wrong path.
    if (::unlink(path.c_str()) != 0) {
        throw std::runtime_error("no node " + node + " to remove");
    }
}

int PhoneTestbed::ModemMaster(const std::string& tty, bool lineDead) {
    const int master = umockdev_testbed_get_dev_fd(testbed_, ("/dev/" + tty).c_str());
    termios mode{};
    if (master < 0 || tcgetattr(master, &mode) != 0) {
        throw std::runtime_error("no pseudo-terminal behind /dev/" + tty);
    }
    // Speed B0 drops the line in termios terms; otherwise it runs at 9600 baud.
    cfsetspeed(&mode, lineDead ? B0 : B9600);
    tcsetattr(master, TCSANOW, &mode);
    return master;
}

} // namespace quillon::device_test
