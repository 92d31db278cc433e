/*
 * Turns udev devices into USBDevise records for the three phone families. Enumerate asks udev for
 * one family's subsystem, and for P2K only for USB interfaces. It hands each device to that
 * family's matcher. The matcher climbs to the USB interface and device parents, checks the
 * Motorola vendor and the family's rule, and builds the record with DeviseOf, along with the
 * syspaths the match rests on. A device node already listed is skipped, so each node appears once.
 */
#include "platform/udev/udev_phone_match.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <libudev.h>
#include <optional>
#include <string_view>

namespace quillon::udev_phone {

namespace {

// Compared as text against sysfs attributes, which show bInterfaceNumber and bInterfaceClass as
// two lower-case hex digits.
constexpr std::string_view kP2KInterfaceText = "Test Command";
constexpr std::string_view kP2KInterfaceNumber = "08";
constexpr std::string_view kVendorClass = "ff";

// A null device or a missing attribute reads as the empty string, so callers compare or parse
// without null checks; DeviseOf relies on this when it has no interface.
std::string Attribute(udev_device* device, const char* name) {
    const char* value = device != nullptr ? udev_device_get_sysattr_value(device, name) : nullptr;
    return value != nullptr ? value : "";
}

// Only a whole, non-empty hex text parses: "22b8" gives 0x22B8, while "" or "22b8x" gives nothing.
std::optional<unsigned> ParseHex(std::string_view text) {
    unsigned value = 0;
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (status != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

// idVendor is hex text in sysfs; parsing it makes the check independent of letter case.
bool IsMotorola(udev_device* usbDevice) {
    return usbDevice != nullptr && ParseHex(Attribute(usbDevice, "idVendor")) == kMotorolaVendorId;
}

// Upper-cases ASCII letters only; every other byte, including UTF-8 sequences, passes unchanged.
std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](char c) {
        return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    });
    return text;
}

// FNV-1a: the same sysfs path gives the same number in every run.
std::uint32_t StableHash(std::string_view text) {
    std::uint32_t hash = 2166136261u;
    for (const char c : text) {
        // Bytes are taken as unsigned, so text with bytes above 0x7F hashes the same whatever the
        // signedness of char.
        hash ^= static_cast<std::uint8_t>(c);
        hash *= 16777619u;
    }
    return hash;
}

std::string Joined(const std::string& first, const std::string& second) {
    // An empty half leaves no stray space: "Motorola" and "" give "Motorola".
    if (first.empty() || second.empty()) {
        return first + second;
    }
    return first + " " + second;
}

// The description by which the components know a device of `family`. A device matched by the
// family's rule is described as its driver would describe it ("Disk Drive", "Motorola USB
// Modem"): the phone's own words rarely say so on Linux, and are kept after it.
std::string DescriptionOf(DeviseFamily family, const std::string& ownText) {
    const std::string familyText(DescriptionFilter(family));
    // The family text is kept in every result, so the TakesDevise filter always finds it. With a
    // family text "Disk Drive": own text "usb disk drive" stays as is, "Phone" gives "Disk Drive
    // (Phone)", and "" gives "Disk Drive".
    if (Upper(ownText).find(Upper(familyText)) != std::string::npos) {
        return ownText;
    }
    return ownText.empty() ? familyText : familyText + " (" + ownText + ")";
}

// The number of this connection of the device: its sysfs path stays with the port, the bus
// device number is new each time the phone connects, so a phone that comes back on the same
// port (after a mode switch or a replug) is a removal and an arrival.
std::uint32_t ConnectionNumber(udev_device* node, udev_device* usbDevice) {
    // The syspath joined with devnum, e.g. ".../1-2#5", hashes to a new DevInst when the phone
    // comes back on the same port as devnum 6.
    return StableHash(std::string(udev_device_get_syspath(node)) + "#" +
                      Attribute(usbDevice, "devnum"));
}

// `node` is the device whose node is opened; `usbInterface` may be null.
USBDevise DeviseOf(DeviseFamily family, udev_device* node, udev_device* usbInterface,
                   udev_device* usbDevice) {
    USBDevise devise;
    devise.DevInst = ConnectionNumber(node, usbDevice);
    // Every matcher checks that `node` has a devnode before calling, so this is never assigned
    // from null.
    devise.DevicePath = udev_device_get_devnode(node);
    const std::string interfaceText = Attribute(usbInterface, "interface");
    // The interface string is preferred; without one, or without an interface, the product string
    // stands in.
    devise.DeviceDesc = DescriptionOf(
        family, interfaceText.empty() ? Attribute(usbDevice, "product") : interfaceText);
    // Every record starts with "USB", which TakesDevise requires; with an interface it grows to
    // e.g. "USB\Class_ff&SubClass_ff&Prot_00".
    devise.CompatibleIDs = "USB";
    if (usbInterface != nullptr) {
        devise.CompatibleIDs += "\\Class_" + Attribute(usbInterface, "bInterfaceClass") +
                                "&SubClass_" + Attribute(usbInterface, "bInterfaceSubClass") +
                                "&Prot_" + Attribute(usbInterface, "bInterfaceProtocol");
    }
    devise.HardwareID = "USB\\VID_" + Upper(Attribute(usbDevice, "idVendor")) + "&PID_" +
                        Upper(Attribute(usbDevice, "idProduct"));
    devise.Mfg = Attribute(usbDevice, "manufacturer");
    devise.FriendlyName = Joined(devise.Mfg, Attribute(usbDevice, "product"));
    // A missing or unparsable number leaves the default of 8; the 0xFF bound keeps the narrowing
    // cast exact.
    if (const auto number = ParseHex(Attribute(usbInterface, "bInterfaceNumber"));
        number && *number <= 0xFF) {
        devise.InterfaceNumber = static_cast<std::uint8_t>(*number);
    }
    // Service is the kernel driver bound to the interface, e.g. "cdc_acm"; it stays empty when
    // there is no interface or it is unbound.
    if (const char* driver =
            usbInterface != nullptr ? udev_device_get_driver(usbInterface) : nullptr) {
        devise.Service = driver;
    }
    return devise;
}

bool IsP2KInterface(udev_device* usbInterface) {
    // An interface named "Test Command" matches at any number; without that name, only interface
    // 08 of class ff matches.
    if (Attribute(usbInterface, "interface").find(kP2KInterfaceText) != std::string::npos) {
        return true;
    }
    return Attribute(usbInterface, "bInterfaceNumber") == kP2KInterfaceNumber &&
           Attribute(usbInterface, "bInterfaceClass") == kVendorClass;
}

// Returns the nearest ancestor of that devtype in the usb subsystem. The parent belongs to its
// child device, so callers never unref it.
udev_device* UsbParent(udev_device* device, const char* devtype) {
    return udev_device_get_parent_with_subsystem_devtype(device, "usb", devtype);
}

// The interfaces of a phone in P2K mode; the node is the USB device's own.
std::optional<Found> MatchP2K(udev_device* usbInterface) {
    // The record's node is the whole USB device, /dev/bus/usb/BBB/DDD, since libusb opens devices
    // rather than interfaces.
    udev_device* usbDevice = UsbParent(usbInterface, "usb_device");
    if (!IsMotorola(usbDevice) || udev_device_get_devnode(usbDevice) == nullptr ||
        !IsP2KInterface(usbInterface)) {
        return std::nullopt;
    }
    return Found{DeviseOf(DeviseFamily::P2K, usbDevice, usbInterface, usbDevice),
                 {udev_device_get_syspath(usbDevice), udev_device_get_syspath(usbInterface)}};
}

std::optional<Found> MatchModem(udev_device* tty) {
    udev_device* usbInterface = UsbParent(tty, "usb_interface");
    udev_device* usbDevice = UsbParent(tty, "usb_device");
    const char* driver = usbInterface != nullptr ? udev_device_get_driver(usbInterface) : nullptr;
    // A tty counts only when its USB interface is bound to cdc_acm, which keeps other serial
    // drivers on the phone out.
    if (driver == nullptr || std::string_view(driver) != "cdc_acm" || !IsMotorola(usbDevice) ||
        udev_device_get_devnode(tty) == nullptr) {
        return std::nullopt;
    }
    return Found{DeviseOf(DeviseFamily::ATModem, tty, usbInterface, usbDevice),
                 {udev_device_get_syspath(tty)}};
}

std::optional<Found> MatchDisk(udev_device* disk) {
    udev_device* usbDevice = UsbParent(disk, "usb_device");
    const char* devtype = udev_device_get_devtype(disk);
    // Partitions carry devtype "partition" and are skipped, so only the whole disk, which takes
    // SCSI commands, is listed.
    if (devtype == nullptr || std::string_view(devtype) != "disk" || !IsMotorola(usbDevice) ||
        udev_device_get_devnode(disk) == nullptr) {
        return std::nullopt;
    }
    return Found{
        DeviseOf(DeviseFamily::MassStorage, disk, UsbParent(disk, "usb_interface"), usbDevice),
        {udev_device_get_syspath(disk)}};
}

std::optional<Found> Match(DeviseFamily family, udev_device* device) {
    switch (family) {
    case DeviseFamily::P2K:
        return MatchP2K(device);
    case DeviseFamily::ATModem:
        return MatchModem(device);
    case DeviseFamily::MassStorage:
        return MatchDisk(device);
    }
    // Reached only for a family value outside the enum.
    return std::nullopt;
}

void AddMatches(udev_enumerate* enumerator, DeviseFamily family) {
    // Only the subsystem, and for P2K the interface devtype, filters the scan; Match applies the
    // vendor and family rules to each result.
    udev_enumerate_add_match_subsystem(enumerator, SubsystemOf(family));
    if (family == DeviseFamily::P2K) {
        // Without this, usb_device entries would also reach MatchP2K, whose parent lookup expects
        // an interface.
        udev_enumerate_add_match_property(enumerator, "DEVTYPE", "usb_interface");
    }
}

// A linear scan by node path. Several P2K interfaces of one phone share the device node, so only
// the first is kept.
bool Listed(const std::vector<Found>& found, const std::string& devicePath) {
    return std::any_of(found.begin(), found.end(),
                       [&](const Found& entry) { return entry.devise.DevicePath == devicePath; });
}

} // namespace

const char* SubsystemOf(DeviseFamily family) {
    switch (family) {
    case DeviseFamily::P2K:
        return "usb";
    case DeviseFamily::ATModem:
        return "tty";
    case DeviseFamily::MassStorage:
        return "block";
    }
    return "usb";
}

std::vector<Found> Enumerate(udev* context, DeviseFamily family) {
    std::vector<Found> found;
    // A null context or a failed udev_enumerate_new gives an empty list.
    udev_enumerate* enumerator = context != nullptr ? udev_enumerate_new(context) : nullptr;
    if (enumerator == nullptr) {
        return found;
    }
    AddMatches(enumerator, family);
    udev_enumerate_scan_devices(enumerator);
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerator)) {
        udev_device* device =
            udev_device_new_from_syspath(context, udev_list_entry_get_name(entry));
        if (device == nullptr) {
            continue;
        }
        if (auto match = Match(family, device); match && !Listed(found, match->devise.DevicePath)) {
            found.push_back(std::move(*match));
        }
        // Each device made from its syspath is unreffed once its match has been taken or refused.
        udev_device_unref(device);
    }
    udev_enumerate_unref(enumerator);
    return found;
}

} // namespace quillon::udev_phone
