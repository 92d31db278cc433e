/*
 * Builds the fixed-size find and replace form, switches it between its find and replace layouts,
 * copies its controls into the FindReplace command and runs that command, showing the command's
 * messages as message boxes. A search starts from a button, from Enter in either edit, or from
 * FindNext without the form showing, and each path goes through RunSearch, which reads the options
 * first. Replace All also runs inside a ReplaceAllPump, which lets the event loop turn between
 * replacements while holding back user input, and releases it before any message appears. Pacing
 * set through SetPacing applies from the next Replace All.
 */
#include "app/find_replace_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QWindow>

#include "editor/widget/hex_editor_ex.h"

namespace quillon {
namespace {

constexpr int kClientWidth = 423;
constexpr int kClientHeight = 157;
constexpr int kButtonWidth = 79;
// The form is laid out for an 8-point dialog font; larger system fonts would clip its captions.
constexpr int kFontPointSize = 8;
// Buttons share one row. In replace mode Find sits at 156, Replace All at 239 and Close at 322,
// each 79 wide with 4 pixels between them. In find mode Replace All is hidden and Find takes its
// place at 239.
constexpr int kButtonHeight = 25;
constexpr int kButtonTop = 124;
constexpr int kFindButtonLeftInFindMode = 239;
constexpr int kFindButtonLeftInReplaceMode = 156;
constexpr int kReplaceAllLeft = 239;
constexpr int kCloseLeft = 322;
// In find mode the find edit spans the width both edits share, 16 to 401. In replace mode it
// shrinks to 185, so it ends before the replace edit at 216.
constexpr int kFindEditWidthInFindMode = 385;
constexpr int kFindEditWidthInReplaceMode = 185;

// These are the events the pump drops for every window except its progress box: mouse, keys and
// shortcuts, wheel, context menu, touch, tablet, and drag and drop. This way no click or key can
// start a second command while Replace All runs.
bool IsUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

QGroupBox* NamedGroup(const QString& title, const char* name, QWidget* parent) {
    auto* group = new QGroupBox(title, parent);
    group->setObjectName(name);
    return group;
}

// Sets the name and position of a widget that already has its parent and hands it back, so each
// control is created, named and placed in one expression.
template <typename Widget> Widget* Named(Widget* widget, const char* name, const QRect& geometry) {
    widget->setObjectName(name);
    widget->setGeometry(geometry);
    return widget;
}

QPushButton* Button(const QString& caption, const char* name, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // Enter belongs to the edits, which run the search; a default button would run it twice.
    button->setAutoDefault(false);
    return button;
}

} // namespace

// Replace All's share of the event loop. Pending events run every eventInterval, user input
// excluded, so the windows repaint but no second command starts; after progressDelay a modal
// progress box shows how far the passes are and lets the user stop them. From then on its own
// input is let through, and every other window's is dropped.
class FindReplaceDialog::ReplaceAllPump : public QObject, public app::ReplaceAllMonitor {
public:
    // On the application object the filter sees events for every object before they are delivered.
    // Both timers start here, so the progress delay counts from the start of the command.
    ReplaceAllPump(QWidget& owner, const ReplaceAllPacing& pacing)
        : owner_(owner), pacing_(pacing) {
        qApp->installEventFilter(this);
        running_.start();
        sinceEvents_.start();
    }
    ~ReplaceAllPump() override { Ended(); }
    ReplaceAllPump(const ReplaceAllPump&) = delete;
    ReplaceAllPump& operator=(const ReplaceAllPump&) = delete;

