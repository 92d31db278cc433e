// The information panel: the selected bytes as one number in both byte orders, the file and
// position texts, and the layout that follows the panel's width.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <cstdint>
#include <vector>

#include "app/value_panel.h"
#include "app/value_readout.h"
#include "editor/core/hex_memory_stream.h"
#include "editor/widget/hex_editor_ex.h"

namespace quillon::app {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Expected texts of one byte-order group's four read-only fields; the `Group` helper below fills
// one from the fields named by kind and group suffix.
struct GroupTexts {
    QString hex, decimal, bits, character;
};

// One row of the value table: `what` labels failures, and `other` below zero means no range, only
// the caret at `anchor`.
struct ValueCase {
    const char* what;
    Bytes document;
    std::int32_t anchor; // the selection's anchor, or the caret's byte when other < 0
    std::int32_t other;
    GroupTexts windows;
    GroupTexts motorola;
};

class ValuePanelTest : public ::testing::Test {
protected:
    // Each call replaces the whole document, so the table's cases do not see each other's bytes.
    void Load(const Bytes& bytes) {
        HexMemoryStream stream;
        stream.Write(bytes.data(), bytes.size());
        editor.Core().LoadStream(stream);
    }
    void Select(std::int32_t anchor, std::int32_t other) {
        if (other < 0) {
            editor.Core().SetSelectionStart(anchor);
        } else {
            editor.Core().SelectRange(anchor, other);
        }
    }
    // A missing field gives a placeholder text instead of a null dereference, so the failing
    // expectation names the field that was not found.
    QString Field(const char* name) {
        auto* field = panel.findChild<QLineEdit*>(name);
        return field != nullptr ? field->text() : QStringLiteral("<no %1>").arg(name);
    }
    // Object names join kind and suffix, for example "Hex" and "Win" give "lHexWin" and "Char" and
    // "Moto" give "lCharMoto".
    GroupTexts Group(const char* suffix) {
        auto field = [&](const char* kind) {
            return Field(QStringLiteral("l%1%2").arg(kind, suffix).toUtf8().constData());
        };
        return {field("Hex"), field("Dec"), field("Bit"), field("Char")};
    }
    void ExpectGroup(const char* suffix, const GroupTexts& expected, const char* what) {
        const GroupTexts shown = Group(suffix);
        EXPECT_EQ(shown.hex, expected.hex) << what << " " << suffix;
        EXPECT_EQ(shown.decimal, expected.decimal) << what << " " << suffix;
        EXPECT_EQ(shown.bits, expected.bits) << what << " " << suffix;
        EXPECT_EQ(shown.character, expected.character) << what << " " << suffix;
    }

