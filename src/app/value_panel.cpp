/*
 * Builds the information panel from group boxes at fixed positions: a file group and a position
 * group of right-aligned ValueLabels, and two groups of four read-only fields for the Windows and
 * Motorola readings. The main window passes texts in through SetFileFacts and SetPositions.
 * UpdateValues either formats a given value or reads the editor's selection, and turns it through
 * ReadoutOf into the texts of both value groups. On every resize, pInfoResize widens the groups to
 * the panel and moves each value to the right edge of its group.
 */
#include "app/value_panel.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <span>

#include "app/value_readout.h"
#include "editor/widget/hex_editor_ex.h"
#include "platform/codepage/codepage.h"

namespace quillon::app {

namespace {

// Pixel layout of the panel; the tops and heights of the groups are passed in by the Build
// methods.
constexpr int kGroupLeft = 4;
constexpr int kGroupWidth = 183;
constexpr int kRightGap = 10;
constexpr int kCaptionLeft = 8;
constexpr int kCaptionGap = 6;
constexpr int kRowHeight = 17;
constexpr int kFieldLeft = 56;
constexpr int kFieldWidth = 121;
constexpr int kFieldHeight = 17;
// Tops of the HEX, DEC, BIT and CHAR rows in a value group, one kRowHeight apart.
constexpr int kFieldTops[] = {15, 32, 49, 66};
// The file and position values are drawn in 0xC08000 as the settings write colours
// (blue 0xC0, green 0x80).
const QColor kValueLabelColor(0x00, 0x80, 0xC0);

void SetHint(QWidget* widget, const QString& hint) {
    widget->setToolTip(hint);
    // The same text serves as the tooltip and as the status bar message.
    widget->setStatusTip(hint);
}

QLabel* MakeCaption(QGroupBox* group, const QString& text, int top) {
    auto* label = new QLabel(text, group);
    // Captions take their natural width, which MakeValueLabel uses to find where the value may
    // start.
    label->setGeometry(kCaptionLeft, top, label->sizeHint().width(), kRowHeight);
    return label;
}

// The character of the low byte in the system's ANSI code page; code 0 shows nothing.
QString CharText(std::uint8_t code) {
    return code == 0 ? QString() : QString(QChar(codepage::AnsiToUnicode(code)));
}

} // namespace

// A value as wide as its text, right-aligned in its group box and never reaching left of
// `minLeft` (the end of its caption); a text too long for that is shortened in the middle
// and shown whole in the hint.
class ValuePanel::ValueLabel : public QLabel {
public:
    ValueLabel(QGroupBox* group, const char* name, int top, int minLeft)
        : QLabel(group), minLeft_(minLeft) {
        setObjectName(name);
        setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QPalette colored = palette();
        colored.setColor(QPalette::WindowText, kValueLabelColor);
        setPalette(colored);
        // Only the row is fixed here; Place computes x and width from the group's current width.
        move(0, top);
        Place();
    }

    void SetFullText(const QString& text) {
        fullText_ = text;
        setToolTip(text);
        Place();
    }

