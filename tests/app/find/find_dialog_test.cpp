// The find and replace dialog on a real editor, offscreen: its layouts, its searches, its
// replacements and every message it shows.
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/find_replace.h"
#include "app/find_replace_dialog.h"
#include "editor/core/hex_memory_stream.h"
#include "editor/widget/hex_editor_ex.h"

namespace quillon {
namespace {

// A message box as the test saw it: its icon and text, compared with the defaulted ==.
struct Shown {
    QMessageBox::Icon icon;
    std::string text;
    bool operator==(const Shown&) const = default;
};

Shown Error(std::string_view text) {
    return {QMessageBox::Critical, std::string(text)};
}
Shown Information(std::string_view text) {
    return {QMessageBox::Information, std::string(text)};
}

// gtest calls this overload to print Shown values in failure messages.
void PrintTo(const Shown& shown, std::ostream* out) {
    *out << (shown.icon == QMessageBox::Critical ? "error " : "information ") << shown.text;
}

// Closes every message box as soon as it runs, remembering its icon and text.
class MessageCatcher {
public:
    MessageCatcher() {
        // With a zero interval the timer fires on every idle turn of any event loop, including a
        // message box's own modal loop, so each box is caught right after it opens.
        poll_.setInterval(0);
        QObject::connect(&poll_, &QTimer::timeout, [this] { Poll(); });
        poll_.start();
    }
    // Returns the messages seen since the last Take and empties the list.
    std::vector<Shown> Take() { return std::exchange(shown_, {}); }

private:
    void Poll() {
        // Only a modal QMessageBox is recorded and closed; other modal widgets, such as a progress
        // box, are left alone.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            // Every message box must carry the application's title.
            EXPECT_EQ(box->windowTitle(), "Quillon");
            shown_.push_back({box->icon(), box->text().toStdString()});
            // Closing with Ok lets the code that showed the box carry on as if the user had
            // confirmed it.
            box->done(QMessageBox::Ok);
        }
    }
    QTimer poll_;
    std::vector<Shown> shown_;
};

// Runs `action` from the event loop that Replace All lets run, once `ready` holds.
class DuringReplaceAll {
public:
    // The timer ticks on every idle turn, including the ones Replace All yields. The action runs
    // at most once, on the first tick where ready() is true.
    DuringReplaceAll(std::function<bool()> ready, std::function<void()> action)
        : ready_(std::move(ready)), action_(std::move(action)) {
        poll_.setInterval(0);
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            if (!done_ && ready_()) {
                // done_ is set before the action runs, so a nested event loop inside the action
                // cannot start it a second time.
                done_ = true;
                action_();
            }
        });
        poll_.start();
    }
    bool Done() const { return done_; }

private:
    QTimer poll_;
    std::function<bool()> ready_;
    std::function<void()> action_;
    bool done_ = false;
};

// All off by default: a text search that keeps case and covers the whole document.
struct Options {
    bool hex = false;
    bool ignoreCase = false;
    bool inSelection = false;
};

// The editor as the main window sets it up (the size never changes), with the dialog.
class FindDialogTest : public ::testing::Test {
protected:
    FindDialogTest() {
        editor = std::make_unique<HexEditorEx>();
        // The document length is fixed, so a replacement overwrites bytes instead of inserting or
        // removing them.
        editor->Core().SetNoSizeChange(true);
        editor->resize(640, 400);
        editor->show();
        dialog = std::make_unique<FindReplaceDialog>(*editor, editor.get());
    }
    ~FindDialogTest() override {
        // The dialog was built on the editor, so it is destroyed first.
        dialog.reset();
        editor.reset();
    }

