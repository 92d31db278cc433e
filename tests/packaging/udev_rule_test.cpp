// Applies the shipped udev rule to the devices a phone shows in each mode, the way udev matches
// and assigns keys, and checks what the logged-in user is given.
#include <gtest/gtest.h>

#include <fnmatch.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

using Keys = std::map<std::string, std::string>;

// Just enough of a udev device for the match keys used here: subsystem, kernel name, properties
// for ENV, the device's own attributes for ATTR, and one parent level for ATTRS.
struct Device {
    std::string subsystem;
    std::string kernel;
    Keys env;
    Keys attrs;
    Keys parentAttrs; // of the USB device above it, for ATTRS
};

// What the rules leave on a device.
struct Outcome {
    // Gathered from every TAG+= key of every matching rule. A tag added twice is kept once.
    std::set<std::string> tags;
    // Set by ENV{...}= keys. A later matching rule overwrites the value an earlier one set.
    Keys env;
};

// One comma-separated key of a rule line, split by ReadRules into name, optional brace argument,
// operator and unquoted value.
struct Key {
    std::string name;
    std::string argument; // inside braces: ENV{DEVTYPE}
    std::string op;
    std::string value;
};

// Returns one vector of keys per rule line, in file order. Blank lines and lines that start with
// '#' are skipped.
std::vector<std::vector<Key>> ReadRules() {
    std::ifstream file(QUILLON_UDEV_RULE);
    EXPECT_TRUE(file.is_open());
    // The groups are: the upper-case key name; an optional {argument}; one of ==, !=, += or =; and
    // the text between double quotes. Spaces around each key are allowed.
    const std::regex keyPattern(
        R"re(\s*([A-Z_]+)(?:\{([^}]*)\})?\s*(==|!=|\+=|=)\s*"([^"]*)"\s*)re");
    std::vector<std::vector<Key>> rules;
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line.front() == '#') {
            continue;
        }
        std::vector<Key> rule;
        std::size_t start = 0;
        // The loop runs while start is at most the line's size, so the text after the last comma
        // is parsed too.
        while (start <= line.size()) {
            // When no comma is left, find returns npos and min clamps it to the line's end. Start
            // then becomes size + 1 and the loop stops.
            const std::size_t comma = std::min(line.find(',', start), line.size());
            std::smatch match;
            const std::string token = line.substr(start, comma - start);
            EXPECT_TRUE(std::regex_match(token, match, keyPattern)) << token;
            rule.push_back({match[1], match[2], match[3], match[4]});
            start = comma + 1;
        }
        rules.push_back(rule);
    }
    return rules;
}

// fnmatch with no flags applies shell-style *, ? and [...] patterns. A return of 0 means the value
// matches.
bool Glob(const std::string& pattern, const std::string& value) {
    return fnmatch(pattern.c_str(), value.c_str(), 0) == 0;
}

// A missing name yields an empty string, so only a pattern that matches empty text accepts an
// absent property or attribute.
std::string Lookup(const Keys& keys, const std::string& name) {
    const auto found = keys.find(name);
    return found == keys.end() ? std::string() : found->second;
}

// Returns whether one == key holds for the device.
bool Matches(const Key& key, const Device& device) {
    if (key.name == "SUBSYSTEM") {
        return Glob(key.value, device.subsystem);
    }
    if (key.name == "KERNEL") {
        return Glob(key.value, device.kernel);
    }
    if (key.name == "ENV") {
        return Glob(key.value, Lookup(device.env, key.argument));
    }
    if (key.name == "ATTR") {
        return Glob(key.value, Lookup(device.attrs, key.argument));
    }
    // ATTRS accepts a match either on the device itself or on its parent.
    if (key.name == "ATTRS") {
        return Glob(key.value, Lookup(device.attrs, key.argument)) ||
               Glob(key.value, Lookup(device.parentAttrs, key.argument));
    }
    // A key name not listed above fails the test and counts as a non-match.
    ADD_FAILURE() << "the test does not know the match key " << key.name;
    return false;
}

// Keeps udev's order: rules are checked top to bottom, and each matching rule adds its assignments
// to the outcome.
Outcome Apply(const std::vector<std::vector<Key>>& rules, const Device& device) {
    Outcome outcome;
    for (const auto& rule : rules) {
        bool matches = true;
        for (const Key& key : rule) {
            // Only keys with the == operator are tested, and every one of them must hold.
            if (key.op == "==") {
                matches = matches && Matches(key, device);
            }
        }
        if (!matches) {
            continue;
        }
        // Of the assignments, only TAG+= and ENV= are recorded. Other keys of a matching rule have
        // no effect on the outcome.
        for (const Key& key : rule) {
            if (key.name == "TAG" && key.op == "+=") {
                outcome.tags.insert(key.value);
            } else if (key.name == "ENV" && key.op == "=") {
                outcome.env[key.argument] = key.value;
            }
        }
    }
    return outcome;
}

// One device and what the rule file must give it: the uaccess tag, and whether ID_MM_DEVICE_IGNORE
// is set to "1".
struct RuleCase {
    const char* name;
    Device device;
    bool userAccess;
    bool modemManagerKeepsAway;

    // Makes gtest print the case name instead of the struct's bytes.
    friend void PrintTo(const RuleCase& c, std::ostream* out) { *out << c.name; }
};

// Vendor id attributes. Each case places them on the device itself (ATTR) or on the parent USB
// device (ATTRS), so both lookups are tested.
const Keys kMotorola{{"idVendor", "22b8"}};
const Keys kOtherMaker{{"idVendor", "0781"}};

class UdevRuleTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(UdevRuleTest, GivesTheUserThePhoneNodesThatNeedNoRawAccess) {
    // The rule file is read again for each case, so each case sees the rules exactly as the file
    // states them.
    const Outcome outcome = Apply(ReadRules(), GetParam().device);
    EXPECT_EQ(outcome.tags.contains("uaccess"), GetParam().userAccess);
    EXPECT_EQ(Lookup(outcome.env, "ID_MM_DEVICE_IGNORE") == "1", GetParam().modemManagerKeepsAway);
}

// Of these cases, only the phone's whole USB device and its modem port get uaccess, and only the
// port is marked to be ignored. The interface, the disk and the other vendor's devices get
// neither.
INSTANTIATE_TEST_SUITE_P(
    Devices, UdevRuleTest,
    ::testing::Values(
        RuleCase{"PhoneUsbDevice",
                 {"usb", "1-1", {{"DEVTYPE", "usb_device"}}, kMotorola, {}},
                 true,
                 false},
        RuleCase{"PhoneUsbInterface",
                 {"usb", "1-1:1.8", {{"DEVTYPE", "usb_interface"}}, {}, kMotorola},
                 false,
                 false},
        RuleCase{"OtherMakersUsbDevice",
                 {"usb", "1-2", {{"DEVTYPE", "usb_device"}}, kOtherMaker, {}},
                 false,
                 false},
        RuleCase{"PhoneModemPort", {"tty", "ttyACM0", {}, {}, kMotorola}, true, true},
        RuleCase{"OtherMakersModemPort", {"tty", "ttyACM1", {}, {}, kOtherMaker}, false, false},
        RuleCase{
            "PhoneDisk", {"block", "sdb", {{"DEVTYPE", "disk"}}, {}, kMotorola}, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
