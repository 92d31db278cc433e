/*
 * Drives the hex view with typed text and key presses, then checks the document bytes, the caret
 * cell, the change marks and how many keys were refused. Each test loads bytes through the
 * ViewTest fixture and sets Core() options such as insert mode, nibble swap, bytes per unit,
 * translation or read-only. It then feeds input with Type and Key. In the hex area, digits fill a
 * byte half by half. After Tab the caret is in the character area, where each character goes
 * through the current translation. TypingTest counts the OnInvalidKey callbacks, so a test can
 * tell a refused character from one that is silently ignored.
 */
#include <string>
#include <vector>

#include "view_fixture.h"

namespace quillon {

namespace {

class TypingTest : public ViewTest {
protected:
    TypingTest() {
        // The handler is set in the constructor, so it is in place before any test body loads or
        // types anything.
        Core().OnInvalidKey = [this] {
            ++invalidKeys;
        };
    }
    // Starts at zero in each test. Only refused characters raise it; control keys such as Return
    // and Escape leave it unchanged.
    int invalidKeys = 0;
};

} // namespace

TEST_F(TypingTest, HexDigitsOverwriteHalfByHalf) {
    Load(ByteVector(4, 0));
    Type("A");
    EXPECT_EQ(Bytes(), (ByteVector{0xA0, 0, 0, 0}));
    // The caret starts at {2, 2}, the high half of byte 0 (see KeyHandlersComeFirst). One digit
    // fills that half and moves the caret to {3, 2}, the low half of the same byte.
    EXPECT_EQ(Core().CurrentCell(), (GridCell{3, 2}));
    Type("5");
    EXPECT_EQ(Bytes(), (ByteVector{0xA5, 0, 0, 0}));
    EXPECT_EQ(Core().CurrentCell(), (GridCell{4, 2}));
    // Only the byte that was typed into is marked changed. The byte after it, not yet touched, is
    // not.
    EXPECT_TRUE(Core().IsChanged(0));
    EXPECT_FALSE(Core().IsChanged(1));
    Type("f");
    EXPECT_EQ(Bytes(), (ByteVector{0xA5, 0xF0, 0, 0})) << "lower case digits too";
}

TEST_F(TypingTest, SwapNibblesTypesTheLowHalfFirst) {
    Load(ByteVector(2, 0));
    // With swapped nibbles the first digit fills the low half: "A" gives 0x0A, then "5" fills the
    // high half and gives 0x5A.
    Core().SetSwapNibbles(true);
    Type("A");
    EXPECT_EQ(Bytes(), (ByteVector{0x0A, 0}));
    Type("5");
    EXPECT_EQ(Bytes(), (ByteVector{0x5A, 0}));
}

TEST_F(TypingTest, InsertModeInsertsWholeUnits) {
    Load(ByteVector{0, 1, 2, 3});
    Core().SetBytesPerUnit(2);
    Core().SetInsertMode(true);
    // The expected bytes show the new zero unit going in before byte 2. With two bytes per unit,
    // one digit inserts two bytes, not one.
    Core().MoveCaretToCell({6, 2});
    Type("7");
    EXPECT_EQ(Bytes(), (ByteVector{0, 1, 0x70, 0, 2, 3}));
    // The second digit overwrites the low half of the unit just inserted. It does not insert
    // another unit.
    Type("1");
    EXPECT_EQ(Bytes(), (ByteVector{0, 1, 0x71, 0, 2, 3}));
    EXPECT_EQ(Core().SelectionCount(), 0);
}

TEST_F(TypingTest, InsertModeAppendsToAnEmptyDocument) {
    Core().SetInsertMode(true);
    // In an empty document "4" and "2" build 0x42. "9" then starts a new byte at the end, so the
    // document ends with 0x90.
    Type("4");
    Type("2");
    Type("9");
    EXPECT_EQ(Bytes(), (ByteVector{0x42, 0x90}));
}

TEST_F(TypingTest, LastDigitOfTheDocumentKeepsTheCaret) {
    Load(ByteVector{0x11, 0x22});
    Core().MoveCaretToCell({5, 2});
    Type("E");
    EXPECT_EQ(Bytes(), (ByteVector{0x11, 0x2E}));
    // {5, 2} is the last half of the last byte. Typing there changes the byte but leaves the caret
    // where it is, because there is no next cell.
    EXPECT_EQ(Core().CurrentCell(), (GridCell{5, 2}));
}

TEST_F(TypingTest, RefusedAndIgnoredCharacters) {
    Load(ByteVector{0x11, 0x22});
    Type("G");
    EXPECT_EQ(invalidKeys, 1) << "no hexadecimal digit";
    Key(Qt::Key_Return);
    Key(Qt::Key_Escape);
    // Return and Escape are ignored without a callback, so the count stays at the 1 that "G"
    // caused.
    EXPECT_EQ(invalidKeys, 1) << "control characters are ignored";
    Key(Qt::Key_Tab);
    Type(QString(QChar(0x4E2D)));
    // Tab moves to the character area. A character the translation cannot encode is refused there,
    // so the count reaches 2 and no byte changes.
    EXPECT_EQ(invalidKeys, 2) << "a character outside Windows-1251";
    EXPECT_EQ(Bytes(), (ByteVector{0x11, 0x22}));
}

TEST_F(TypingTest, CharactersGoThroughTheTranslation) {
    Load(ByteVector(4, 0));
    Key(Qt::Key_Tab);
    Type(QString::fromUtf8("aЖ"));
    EXPECT_EQ(Bytes(), (ByteVector{'a', 0xC6, 0, 0}));
    // The caret has moved two cells on from the start of the character area.
    EXPECT_EQ(Core().CurrentCell(), (GridCell{37, 2}));
    Core().SetTranslation(HexTranslationKind::tkDos8);
    Type(QString::fromUtf8("Ж"));
    // Only characters typed after SetTranslation use the new table, so byte 1 keeps its earlier
    // value and byte 2 takes the new code.
    EXPECT_EQ(Bytes()[2], 0x86) << "CP866";
}

TEST_F(TypingTest, CharactersInInsertMode) {
    Load(ByteVector{1, 2});
    Core().SetInsertMode(true);
    Key(Qt::Key_Tab);
    Type("x");
    EXPECT_EQ(Bytes(), (ByteVector{'x', 1, 2}));
    // Ctrl+End puts the caret past the last byte. Characters typed there are appended, not written
    // over anything.
    Key(Qt::Key_End, Qt::ControlModifier);
    Type("yz");
    EXPECT_EQ(Bytes(), (ByteVector{'x', 1, 2, 'y', 'z'})) << "typed after the end: appended";
}

TEST_F(TypingTest, ReadOnlyViewMovesButNeverEdits) {
    Load(ByteVector{1, 2});
    Core().SetReadOnlyView(true);
    // In a read-only view the Insert key does not switch on insert mode.
    Key(Qt::Key_Insert);
    EXPECT_FALSE(Core().InsertMode());
    Type("A");
    Key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(Bytes(), (ByteVector{1, 2}));
    // Typing in a read-only view is dropped without counting as an invalid key.
    EXPECT_EQ(invalidKeys, 0);
    Key(Qt::Key_Right);
    EXPECT_EQ(Core().CurrentCell(), (GridCell{3, 2}));
}

TEST_F(TypingTest, DeleteAndBackspace) {
    Load(ByteVector{0, 1, 2, 3, 4});
    Key(Qt::Key_Delete, Qt::ControlModifier);
    // With the caret on byte 0, Ctrl+Delete removes the unit under the caret.
    EXPECT_EQ(Bytes(), (ByteVector{1, 2, 3, 4})) << "Ctrl+Delete removes a unit in overwrite mode";
    Core().SetInsertMode(true);
    Core().MoveCaretToCell({6, 2});
    Key(Qt::Key_Backspace);
    // After the delete the document is {1, 2, 3, 4} and {6, 2} is byte 2. Backspace removes the
    // byte before the caret, which holds 2.
    EXPECT_EQ(Bytes(), (ByteVector{1, 3, 4}));
    Key(Qt::Key_Right, Qt::ShiftModifier);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    Key(Qt::Key_Delete);
    EXPECT_EQ(Bytes(), (ByteVector{1})) << "the two bytes between the caret's places";
    // With the size locked, a deletion leaves the bytes unchanged, and the fixture's errors list
    // ends up holding one message.
    Core().SetNoSizeChange(true);
    Key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(Bytes(), (ByteVector{1}));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Cannot update undo storage");
}

TEST_F(TypingTest, InsertKeyFollowsTheModeRules) {
    Load(ByteVector(16, 0));
    Key(Qt::Key_Insert);
    EXPECT_TRUE(Core().InsertMode());
    // Switching on insert mode on a document of full rows adds a row, so the caret can reach the
    // append position.
    EXPECT_EQ(Core().RowCount(), 4) << "room after the last full row";
    Key(Qt::Key_Insert);
    EXPECT_FALSE(Core().InsertMode());
    Core().SetAllowInsertMode(false);
    Key(Qt::Key_Insert);
    EXPECT_FALSE(Core().InsertMode());
}

TEST_F(TypingTest, WideCharacterOnTheLastByteOfAnOddDocumentIsRefused) {
    // In Unicode character mode one character covers two bytes. The second character of this
    // three-byte document sits on byte 2, which has no partner byte.
    Core().SetUnicodeChars(true);
    Load(ByteVector{0x41, 0x00, 0x42});
    Key(Qt::Key_Tab);
    Key(Qt::Key_Right);
    ASSERT_EQ(Core().CurrentCell(), (GridCell{Core().FirstCharCol() + 1, 2}));
    Type("Z");
    EXPECT_EQ(Bytes(), (ByteVector{0x41, 0x00, 0x42}));
    // Typing a wide character on that byte is refused as an invalid key. It is not reported as an
    // error.
    EXPECT_EQ(invalidKeys, 1);
    EXPECT_TRUE(errors.empty());
    Key(Qt::Key_Home);
    Type(QString::fromUtf8("Ж"));
    // Home goes back to byte 0, where the character is stored as two bytes, low byte first.
    EXPECT_EQ(Bytes(), (ByteVector{0x16, 0x04, 0x42})) << "U+0416 little-endian";
}

TEST_F(TypingTest, KeyHandlersComeFirst) {
    Load(ByteVector(4, 0));
    // OnKeyDown runs before the view acts on a key. Setting the key to kNone cancels it.
    Core().OnKeyDown = [](HexKey& key, HexShiftState) {
        if (key == HexKey::kRight) {
            key = HexKey::kNone;
        }
    };
    // OnKeyPress may replace the character. Here 'x' becomes 'B', which the hex area accepts as a
    // digit, giving 0xB0.
    Core().OnKeyPress = [](std::uint8_t& character) {
        if (character == 'x') {
            character = 'B';
        }
    };
    Key(Qt::Key_Right);
    EXPECT_EQ(Core().CurrentCell(), (GridCell{2, 2})) << "the handler swallowed the key";
    Type("x");
    EXPECT_EQ(Bytes()[0], 0xB0);
}

} // namespace quillon