    HexEditorCore& Core() { return editor->Core(); }
    void Load(const std::string& bytes) {
        HexMemoryStream stream;
        stream.Write(bytes.data(), bytes.size());
        Core().LoadStream(stream);
    }
    std::string Bytes() {
        return std::string(reinterpret_cast<const char*>(Core().Data()),
                           static_cast<std::size_t>(Core().DataLength()));
    }
    // Finds a dialog widget by object name. A missing widget fails the test, and null is still
    // returned.
    template <typename Widget> Widget* Child(const char* name) {
        auto* child = dialog->findChild<Widget*>(name);
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    QLineEdit* SearchEdit() { return Child<QLineEdit>("sEdit1"); }
    QLineEdit* ReplaceEdit() { return Child<QLineEdit>("sEdit2"); }
    QPushButton* FindButton() { return Child<QPushButton>("sBitBtn2"); }
    QPushButton* ReplaceAllButton() { return Child<QPushButton>("sBitBtn3"); }
    // The widget's left edge in dialog coordinates, used to check where each layout places the
    // Find button.
    int LeftInDialog(QWidget* widget) { return widget->mapTo(dialog.get(), QPoint(0, 0)).x(); }

    // Opens the dialog and types the texts and options.
    void Open(bool replace, const std::string& search, const std::string& replacement = {},
              Options options = {}) {
        // The layout is chosen first and the fields filled afterwards, because showing the dialog
        // clears both edits, as FindAndReplaceLayouts shows.
        dialog->ShowFindDialog(replace);
        SearchEdit()->setText(QString::fromStdString(search));
        ReplaceEdit()->setText(QString::fromStdString(replacement));
        Child<QRadioButton>(options.hex ? "sRadioGroup1Hex" : "sRadioGroup1Text")->setChecked(true);
        Child<QCheckBox>("sCheckBox2")->setChecked(options.ignoreCase);
        Child<QCheckBox>("sCheckBox1")->setChecked(options.inSelection);
    }
    // Both ends are inclusive: a two-byte match at offset 1 is {1, 2}.
    std::pair<std::int32_t, std::int32_t> Selection() {
        return {Core().SelectionLower(), Core().SelectionUpper()};
    }

    std::unique_ptr<HexEditorEx> editor;
    std::unique_ptr<FindReplaceDialog> dialog;
    MessageCatcher messages;
};

// The find layout hides the replace label, edit and Replace All, widens the search edit to 385 and
// puts the button at 239. The replace layout narrows the edit to 185 and moves the button to 156.
// Showing the dialog empties both edits but keeps the case box ticked.
TEST_F(FindDialogTest, FindAndReplaceLayouts) {
    EXPECT_EQ(dialog->windowTitle(), "Поиск / Замена");
    EXPECT_EQ(dialog->size(), QSize(423, 157));
    Child<QCheckBox>("sCheckBox2")->setChecked(true);
    SearchEdit()->setText("old");
    ReplaceEdit()->setText("old");

    dialog->ShowFindDialog(false);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->isModal());
    EXPECT_EQ(FindButton()->text(), "Найти");
    EXPECT_EQ(LeftInDialog(FindButton()), 239);
    EXPECT_EQ(SearchEdit()->width(), 385);
    EXPECT_FALSE(Child<QLabel>("sLabel2")->isVisible());
    EXPECT_FALSE(ReplaceEdit()->isVisible());
    EXPECT_FALSE(ReplaceAllButton()->isVisible());
    EXPECT_TRUE(SearchEdit()->text().isEmpty());
    EXPECT_TRUE(ReplaceEdit()->text().isEmpty());
    EXPECT_TRUE(Child<QCheckBox>("sCheckBox2")->isChecked());
    dialog->hide();

    dialog->ShowFindDialog(true);
    EXPECT_EQ(FindButton()->text(), "Заменить");
    EXPECT_EQ(LeftInDialog(FindButton()), 156);
    EXPECT_EQ(SearchEdit()->width(), 185);
    EXPECT_TRUE(Child<QLabel>("sLabel2")->isVisible());
    EXPECT_TRUE(ReplaceEdit()->isVisible());
    EXPECT_EQ(ReplaceAllButton()->text(), "Заменить всё");
    EXPECT_TRUE(ReplaceAllButton()->isVisible());
    EXPECT_EQ(Child<QPushButton>("sBitBtn1")->text(), "Закрыть");
    EXPECT_TRUE(Child<QRadioButton>("sRadioGroup1Text")->isChecked());
}

