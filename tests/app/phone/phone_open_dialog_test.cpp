/*
 * Tests PhoneOpenDialog, the modal dialog that lists P2K phones by model and asks for a file path
 * or a seem name. The fixture plugs in two simulated phones and only then builds the mode and the
 * dialog. ExecuteWith queues a callback that works the controls while Execute runs its modal loop,
 * and that callback then closes the dialog. Controls are found by object name, and shown messages
 * are collected in RecordedMessages.
 */
#include "app/phone_open_dialog.h"

#include "phone_rack.h"
#include "recorded_messages.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

namespace quillon::app {
namespace {

const char* const kNoObject = "Ошибка! Не выбран объект открытия";
const char* const kNoPhone = "Ошибка! Телефон не выбран";

QStringList Lines(const QComboBox& box) {
    QStringList lines;
    for (int i = 0; i < box.count(); ++i) {
        lines << box.itemText(i);
    }
    return lines;
}

// The dialog over two simulated phones, an E398 and a V3x.
class PhoneOpenDialogTest : public ::testing::Test {
protected:
    PhoneOpenDialogTest() {
        rack.Plug(1, "E398");
        rack.Plug(2, "V3x");
        // Built here, after plugging, so the mode sees both phones; members are destroyed in
        // reverse order, so the dialog, which refers to the mode and messages, goes first.
        phones = std::make_unique<MotoP2KMode>(rack.source, rack, clock);
        dialog = std::make_unique<PhoneOpenDialog>(*phones, messages);
    }

    QComboBox& PhoneList() { return *dialog->findChild<QComboBox*>("sComboBox1"); }
    QLineEdit& NameEdit() { return *dialog->findChild<QLineEdit*>("sEdit1"); }
    QPushButton& Button(const char* name) { return *dialog->findChild<QPushButton*>(name); }

    // Runs `whileShown` once the dialog is up; it must end by closing the dialog.
    bool ExecuteWith(int mode, const std::function<void()>& whileShown) {
        // A zero timer fires only once an event loop runs, here the modal loop inside Execute, and
        // tying it to the dialog drops the call if the dialog is gone. If the callback does not
        // close the dialog, Execute never returns.
        QTimer::singleShot(0, dialog.get(), whileShown);
        return dialog->Execute(mode);
    }

    void Choose(int line, const QString& name) {
        PhoneList().setCurrentIndex(line);
        NameEdit().setText(name);
    }

