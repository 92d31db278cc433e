#pragma once

#include "app/phone_documents.h"
#include "phone/moto_p2k_mode.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace quillon::app {

// Asks for a phone in P2K mode and the name of a file on it (/X/Y) or of a seem (XXXX_YYYY).
// The first line of the phone list only says how many phones there are; line k is phone k - 1
// of the P2K list.
class PhoneOpenDialog : public QDialog {
public:
    static constexpr int kFileMode = 0;
    static constexpr int kSeemMode = 1;

    PhoneOpenDialog(MotoP2KMode& phones, PhoneMessages& messages, QWidget* parent = nullptr);

    // Shows the dialog modally for a phone file (kFileMode) or a seem (kSeemMode); true when the
    // user confirmed a phone and a name.
    bool Execute(int mode);
    // Whether "Ок" may close the dialog; tells the user what is missing.
    bool CheckSelection();
    // Rebuilds the phone list from the phones present now, reading each one's model, and selects
    // the first line.
    void RefreshPhoneList();

    bool OpenFileMode() const { return openFileMode_; }
    // The chosen phone's index in the P2K list, -1 for none.
    int PhoneIndex() const;
    QString ObjectName() const;

private:
    void BuildControls();
    void Confirm();
    void ShowHelp();

    MotoP2KMode& phones_;
    PhoneMessages& messages_;
    bool openFileMode_ = true;
    bool openConfirmed_ = false;
    QGroupBox* phoneGroup_ = nullptr;
    QComboBox* phoneList_ = nullptr;
    QGroupBox* nameGroup_ = nullptr;
    QLineEdit* nameEdit_ = nullptr;
    QToolButton* helpButton_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
};

} // namespace quillon::app