    // Counts every replacement but turns the event loop only once eventInterval has passed since
    // the last turn, so short runs pay little more than clock reads. Before the box exists,
    // processEvents skips user input. Once it exists, all events run so its Cancel button works,
    // while the filter still drops input aimed at other windows. Returning false after a cancel
    // ends Replace All and keeps the replacements already made.
    bool Replaced(std::int32_t position, std::int32_t rangeStart, std::int32_t rangeEnd) override {
        ++replaced_;
        if (Elapsed(sinceEvents_) < pacing_.eventInterval) {
            return true;
        }
        sinceEvents_.restart();
        // Example with the default pacing of 20 ms and 500 ms: the first turn at or after 500 ms
        // of running shows the box. Before that there is no box and no way to cancel.
        if (!progress_ && Elapsed(running_) >= pacing_.progressDelay) {
            ShowProgress();
        }
        if (progress_) {
            progress_->setLabelText(QStringLiteral("Заменено: %1").arg(replaced_));
            progress_->setValue(Percent(position, rangeStart, rangeEnd));
        }
        QCoreApplication::processEvents(progress_ ? QEventLoop::AllEvents
                                                  : QEventLoop::ExcludeUserInputEvents);
        // False only after the user pressed Cancel in the box; the command then stops between two
        // replacements.
        return !(progress_ && progress_->wasCanceled());
    }

    // Input reaches the windows again before any message of the command is shown.
    void Ended() override {
        qApp->removeEventFilter(this);
        progress_.reset();
    }

protected:
    // Returning true swallows the event. Spontaneous close events come from the window system,
    // such as a title-bar close button, so no window can be closed mid-run, while close calls made
    // by the program still pass. Anything aimed at the progress box or its children is let
    // through.
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool windowClose = event->type() == QEvent::Close && event->spontaneous();
        return (IsUserInput(event->type()) || windowClose) && !InProgressBox(watched);
    }

private:
    static std::chrono::milliseconds Elapsed(const QElapsedTimer& timer) {
        return std::chrono::milliseconds(timer.elapsed());
    }

    // Gives the position as a percentage of the inclusive range, computed in 64 bits so that the
    // span of a full 32-bit range cannot overflow. Example: range 100..199 and position 150 give
    // span 100 and (150 - 100) * 100 / 100 = 50. An empty or inverted range gives 0.
    static int Percent(std::int32_t position, std::int32_t rangeStart, std::int32_t rangeEnd) {
        const std::int64_t span = std::int64_t{rangeEnd} - rangeStart + 1;
        return span <= 0 ? 0 : static_cast<int>((std::int64_t{position} - rangeStart) * 100 / span);
    }

    // The box stays until Ended resets it. With autoClose and autoReset off it keeps showing at
    // 100 percent, and a minimum duration of 0 shows it at once instead of after the progress
    // dialog's own waiting time. Application modality keeps the other windows from taking input
    // while it is up.
    void ShowProgress() {
        progress_ = std::make_unique<QProgressDialog>(QStringLiteral("Заменено: 0"),
                                                      QStringLiteral("Отмена"), 0, 100, &owner_);
        progress_->setObjectName("ReplaceAllProgress");
        progress_->setWindowTitle(QStringLiteral("Поиск / Замена"));
        progress_->setWindowModality(Qt::ApplicationModal);
        progress_->setAutoClose(false);
        progress_->setAutoReset(false);
        progress_->setMinimumDuration(0);
        progress_->show();
    }

    // Input for the box arrives either at one of its widgets or at its native window, which is a
    // QWindow rather than a QWidget and so is compared by handle.
    bool InProgressBox(QObject* watched) const {
        if (!progress_) {
            return false;
        }
        if (auto* widget = qobject_cast<QWidget*>(watched)) {
            return widget == progress_.get() || progress_->isAncestorOf(widget);
        }
        return watched == progress_->windowHandle();
    }

    QWidget& owner_;
    // Held by reference, since the pump lives only for one Replace All inside the dialog that owns
    // the pacing.
    const ReplaceAllPacing& pacing_;
    QElapsedTimer running_;
    QElapsedTimer sinceEvents_;
    std::int64_t replaced_ = 0;
    std::unique_ptr<QProgressDialog> progress_;
};