    // Example: in a 183-pixel group, right is 173. With minLeft 64 the room is 109, so a 40-pixel
    // text gets a 41-pixel label at x 132, and a 150-pixel text is elided to fit 109.
    void Place() {
        const int right = parentWidget()->width() - kRightGap;
        // Clamped at 0 so that a group narrower than its caption gives an empty label rather than
        // a negative width.
        const int room = std::max(0, right - minLeft_);
        const int width = std::min(fontMetrics().horizontalAdvance(fullText_) + 1, room);
        setText(fontMetrics().elidedText(fullText_, Qt::ElideMiddle, room));
        setGeometry(right - width, y(), width, kRowHeight);
    }

private:
    int minLeft_;
    QString fullText_;
};

ValuePanel::ValuePanel(HexEditorEx& editor, QWidget* parent) : QWidget(parent), editor_(editor) {
    setObjectName("pInfo");
    setMinimumWidth(kDesignWidth);
    resize(kDesignWidth, 360);
    BuildFileGroup();
    BuildPositionGroup();
    windows_ = BuildValueGroup("sGroupBox3", "О значениях Windows", 173, "Win");
    motorola_ = BuildValueGroup("sGroupBox4", "О значениях Motorola", 263, "Moto");
    // The group boxes are recovered from their fields, since BuildValueGroup returns only the
    // fields.
    windowsGroup_ = static_cast<QGroupBox*>(windows_.hex->parentWidget());
    motorolaGroup_ = static_cast<QGroupBox*>(motorola_.hex->parentWidget());
    // Fills both value groups with the reading of 0 before anything is selected.
    UpdateValues(0, 2);
    // Lays the groups out for the width just set by resize().
    pInfoResize();
    hide();
}

QGroupBox* ValuePanel::MakeGroupBox(const char* name, const QString& title, int top, int height) {
    auto* group = new QGroupBox(title, this);
    group->setObjectName(name);
    group->setGeometry(kGroupLeft, top, kGroupWidth, height);
    return group;
}

ValuePanel::ValueLabel* ValuePanel::MakeValueLabel(QGroupBox* group, const char* name, int top,
                                                   const QString& caption) {
    // Without a caption, as for the folder and byte-count rows, the value may start at the group's
    // left margin.
    int minLeft = kCaptionLeft;
    if (!caption.isEmpty()) {
        // geometry().right() is the caption's last pixel column, hence the +1: a caption at x 8
        // that is 50 wide ends at 57, so its value may start at 64.
        minLeft = MakeCaption(group, caption, top)->geometry().right() + 1 + kCaptionGap;
    }
    return new ValueLabel(group, name, top, minLeft);
}

void ValuePanel::BuildFileGroup() {
    fileGroup_ = MakeGroupBox("sGroupBox1", "О файле", 1, 107);
    fileName_ = MakeValueLabel(fileGroup_, "lFileName", 17, "Имя файла");
    fileDir_ = MakeValueLabel(fileGroup_, "lFileDir", 34, {});
    dosFileName_ = MakeValueLabel(fileGroup_, "lDosFileName", 51, "DOS Имя:");
    fileSize_ = MakeValueLabel(fileGroup_, "lFileSize", 68, "Размер");
    fileSizeBytes_ = MakeValueLabel(fileGroup_, "lFileSizeBytes", 85, {});
}

void ValuePanel::BuildPositionGroup() {
    positionGroup_ = MakeGroupBox("sGroupBox2", "О позициях", 107, 56);
    position_ = MakeValueLabel(positionGroup_, "lPos", 17, "Текущая позиция");
    allPositions_ = MakeValueLabel(positionGroup_, "lAllPos", 34, "Всего");
}

ValuePanel::ValueGroup ValuePanel::BuildValueGroup(const char* name, const QString& title, int top,
                                                   const char* suffix) {
    QGroupBox* group = MakeGroupBox(name, title, top, 90);
    const struct {
        const char* kind;
        const char* caption;
        const char* hint;
    } rows[] = {
        {"Hex", "HEX", "Введите данные в HEX формате"},
        {"Dec", "DEC", "Введите данные в DEC формате"},
        {"Bit", "BIT", "Введите данные в BIT формате"},
        {"Char", "CHAR", "Не изменяемо"},
    };
    QLineEdit* fields[4];
    for (int i = 0; i < 4; ++i) {
        auto* field = new QLineEdit(group);
        // Object names such as lHexWin or lCharMoto join the row kind and the group suffix.
        field->setObjectName(QStringLiteral("l%1%2").arg(rows[i].kind, suffix));
        field->setReadOnly(true);
        field->setGeometry(kFieldLeft, kFieldTops[i], kFieldWidth, kFieldHeight);
        SetHint(field, rows[i].hint);
        auto* caption = MakeCaption(group, rows[i].caption, kFieldTops[i]);
        caption->setBuddy(field);
        fields[i] = field;
    }
    // The order matches ValueGroup: hex, decimal, bits, character.
    return {fields[0], fields[1], fields[2], fields[3]};
}

void ValuePanel::SetFileFacts(const QString& shownName, const QString& folder,
                              const QString& dosName, const QString& sizeText,
                              const QString& sizeBytesText) {
    const std::pair<ValueLabel*, const QString*> texts[] = {
        {fileName_, &shownName},          {fileDir_, &folder},
        {dosFileName_, &dosName},         {fileSize_, &sizeText},
        {fileSizeBytes_, &sizeBytesText},
    };
    for (const auto& [label, text] : texts) {
        label->SetFullText(*text);
    }
}

void ValuePanel::SetPositions(std::int32_t position, std::int32_t total) {
    position_->SetFullText(QString::number(position));
    allPositions_->SetFullText(QString::number(total));
}

void ValuePanel::UpdateValues(std::int32_t value, int digits) {
    SelectedValue selected{value, digits};
    // A negative value asks for the editor's selection; an empty document keeps the reading of 0.
    if (value < 0) {
        selected = {0, digits};
        HexEditorCore& core = editor_.Core();
        const std::int32_t length = core.DataLength();
        if (length > 0) {
            // Both ends are clamped into the data, so a selection end past the last byte reads up
            // to the last byte.
            const std::int32_t start = std::clamp(core.SelectionStart(), 0, length - 1);
            const std::int32_t end = std::clamp(core.SelectionEnd(), 0, length - 1);
            const std::int32_t lower = std::min(start, end);
            // The range is inclusive and may be given backwards: start 7 and end 3 read the five
            // bytes 3..7.
            const auto count = static_cast<std::size_t>(std::max(start, end) - lower + 1);
            selected = ReadSelectedValue(std::span(core.Data() + lower, count));
        }
    }
    const ValueReadout readout = ReadoutOf(selected);
    // Both groups are filled the same way, from the Windows and the Motorola halves of one
    // readout.
    const std::pair<const ValueGroup*, const ValueTexts*> groups[] = {
        {&windows_, &readout.windows},
        {&motorola_, &readout.motorola},
    };
    for (const auto& [group, texts] : groups) {
        group->hex->setText(QString::fromStdString(texts->hex));
        group->decimal->setText(QString::fromStdString(texts->decimal));
        group->bits->setText(QString::fromStdString(texts->bits));
        group->character->setText(CharText(texts->charCode));
    }
}

void ValuePanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    pInfoResize();
}

void ValuePanel::pInfoResize() {
    // A panel of kDesignWidth 193 gives groups 185 wide, with 4 pixels on each side.
    const int groupWidth = width() - 2 * kGroupLeft;
    for (QGroupBox* group : {fileGroup_, positionGroup_, windowsGroup_, motorolaGroup_}) {
        group->setGeometry(kGroupLeft, group->y(), groupWidth, group->height());
    }
    QWidget* const values[] = {
        fileName_,          fileDir_,      dosFileName_,      fileSize_,        fileSizeBytes_,
        position_,          allPositions_, windows_.hex,      windows_.decimal, windows_.bits,
        windows_.character, motorola_.hex, motorola_.decimal, motorola_.bits,   motorola_.character,
    };
    // Each control keeps its width and moves so that its right edge sits kRightGap inside its
    // group: a 121-wide field in a 185-wide group moves to x 54.
    for (QWidget* control : values) {
        control->move(control->parentWidget()->width() - control->width() - kRightGap,
                      control->y());
    }
}

} // namespace quillon::app