    // The editor is declared before the panel, so it is built first and destroyed last, and the
    // panel can hold it for its whole life.
    HexEditorEx editor;
    ValuePanel panel{editor};
};

// What both groups show for a zero value: two hex digits, a zero, eight zero bits and an empty
// character.
const GroupTexts kZero = {"00", "0", "00000000", ""};

// Bits list the value's low byte from its lowest bit up, e.g. 0x41 = 01000001 shows as "10000010",
// and the character field shows that low byte, empty when it is 0. Windows order reads the bytes
// as a big number (AA BB CC gives 0xAABBCC = 11189196); Motorola order reverses them and pads to
// two or four bytes (CC BB AA 00, read as signed 32 bits, is -860116480). A value over 32 bits,
// like 01 02 03 04 05, shows as zero; a leading zero byte keeps five bytes within 32 bits. An
// anchor after the other end still selects bytes 1 to 3.
TEST_F(ValuePanelTest, ReadsTheSelectedBytesInBothByteOrders) {
    const ValueCase cases[] = {
        {"one byte at 0",
         {0x41},
         0,
         -1,
         {"41", "65", "10000010", "A"},
         {"4100", "16640", "00000000", ""}},
        {"caret on byte 1",
         {0x00, 0x41},
         1,
         -1,
         {"41", "65", "10000010", "A"},
         {"4100", "16640", "00000000", ""}},
        {"two bytes from 0",
         {0x01, 0x02},
         0,
         1,
         {"0102", "258", "01000000", "\x02"},
         {"0201", "513", "10000000", "\x01"}},
        {"four bytes FF",
         {0xFF, 0xFF, 0xFF, 0xFF},
         0,
         3,
         {"FFFFFFFF", "-1", "11111111", "я"},
         {"FFFFFFFF", "-1", "11111111", "я"}},
        {"three bytes",
         {0xAA, 0xBB, 0xCC},
         0,
         2,
         {"AABBCC", "11189196", "00110011", "М"},
         {"CCBBAA00", "-860116480", "00000000", ""}},
        {"above 32 bits",
         {1, 2, 3, 4, 5},
         0,
         4,
         {"0000000000", "0", "00000000", ""},
         {"0000000000", "0", "00000000", ""}},
        {"leading zero byte",
         {0, 1, 2, 3, 4},
         0,
         4,
         {"0001020304", "16909060", "00100000", "\x04"},
         {"0004030201", "67305985", "10000000", "\x01"}},
        {"anchor after the end",
         {0x00, 0x11, 0x22, 0x33},
         3,
         1,
         {"112233", "1122867", "11001100", "3"},
         {"33221100", "857870592", "00000000", ""}},
        {"caret on a zero byte", {0x00, 0x41}, 0, -1, kZero, kZero},
        {"empty document", {}, 0, 0, kZero, kZero},
    };
    for (const ValueCase& c : cases) {
        Load(c.document);
        // An empty document has no byte to select, so it is read with no selection and must show
        // zeros.
        if (!c.document.empty()) {
            Select(c.anchor, c.other);
        }
        // With -1 the panel reads the editor's current selection; the next test passes 0 and gets
        // zeros despite a selection.
        panel.UpdateValues(-1, 2);
        ExpectGroup("Win", c.windows, c.what);
        ExpectGroup("Moto", c.motorola, c.what);
    }
}

TEST_F(ValuePanelTest, AGivenValueIsShownWithoutReadingTheEditor) {
    Load({0x41, 0x42});
    Select(0, 1);
    panel.UpdateValues(0, 2);
    ExpectGroup("Win", kZero, "after a load");
    ExpectGroup("Moto", kZero, "after a load");
}

// Four MiB of zeros ending in 0x01 is capped at sixteen hex digits and still reads as 1; four MiB
// of 0x7F is far over 32 bits and reads as zero.
TEST_F(ValuePanelTest, AHugeSelectionIsReadFromItsLeadingZerosWithoutItsWholeText) {
    Bytes zerosThenOne(4 << 20, 0);
    zerosThenOne.back() = 1;
    Load(zerosThenOne);
    editor.Core().SelectAll();
    panel.UpdateValues(-1, 2);
    ExpectGroup("Win", {"0000000000000001", "1", "10000000", "\x01"}, "zeros then one");

    Load(Bytes(4 << 20, 0x7F));
    editor.Core().SelectAll();
    panel.UpdateValues(-1, 2);
    ExpectGroup("Win", {"0000000000000000", "0", "00000000", ""}, "all set");
}

TEST(ValueReadout, DigitsFollowTheSelectionUpToEightBytes) {
    // Two hex digits per byte, at least two and at most sixteen: 0 bytes give 2, 5 give 10, 9 are
    // capped at 16.
    const std::pair<std::size_t, int> cases[] = {{0, 2}, {1, 2}, {4, 8}, {5, 10}, {8, 16}, {9, 16}};
    for (const auto& [size, digits] : cases) {
        const Bytes bytes(size, 0);
        EXPECT_EQ(ReadSelectedValue(bytes).digits, digits) << size;
    }
}

TEST_F(ValuePanelTest, ShowsTheFileFactsAndPositionsInTheirLabels) {
    panel.SetFileFacts("dump.bin", "/home/user/data", "dump.bin", "1.00 Kb", "1024 b");
    panel.SetPositions(255, 1024);
    const std::pair<const char*, QString> expected[] = {
        {"lFileName", "dump.bin"}, {"lFileDir", "/home/user/data"}, {"lDosFileName", "dump.bin"},
        {"lFileSize", "1.00 Kb"},  {"lFileSizeBytes", "1024 b"},    {"lPos", "255"},
        {"lAllPos", "1024"},
    };
    for (const auto& [name, text] : expected) {
        auto* label = panel.findChild<QLabel*>(name);
        ASSERT_NE(label, nullptr) << name;
        EXPECT_EQ(label->text(), text) << name;
    }
}

// The folder text keeps its start and end and drops the middle to fit inside the group's 8-pixel
// margin and 10-pixel inner gap, while the tooltip keeps the whole path.
TEST_F(ValuePanelTest, ALongFolderIsShortenedInsideItsGroupAndWholeInItsHint) {
    const QString folder = "/home/user/" + QString("very long folder name/").repeated(8) + "end";
    panel.SetFileFacts("a.bin", folder, "a.bin", "1 b", "1 b");
    panel.show();
    auto* label = panel.findChild<QLabel*>("lFileDir");
    EXPECT_GE(label->x(), 8);
    EXPECT_EQ(label->geometry().right() + 1, panel.width() - 8 - 10);
    EXPECT_TRUE(label->text().startsWith("/home/user/")) << label->text().toStdString();
    EXPECT_TRUE(label->text().endsWith("end")) << label->text().toStdString();
    EXPECT_LT(label->text().size(), folder.size());
    EXPECT_EQ(label->toolTip(), folder);
}

// Eight fields: hex, decimal, bits and character in each of the two byte-order groups, all of them
// read-only.
TEST_F(ValuePanelTest, StartsHiddenWithItsFourGroupsAndReadOnlyFields) {
    EXPECT_EQ(panel.objectName(), "pInfo");
    EXPECT_TRUE(panel.isHidden());
    EXPECT_EQ(panel.minimumWidth(), 193);
    const std::pair<const char*, QString> groups[] = {
        {"sGroupBox1", "О файле"},
        {"sGroupBox2", "О позициях"},
        {"sGroupBox3", "О значениях Windows"},
        {"sGroupBox4", "О значениях Motorola"},
    };
    for (const auto& [name, title] : groups) {
        auto* group = panel.findChild<QGroupBox*>(name);
        ASSERT_NE(group, nullptr) << name;
        EXPECT_EQ(group->title(), title);
    }
    const auto fields = panel.findChildren<QLineEdit*>();
    EXPECT_EQ(fields.size(), 8);
    for (const QLineEdit* field : fields) {
        EXPECT_TRUE(field->isReadOnly()) << field->objectName().toStdString();
    }
    EXPECT_EQ(panel.findChild<QLineEdit*>("lCharMoto")->toolTip(), "Не изменяемо");
    EXPECT_EQ(panel.findChild<QLineEdit*>("lHexWin")->toolTip(), "Введите данные в HEX формате");
}

// At both widths every group sits 4 pixels in and is 8 narrower than the panel; labels and value
// fields end 10 pixels inside the group's right edge, e.g. at width 320 they end at x 302.
TEST_F(ValuePanelTest, GroupsFollowThePanelWidthAndValuesItsRightEdge) {
    panel.show();
    for (const int width : {193, 320}) {
        panel.resize(width, 400);
        for (const char* name : {"sGroupBox1", "sGroupBox2", "sGroupBox3", "sGroupBox4"}) {
            const QGroupBox* group = panel.findChild<QGroupBox*>(name);
            EXPECT_EQ(group->x(), 4) << name;
            EXPECT_EQ(group->width(), width - 8) << name;
        }
        for (const char* name : {"lFileName", "lFileDir", "lPos", "lAllPos"}) {
            const QWidget* label = panel.findChild<QLabel*>(name);
            EXPECT_EQ(label->geometry().right() + 1, width - 8 - 10) << name << " " << width;
        }
        for (const char* name : {"lHexWin", "lCharMoto"}) {
            const QWidget* field = panel.findChild<QLineEdit*>(name);
            EXPECT_EQ(field->x(), width - 8 - field->width() - 10) << name << " " << width;
        }
    }
}

} // namespace
} // namespace quillon::app