// The command gets the dialog itself as its message sink, through the private FindMessages base.
// The form starts in the find layout, and ShowFindDialog places the controls again on every
// opening.
FindReplaceDialog::FindReplaceDialog(HexEditorEx& editor, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      command_(editor.Core(), *this) {
    setObjectName("FindReplaceDialog");
    setWindowTitle(QStringLiteral("Поиск / Замена"));
    setFixedSize(kClientWidth, kClientHeight);
    QFont dialogFont = font();
    dialogFont.setPointSize(kFontPointSize);
    setFont(dialogFont);
    BuildControls();
    PlaceControls(false);
}

FindReplaceDialog::~FindReplaceDialog() = default;

// Every control is a child of one group box that fills the client area. The find and replace edits
// overlap in find mode; PlaceControls then hides the replace edit and widens the find edit over
// it.
void FindReplaceDialog::BuildControls() {
    searchGroup_ = NamedGroup(QStringLiteral("Поиск"), "SearchGroup", this);
    searchGroup_->setGeometry(0, 0, kClientWidth, kClientHeight);
    findLabel_ =
        Named(new QLabel(QStringLiteral("Найти"), searchGroup_), "sLabel1", QRect(16, 18, 120, 16));
    findEdit_ = Named(new QLineEdit(searchGroup_), "sEdit1", QRect(16, 34, 385, 22));
    replaceLabel_ = Named(new QLabel(QStringLiteral("Заменить"), searchGroup_), "sLabel2",
                          QRect(216, 18, 120, 16));
    replaceEdit_ = Named(new QLineEdit(searchGroup_), "sEdit2", QRect(216, 34, 185, 22));
    findLabel_->setBuddy(findEdit_);
    replaceLabel_->setBuddy(replaceEdit_);

    optionsGroup_ = NamedGroup(QStringLiteral("Опции"), "OptionsGroup", searchGroup_);
    optionsGroup_->setGeometry(16, 62, 185, 56);
    inSelectionBox_ = Named(new QCheckBox(QStringLiteral("Поиск в выделенном"), optionsGroup_),
                            "sCheckBox1", QRect(8, 18, 170, 17));
    ignoreCaseBox_ = Named(new QCheckBox(QStringLiteral("Игнорирование регистра"), optionsGroup_),
                           "sCheckBox2", QRect(8, 36, 170, 17));

    kindGroup_ = NamedGroup(QStringLiteral("Вид поиска"), "sRadioGroup1", searchGroup_);
    kindGroup_->setGeometry(216, 62, 185, 56);
    textKind_ = Named(new QRadioButton(QStringLiteral("Поиск текста"), kindGroup_),
                      "sRadioGroup1Text", QRect(8, 18, 170, 17));
    hexKind_ = Named(new QRadioButton(QStringLiteral("Поиск HEX значения"), kindGroup_),
                     "sRadioGroup1Hex", QRect(8, 36, 170, 17));
    // Text search is the starting kind. The two radio buttons share one parent and so exclude each
    // other, which is why reading hexKind_ alone decides the kind.
    textKind_->setChecked(true);

    findButton_ = Button(QStringLiteral("Найти"), "sBitBtn2", searchGroup_);
    replaceAllButton_ = Button(QStringLiteral("Заменить всё"), "sBitBtn3", searchGroup_);
    replaceAllButton_->setGeometry(kReplaceAllLeft, kButtonTop, kButtonWidth, kButtonHeight);
    closeButton_ = Button(QStringLiteral("Закрыть"), "sBitBtn1", searchGroup_);
    closeButton_->setGeometry(kCloseLeft, kButtonTop, kButtonWidth, kButtonHeight);

    connect(findButton_, &QPushButton::clicked, this, &FindReplaceDialog::FindClicked);
    connect(replaceAllButton_, &QPushButton::clicked, this, &FindReplaceDialog::ReplaceAllClicked);
    // Close rejects the dialog, and a search that asks to close accepts it. Both only hide the
    // dialog, which is kept for reuse.
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::reject);
    // Enter in either edit runs the same search as the left button, which in replace mode includes
    // a replacement.
    connect(findEdit_, &QLineEdit::returnPressed, this, &FindReplaceDialog::FindClicked);
    connect(replaceEdit_, &QLineEdit::returnPressed, this, &FindReplaceDialog::FindClicked);
}

