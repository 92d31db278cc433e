/*
 * Builds and runs the modal dialog that picks a P2K phone and a file path or seem name to open.
 * Execute rebuilds the phone list, talking to each phone for its model, sets the mode and a name
 * template, and runs exec. The "Ок" button validates through CheckSelection and accepts only when
 * it passes, so Execute returns true only after a successful check. The caller then reads
 * PhoneIndex and ObjectName.
 */
#include "app/phone_open_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/busy_cursor.h"

namespace quillon::app {

namespace {

const char* const kNoObjectMessage = "Ошибка! Не выбран объект открытия";
const char* const kNoPhoneMessage = "Ошибка! Телефон не выбран";
const char* const kFileHelp =
    "Вводите значение формата /X/Y\r\nгде X - диск в телефоне,\r\nгде Y - путь к файлу";
const char* const kSeemHelp =
    "Вводите значение формата XXXX_YYYY\r\nгде XXXX - номер сиим,\r\nгде YYYY - номер записи";

// The phone's model as it names itself; empty when it cannot be opened.
QString PhoneModel(MotoP2KModemItem& item) {
    // An item that fails to open still gets a line, with an empty model name.
    if (!item.Open()) {
        return {};
    }
    const std::string model = item.GetPhoneModel();
    item.Close();
    return QString::fromStdString(model);
}

} // namespace

PhoneOpenDialog::PhoneOpenDialog(MotoP2KMode& phones, PhoneMessages& messages, QWidget* parent)
    : QDialog(parent), phones_(phones), messages_(messages) {
    setObjectName("PhoneOpenDialog");
    setWindowTitle(QString::fromUtf8("Открытие файлов/сиим телефона"));
    BuildControls();
    // The size is fixed after the controls and layouts are built.
    setFixedSize(401, 190);
}

void PhoneOpenDialog::BuildControls() {
    phoneGroup_ = new QGroupBox(QString::fromUtf8("Телефон"), this);
    phoneGroup_->setObjectName("sGroupBox1");
    phoneList_ = new QComboBox(phoneGroup_);
    phoneList_->setObjectName("sComboBox1");
    phoneList_->setEditable(false);
    auto* phoneLayout = new QHBoxLayout(phoneGroup_);
    phoneLayout->addWidget(phoneList_);

    nameGroup_ = new QGroupBox(QString::fromUtf8("Окрыть"), this);
    nameGroup_->setObjectName("sGroupBox2");
    nameEdit_ = new QLineEdit(nameGroup_);
    nameEdit_->setObjectName("sEdit1");
    helpButton_ = new QToolButton(nameGroup_);
    helpButton_->setObjectName("sSpeedButton1");
    helpButton_->setText("?");
    auto* nameLayout = new QHBoxLayout(nameGroup_);
    nameLayout->addWidget(nameEdit_, 1);
    nameLayout->addWidget(helpButton_);

    okButton_ = new QPushButton(QString::fromUtf8("Ок"), this);
    okButton_->setObjectName("sBitBtn2");
    // As the default button, OK is triggered by Enter and so also goes through Confirm.
    okButton_->setDefault(true);
    closeButton_ = new QPushButton(QString::fromUtf8("Закрыть"), this);
    closeButton_->setObjectName("sBitBtn1");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(okButton_);
    buttons->addWidget(closeButton_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(phoneGroup_);
    layout->addWidget(nameGroup_);
    layout->addStretch(1);
    layout->addLayout(buttons);

    connect(okButton_, &QPushButton::clicked, this, &PhoneOpenDialog::Confirm);
    // Closing rejects without touching openConfirmed_, which Execute has already reset to false.
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::reject);
    connect(helpButton_, &QToolButton::clicked, this, &PhoneOpenDialog::ShowHelp);
}

bool PhoneOpenDialog::Execute(int mode) {
    RefreshPhoneList();
    // Any mode other than kFileMode is treated as seem mode.
    openFileMode_ = mode == kFileMode;
    // The edit is prefilled with a template, so the empty-name check only fails if the user clears
    // it.
    nameEdit_->setText(openFileMode_ ? "/a/" : "XXXX_YYYY");
    // Reset before exec so that a confirmation from an earlier run does not carry over.
    openConfirmed_ = false;
    exec();
    return openConfirmed_;
}

bool PhoneOpenDialog::CheckSelection() {
    if (nameEdit_->text().isEmpty()) {
        messages_.ShowError(kNoObjectMessage);
        return false;
    }
    // The header line gives index -1, and a phone that left since the list was built leaves its
    // line pointing at no item; either is rejected when GetItem finds nothing.
    if (phones_.DeviseList().GetItem(PhoneIndex()) == nullptr) {
        messages_.ShowError(kNoPhoneMessage);
        return false;
    }
    return true;
}

void PhoneOpenDialog::RefreshPhoneList() {
    const BusyCursorScope busy; // reading the models talks to every phone
    MotoP2KModemList& list = phones_.DeviseList();
    phoneList_->clear();
    phoneList_->addItem(QString::fromUtf8("Выберите телефон [%1]").arg(list.Count()));
    for (int i = 0; i < list.Count(); ++i) {
        // Phone i appears on line i + 1 with its 1-based number, for example phone 0 as "[#1]".
        phoneList_->addItem(QString("%1 [#%2]").arg(PhoneModel(*list.GetItem(i))).arg(i + 1));
    }
    phoneList_->setCurrentIndex(0);
}

int PhoneOpenDialog::PhoneIndex() const {
    return phoneList_->currentIndex() - 1;
}

QString PhoneOpenDialog::ObjectName() const {
    return nameEdit_->text();
}

void PhoneOpenDialog::Confirm() {
    // On a failed check the dialog stays open so the user can correct the choice.
    openConfirmed_ = CheckSelection();
    if (openConfirmed_) {
        accept();
    }
}

void PhoneOpenDialog::ShowHelp() {
    // The help text follows the mode set by the last Execute.
    messages_.ShowInformation(openFileMode_ ? kFileHelp : kSeemHelp);
}

} // namespace quillon::app