    PhoneRack rack;
    sim::ManualClock clock;
    std::unique_ptr<MotoP2KMode> phones;
    RecordedMessages messages;
    std::unique_ptr<PhoneOpenDialog> dialog;
};

TEST_F(PhoneOpenDialogTest, HasItsCaptionSizeAndControls) {
    EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("Открытие файлов/сиим телефона"));
    EXPECT_EQ(dialog->size(), QSize(401, 190));
    EXPECT_EQ(dialog->findChild<QGroupBox*>("sGroupBox1")->title(), QString::fromUtf8("Телефон"));
    EXPECT_EQ(dialog->findChild<QGroupBox*>("sGroupBox2")->title(), QString::fromUtf8("Окрыть"));
    EXPECT_FALSE(PhoneList().isEditable());
    ASSERT_NE(dialog->findChild<QToolButton*>("sSpeedButton1"), nullptr);
    EXPECT_EQ(Button("sBitBtn2").text(), QString::fromUtf8("Ок"));
    EXPECT_EQ(Button("sBitBtn1").text(), QString::fromUtf8("Закрыть"));
    dialog->show();
    // Positions are compared after show, when the layout has placed the buttons.
    EXPECT_LT(Button("sBitBtn2").x(), Button("sBitBtn1").x());
}

TEST_F(PhoneOpenDialogTest, ListsEveryPhoneByItsModel) {
    dialog->RefreshPhoneList();
    EXPECT_EQ(Lines(PhoneList()),
              (QStringList{QString::fromUtf8("Выберите телефон [2]"), "E398 [#1]", "V3x [#2]"}));
    EXPECT_EQ(PhoneList().currentIndex(), 0);
    // The list is built without leaving either phone open.
    EXPECT_FALSE(phones->DeviseList().GetItem(0)->IsOpen());
    EXPECT_FALSE(phones->DeviseList().GetItem(1)->IsOpen());
}

TEST_F(PhoneOpenDialogTest, PhoneThatCannotBeOpenedHasNoModel) {
    rack.DriverOf(1).SetOpenError(EACCES);
    dialog->RefreshPhoneList();
    // A phone whose driver refuses to open still gets a line, with an empty model.
    EXPECT_EQ(PhoneList().itemText(1), " [#1]");
}

TEST_F(PhoneOpenDialogTest, PresetsTheNameByMode) {
    QString fileText;
    QString seemText;
    ExecuteWith(PhoneOpenDialog::kFileMode, [&] {
        fileText = NameEdit().text();
        Button("sBitBtn1").click();
    });
    ExecuteWith(PhoneOpenDialog::kSeemMode, [&] {
        seemText = NameEdit().text();
        Button("sBitBtn1").click();
    });
    EXPECT_EQ(fileText, "/a/");
    EXPECT_EQ(seemText, "XXXX_YYYY");
}

TEST_F(PhoneOpenDialogTest, OkWithAPhoneAndANameConfirms) {
    const bool confirmed = ExecuteWith(PhoneOpenDialog::kSeemMode, [&] {
        Choose(2, "0117_0001");
        Button("sBitBtn2").click();
    });
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(dialog->PhoneIndex(), 1);
    EXPECT_EQ(dialog->ObjectName(), "0117_0001");
    EXPECT_FALSE(dialog->OpenFileMode());
    EXPECT_TRUE(messages.errors.empty());
}

TEST_F(PhoneOpenDialogTest, CheckSelectionTellsWhatIsMissing) {
    dialog->RefreshPhoneList();
    const struct {
        int line;
        const char* name;
        const char* message; // null: the check passes
    } cases[] = {
        {0, "", kNoObject},   {1, "", kNoObject},        {0, "/a/x", kNoPhone},
        {1, "/a/x", nullptr}, {2, "0117_0001", nullptr},
    };
    for (const auto& c : cases) {
        messages.errors.clear();
        Choose(c.line, QString::fromUtf8(c.name));
        EXPECT_EQ(dialog->CheckSelection(), c.message == nullptr) << c.line << c.name;
        const std::vector<std::string> expected =
            c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{};
        EXPECT_EQ(messages.errors, expected) << c.line << c.name;
    }
}

TEST_F(PhoneOpenDialogTest, PhoneThatLeftIsNotChosen) {
    dialog->RefreshPhoneList();
    Choose(2, "/a/x");
    rack.Unplug(2);
    phones->DeviceChange(DeviceChangeKind::Removal);
    EXPECT_FALSE(dialog->CheckSelection());
    EXPECT_EQ(messages.errors, std::vector<std::string>{kNoPhone});
}

TEST_F(PhoneOpenDialogTest, FailedCheckKeepsTheDialogOpen) {
    bool stillShown = false;
    const bool confirmed = ExecuteWith(PhoneOpenDialog::kFileMode, [&] {
        // The file mode presets "/a/", so the name passes and the missing phone is what fails; Ok
        // then leaves the dialog shown.
        Button("sBitBtn2").click();
        stillShown = dialog->isVisible();
        Button("sBitBtn1").click();
    });
    EXPECT_TRUE(stillShown);
    EXPECT_FALSE(confirmed);
    EXPECT_EQ(messages.errors, std::vector<std::string>{kNoPhone});
}

TEST_F(PhoneOpenDialogTest, ClosingAfterAnEarlierConfirmationOpensNothing) {
    ASSERT_TRUE(ExecuteWith(PhoneOpenDialog::kFileMode, [&] {
        Choose(1, "/a/b");
        Button("sBitBtn2").click();
    }));
    // Each Execute reports its own outcome, and an earlier confirmation does not carry over.
    EXPECT_FALSE(ExecuteWith(PhoneOpenDialog::kFileMode, [&] { Button("sBitBtn1").click(); }));
}

TEST_F(PhoneOpenDialogTest, HelpExplainsTheNameOfTheMode) {
    ExecuteWith(PhoneOpenDialog::kFileMode, [&] {
        // Help shows information, not an error, with a text that depends on the mode.
        dialog->findChild<QToolButton*>("sSpeedButton1")->click();
        Button("sBitBtn1").click();
    });
    ExecuteWith(PhoneOpenDialog::kSeemMode, [&] {
        dialog->findChild<QToolButton*>("sSpeedButton1")->click();
        Button("sBitBtn1").click();
    });
    EXPECT_EQ(messages.information,
              (std::vector<std::string>{
                  "Вводите значение формата /X/Y\r\nгде X - диск в телефоне,\r\nгде Y - путь к "
                  "файлу",
                  "Вводите значение формата XXXX_YYYY\r\nгде XXXX - номер сиим,\r\nгде YYYY - "
                  "номер записи"}));
    EXPECT_TRUE(messages.errors.empty());
}

} // namespace
} // namespace quillon::app