void FindReplaceDialog::PlaceControls(bool replace) {
    replaceLabel_->setVisible(replace);
    replaceEdit_->setVisible(replace);
    replaceAllButton_->setVisible(replace);
    // The caption follows the layout only. What the button does is decided by the command's mode
    // set in ShowFindDialog.
    findButton_->setText(replace ? QStringLiteral("Заменить") : QStringLiteral("Найти"));
    findButton_->setGeometry(replace ? kFindButtonLeftInReplaceMode : kFindButtonLeftInFindMode,
                             kButtonTop, kButtonWidth, kButtonHeight);
    findEdit_->resize(replace ? kFindEditWidthInReplaceMode : kFindEditWidthInFindMode,
                      findEdit_->height());
}

// Centres the outer frame, title bar included, in the part of the primary screen not taken by
// panels. With no primary screen the dialog stays where it is.
void FindReplaceDialog::CenterOnScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

// Modes are reset on every opening: find or replace by the argument, and find-next off, so the
// first search is not a continuation after the selection. Focus goes to the cleared find edit, so
// typing and then Enter runs the search.
void FindReplaceDialog::ShowFindDialog(bool replace) {
    command_.SetModes(!replace, false);
    PlaceControls(replace);
    CenterOnScreen();
    findEdit_->clear();
    replaceEdit_->clear();
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
    findEdit_->setFocus();
}

// The modes set here stay until ShowFindDialog sets them again. The texts come from the edits as
// last typed, since nothing clears them between showings.
void FindReplaceDialog::FindNext() {
    command_.SetModes(true, true);
    RunSearch(false);
}

// DoSearch returns true when the command is done with the dialog, and accept then hides it.
void FindReplaceDialog::FindClicked() {
    if (RunSearch(false)) {
        accept();
    }
}

void FindReplaceDialog::ReplaceAllClicked() {
    if (RunSearch(true)) {
        accept();
    }
}

// Options are copied from the controls before every search. The pump exists only for the Replace
// All call and is destroyed when the try block ends, whether by return or by exception, so its
// filter is gone before the catch shows its box.
bool FindReplaceDialog::RunSearch(bool replaceAll) {
    TakeOptions();
    try {
        if (!replaceAll) {
            return command_.DoSearch(false);
        }
        ReplaceAllPump pump(*this, pacing_);
        return command_.DoSearch(true, &pump);
    } catch (const std::exception& error) {
        QMessageBox::critical(MessageParent(), QStringLiteral("Quillon"),
                              QString::fromUtf8(error.what()));
        return false;
    }
}

void FindReplaceDialog::TakeOptions() {
    app::FindOptions& options = command_.Options();
    // toStdString gives UTF-8, the encoding FindOptions expects its texts in.
    options.searchText = findEdit_->text().toStdString();
    options.replaceText = replaceEdit_->text().toStdString();
    options.inSelection = inSelectionBox_->isChecked();
    options.ignoreCase = ignoreCaseBox_->isChecked();
    options.kind = hexKind_->isChecked() ? app::FindKind::kHex : app::FindKind::kText;
}

// FindNext runs while the dialog is hidden, so its messages are then shown over the parent window.
QWidget* FindReplaceDialog::MessageParent() {
    return isVisible() ? this : parentWidget();
}

// Both boxes are modal and block until dismissed; the command's text is read as UTF-8.
void FindReplaceDialog::ShowError(const std::string& text) {
    QMessageBox::critical(MessageParent(), QStringLiteral("Quillon"), QString::fromStdString(text));
}

void FindReplaceDialog::ShowInformation(const std::string& text) {
    QMessageBox::information(MessageParent(), QStringLiteral("Quillon"),
                             QString::fromStdString(text));
}

} // namespace quillon