TEST_F(FindDialogTest, FindSelectsTheFirstMatchOrSaysNothingWasFound) {
    struct Case {
        const char* name;
        std::string document;
        std::string search;
        Options options;
        std::optional<std::pair<std::int32_t, std::int32_t>> selection; // before the search
        bool unicode;
        std::optional<std::pair<std::int32_t, std::int32_t>> match;
    };
    using Range = std::pair<std::int32_t, std::int32_t>;
    // Ranges are inclusive. An odd hex digit is dropped, so "414" searches for one byte and
    // matches {1, 1}, while a single digit leaves an empty pattern and finds nothing, with no
    // error. Ignoring case also applies to hex bytes. Text is encoded in Windows-1251, and in
    // Unicode view each character widens to two bytes, so "AB" spans {2, 5}. In the selection, a
    // match must lie wholly inside it: selection {0, 4} cannot hold "AB" at 4..5.
    const Case cases[] = {
        {"hexadecimal", "\x01\x0A\x0B", "0A0B", {.hex = true}, {}, false, Range{1, 2}},
        {"hexadecimal, unpaired digit dropped",
         "\x01\x41\x42",
         "414",
         {.hex = true},
         {},
         false,
         Range{1, 1}},
        {"hexadecimal, one digit: empty pattern", "\x0A", "A", {.hex = true}, {}, false, {}},
        {"match at 0", "ABC", "AB", {}, {}, false, Range{0, 1}},
        {"case ignored", "xAB", "ab", {.ignoreCase = true}, {}, false, Range{1, 2}},
        {"case kept", "xAB", "ab", {}, {}, false, {}},
        {"hexadecimal folded when ignoring case",
         "xAB",
         "6162",
         {.hex = true, .ignoreCase = true},
         {},
         false,
         Range{1, 2}},
        {"Cyrillic as Windows-1251", "x\xCC\xE8\xF0", "Мир", {}, {}, false, Range{1, 3}},
        {"unicode widening", std::string("x\0A\0B\0", 6), "AB", {}, {}, true, Range{2, 5}},
        {"in the selection from 0",
         "ABxxAB",
         "AB",
         {.inSelection = true},
         Range{0, 3},
         false,
         Range{0, 1}},
        {"match beyond the selection",
         "xxxxAB",
         "AB",
         {.inSelection = true},
         Range{0, 4},
         false,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case loads its bytes with Unicode view off, and only then sets the view mode it
        // searches in.
        Core().SetUnicodeChars(false);
        Load(c.document);
        Core().SetUnicodeChars(c.unicode);
        if (c.selection) {
            Core().SelectRange(c.selection->first, c.selection->second);
        }
        Open(false, c.search, {}, c.options);
        FindButton()->click();
        // A match selects it and closes the dialog without a message. No match keeps the dialog
        // open and shows one information box.
        if (c.match) {
            EXPECT_EQ(Selection(), *c.match);
            EXPECT_TRUE(messages.Take().empty());
            EXPECT_FALSE(dialog->isVisible());
        } else {
            EXPECT_EQ(messages.Take(), std::vector<Shown>{Information(app::kFindNothingFound)});
            EXPECT_TRUE(dialog->isVisible());
        }
        dialog->hide();
    }
}

// Each bad input shows one error, keeps the dialog open, and leaves the bytes and the empty
// selection unchanged. Hex mode takes only hex digits, with no spaces, in either edit; text must
// be encodable in Windows-1251; the in-selection option needs a selection.
TEST_F(FindDialogTest, InputErrorsAreReportedAndChangeNothing) {
    struct Case {
        const char* name;
        bool replace;
        std::string search;
        std::string replacement;
        Options options;
        std::string_view message;
    };
    const Case cases[] = {
        {"no search text", false, "", "", {}, app::kFindEmptyText},
        {"space in hexadecimal", false, "0A 0B", "", {.hex = true}, app::kFindInvalidCharacters},
        {"no hexadecimal digit", false, "0G", "", {.hex = true}, app::kFindInvalidCharacters},
        {"replacement not hexadecimal",
         true,
         "0A",
         "XY",
         {.hex = true},
         app::kFindInvalidCharacters},
        {"search text outside Windows-1251", false, "日本", "", {}, app::kFindInvalidCharacters},
        {"replacement outside Windows-1251", true, "AB", "日本", {}, app::kFindInvalidCharacters},
        {"nothing selected", false, "AB", "", {.inSelection = true}, app::kFindNothingSelected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load("AB\x0A\x0B");
        Open(c.replace, c.search, c.replacement, c.options);
        FindButton()->click();
        EXPECT_EQ(messages.Take(), std::vector<Shown>{Error(c.message)});
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(Bytes(), "AB\x0A\x0B");
        EXPECT_EQ(Core().SelectionCount(), 0);
        dialog->hide();
    }
}

TEST_F(FindDialogTest, AnEditorErrorEndsTheCommandInTheApplicationsErrorBox) {
    Load("ABC");
    // The hook replaces the editor's own search and reports a match at DataLength, one past the
    // last byte. Selecting there fails, and the editor's error text reaches an error box while the
    // dialog stays open.
    Core().OnFind = [this](const std::uint8_t*, std::int32_t, std::int32_t, std::int32_t, bool,
                           std::int32_t, std::int32_t& result) {
        result = Core().DataLength();
    };
    Open(false, "AB");
    FindButton()->click();
    EXPECT_EQ(messages.Take(), std::vector<Shown>{Error("Invalid selection start")});
    EXPECT_TRUE(dialog->isVisible());
}

// Overlapping matches are skipped: "AA" in "AAAAA" selects {0, 1}, then FindNext starts after it
// and selects {2, 3}, and the single byte left is too short. FindNext only searches, even after
// the dialog was last opened for replacing.
TEST_F(FindDialogTest, FindNextStartsAfterTheMatchAndNeverReplaces) {
    Load("AAAAA");
    Open(false, "AA");
    FindButton()->click();
    EXPECT_EQ(Selection(), std::make_pair(0, 1));
    Open(true, "AA", "BB");
    dialog->hide();
    // Called with the dialog hidden, as from a shortcut; it must stay hidden.
    dialog->FindNext();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(Selection(), std::make_pair(2, 3));
    dialog->FindNext();
    EXPECT_EQ(messages.Take(), std::vector<Shown>{Information(app::kFindNothingFound)});
    EXPECT_EQ(Bytes(), "AAAAA");
}

TEST_F(FindDialogTest, EnterInEitherEditRunsTheSearch) {
    Load("ABCD");
    Open(false, "CD");
    // Return in the search edit runs the search. Enter in the replace edit, in replace mode,
    // replaces and keeps the dialog open.
    QTest::keyClick(SearchEdit(), Qt::Key_Return);
    EXPECT_EQ(Selection(), std::make_pair(2, 3));
    EXPECT_FALSE(dialog->isVisible());

    Open(true, "AB", "XY");
    QTest::keyClick(ReplaceEdit(), Qt::Key_Enter);
    EXPECT_EQ(Bytes(), "XYCD");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(messages.Take().empty());
}

// The size is fixed, so a replacement overwrites only as many bytes as it has and keeps the rest
// of the match: "ABCD" becomes "XYCD". A longer replacement is cut to the match's length, so "X"
// to "LONGER" writes just "L". Each click handles the next match until nothing is found.
TEST_F(FindDialogTest, ReplaceOverwritesOneMatchAtATimeWithinTheSize) {
    Load("ABCD.ABCD");
    Open(true, "ABCD", "XY");
    FindButton()->click();
    EXPECT_EQ(Bytes(), "XYCD.ABCD");
    EXPECT_TRUE(dialog->isVisible());
    FindButton()->click();
    EXPECT_EQ(Bytes(), "XYCD.XYCD");
    FindButton()->click();
    EXPECT_EQ(messages.Take(), std::vector<Shown>{Information(app::kFindNothingFound)});
    Open(true, "X", "LONGER");
    FindButton()->click();
    EXPECT_EQ(Bytes(), "LYCD.XYCD");
}

TEST_F(FindDialogTest, ReplaceAllEndsClosesAndIsUndoneStepByStep) {
    Load("AB.AB.AB");
    Open(true, "AB", "AB");
    // Replacing a match with identical bytes changes nothing and records no undo step; the run
    // still ends with the nothing-found message.
    ReplaceAllButton()->click();
    EXPECT_EQ(messages.Take(), std::vector<Shown>{Information(app::kFindNothingFound)});
    EXPECT_EQ(Bytes(), "AB.AB.AB");
    EXPECT_FALSE(Core().CanUndo());

    // With case ignored, "ab" finds all three "AB". The run ends with the nothing-found message
    // and closes the dialog.
    Open(true, "ab", "xY", {.ignoreCase = true});
    ReplaceAllButton()->click();
    EXPECT_EQ(messages.Take(), std::vector<Shown>{Information(app::kFindNothingFound)});
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(Bytes(), "xY.xY.xY");
    // Each replacement is its own undo step, undone last first.
    for (const char* expected : {"xY.xY.AB", "xY.AB.AB", "AB.AB.AB"}) {
        ASSERT_TRUE(Core().Undo());
        EXPECT_EQ(Bytes(), expected);
    }

    // If Replace All finds nothing at all, the dialog stays open.
    Open(true, "none", "x");
    ReplaceAllButton()->click();
    EXPECT_EQ(messages.Take(), std::vector<Shown>{Information(app::kFindNothingFound)});
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(FindDialogTest, ReplacesInTheEncodingOfTheView) {
    struct Case {
        const char* name;
        HexTranslationKind translation;
        bool unicode;
        std::string document;
        std::string expected;
    };
    // The search and replacement texts are encoded the way the view shows bytes: the DOS code page
    // for tkDos8, two bytes per character in Unicode view. Replace All then overwrites both
    // occurrences.
    const Case cases[] = {
        {"DOS", HexTranslationKind::tkDos8, false, "\x8C\xA8\xE0.\x8C\xA8\xE0",
         "\x84\xAE\xAC.\x84\xAE\xAC"},
        {"unicode", HexTranslationKind::tkAsIs, true, std::string("\x1C\x04\x38\x04\x40\x04.\0", 8),
         std::string("\x14\x04\x3E\x04\x3C\x04.\0", 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Core().SetUnicodeChars(false);
        Load(c.document);
        Core().SetUnicodeChars(c.unicode);
        Core().SetTranslation(c.translation);
        Open(true, "Мир", "Дом");
        ReplaceAllButton()->click();
        EXPECT_EQ(Bytes(), c.expected);
        EXPECT_EQ(messages.Take(), std::vector<Shown>{Information(app::kFindNothingFound)});
    }
}

// Replace All lets pending events run, but user input reaches no window but its progress box, so
// no second command can start inside it.
TEST_F(FindDialogTest, ReplaceAllTakesNoUserInputBeforeItsProgressBox) {
    // 200 "A." pairs give Replace All enough matches to run several event-loop turns.
    std::string document;
    for (int i = 0; i < 200; ++i) {
        document += "A.";
    }
    Load(document);
    dialog->SetPacing({std::chrono::milliseconds(0), std::chrono::hours(1)});
    Open(true, "A", "B");
    // ready is always true, so the keys are sent on the first idle turn inside Replace All. The
    // search edit must still read "A" afterwards, and every "A" must be replaced.
    DuringReplaceAll typing([] { return true; }, [this] { QTest::keyClicks(SearchEdit(), "xyz"); });
    ReplaceAllButton()->click();
    EXPECT_TRUE(typing.Done());
    EXPECT_EQ(SearchEdit()->text(), "A");
    EXPECT_EQ(Bytes().find('A'), std::string::npos);
    EXPECT_EQ(messages.Take(), std::vector<Shown>{Information(app::kFindNothingFound)});
}

TEST_F(FindDialogTest, ReplaceAllCancelledFromItsProgressBoxKeepsItsReplacements) {
    std::string document;
    for (int i = 0; i < 200; ++i) {
        document += "A.";
    }
    Load(document);
    dialog->SetPacing({std::chrono::milliseconds(0), std::chrono::milliseconds(0)});
    Open(true, "A", "B");
    const auto progress = [this] {
        return dialog->findChild<QProgressDialog*>();
    };
    // Waits until the progress box is shown, then tries typing into the search edit and clicks the
    // box's Cancel button, whose label is checked too.
    DuringReplaceAll cancelling([&] { return progress() != nullptr && progress()->isVisible(); },
                                [&] {
                                    QTest::keyClicks(SearchEdit(), "xyz");
                                    auto* cancel = progress()->findChild<QPushButton*>();
                                    ASSERT_NE(cancel, nullptr);
                                    EXPECT_EQ(cancel->text(), "Отмена");
                                    QTest::mouseClick(cancel, Qt::LeftButton);
                                });
    ReplaceAllButton()->click();
    ASSERT_TRUE(cancelling.Done());
    EXPECT_EQ(SearchEdit()->text(), "A");
    // Cancelling shows no message, closes the dialog, and destroys the progress box.
    EXPECT_TRUE(messages.Take().empty());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(progress(), nullptr);

    const std::string replaced = Bytes();
    const std::size_t count = std::count(replaced.begin(), replaced.end(), 'B');
    // Cancel must land after at least one replacement and before the last one.
    ASSERT_GE(count, 1u);
    ASSERT_LT(count, 200u);
    // Matches are replaced front to back, so the first A left sits at 2 × count. Undo removes only
    // the last replacement, moving the first A back to 2 × (count − 1).
    EXPECT_EQ(replaced.find('A'), 2 * count);
    ASSERT_TRUE(Core().Undo());
    EXPECT_EQ(Bytes().find('A'), 2 * (count - 1));
}

} // namespace
} // namespace quillon
