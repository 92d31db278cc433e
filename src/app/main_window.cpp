#include "app/main_window.h"

#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>

#include "app/action_table.h"
#include "app/document_commands.h"
#include "app/edit_commands.h"
#include "app/editor_events.h"
#include "app/help_commands.h"
#include "app/phone_components.h"
#include "app/position_commands.h"
#include "app/print_preview_dialog.h"
#include "app/view_commands.h"
#include "editor/widget/hex_editor_ex.h"

namespace quillon::app {

namespace {

constexpr int kDesignWidth = 696;
constexpr int kDesignHeight = 484;
constexpr int kPanelWidth = 193;

} // namespace

MainWindow::MainWindow(const AppServices& services, QWidget* parent)
    : QMainWindow(parent), services_(services) {
    setObjectName("MainWindow");
    if (services_.prompts == nullptr) {
        ownPrompts_ = std::make_unique<DesktopPrompts>();
        services_.prompts = ownPrompts_.get();
    }
    context_.window = this;
    context_.prompts = services_.prompts;

    setWindowTitle(QString::fromUtf8("Quillon v%1").arg(QString::fromUtf8(kVersion)));
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(0xDA, 0xDA, 0xDA));
    setPalette(background);

    actions_ = std::make_unique<ActionSet>(this);
    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setObjectName("sSplitter1");
    infoPanel_ = new QWidget(splitter_);
    infoPanel_->setObjectName("pInfo");
    infoPanel_->setMinimumWidth(kPanelWidth);
    infoPanel_->hide();
    editor_ = new HexEditorEx(splitter_);
    editor_->setObjectName("HexEdit");
    splitter_->addWidget(infoPanel_);
    splitter_->addWidget(editor_);
    splitter_->setStretchFactor(1, 1);
    splitter_->setCollapsible(0, false);
    setCentralWidget(splitter_);
    SetUpEditor();

    phones_ = PhoneComponents::Create(services_);
    events_ = new EditorEvents(*editor_, this);
    documents_ = new DocumentCommands(*actions_, *editor_, *events_, context_, this);
    edit_ = new EditCommands(*actions_, *editor_, *events_, context_, this);
    view_ = new ViewCommands(*actions_, *editor_, context_, this);
    view_->SetInfoPanel(infoPanel_, nullptr);
    find_ = new FindCommands(*actions_, context_, this);
    help_ = new HelpCommands(*actions_, context_, this);
    BuildMenus();
    documents_->SetPrintPreviewHandler([this] {
        PrintPreviewDialog dialog(*editor_, this);
        dialog.exec();
    });
    connect(documents_, &DocumentCommands::DocumentOpened, this,
            [this] { positions_->ClearMarks(); });

    resize(kDesignWidth, kDesignHeight);
    CenterOnScreen();
    setMinimumSize(kDesignWidth, kDesignHeight);
    LoadSettings();
}

MainWindow::~MainWindow() = default;

void MainWindow::SetUpEditor() {
    HexEditorEx& editor = *editor_;
    HexEditorCore& core = editor.Core();
    core.SetBytesPerRow(16);
    core.SetBytesPerColumn(1);
    core.SetTranslation(HexTranslationKind::tkAsIs);
    core.SetOffsetFormat("!10:|");
    QFont font(QStringLiteral("Courier New"));
    font.setPixelSize(15);
    editor.SetFont(font);
    core.SetNoSizeChange(true);
    core.SetAllowInsertMode(false);
    editor.SetDrawGridLines(false);
    editor.SetDrawGutter3D(false);
    core.SetShowRuler(true);
    editor.SetShowPositionIfNotFocused(true);
    editor.SetFocusFrame(true);
    editor.SetCreateBackup(false);
    editor.SetBackupExtension(".bak");
    editor.SetFlushClipboardAtShutDown(true);
    editor.SetSupportsOtherClipFormats(false);
    editor.SetZoomOnWheel(false);
    HexPrintOptions& print = editor.PrintOptions();
    print.SetMarginLeft(20);
    print.SetMarginTop(15);
    print.SetMarginRight(25);
    print.SetMarginBottom(25);
    print.SetFlags(HexPrintFlag::pfSelectionBold | HexPrintFlag::pfMonochrome);
    editor.SetPrintFont(HexFont{font, clWindowText, 1});
    HexColors& colors = editor.Colors();
    colors.SetBackground(clWindow);
    colors.SetChangedBackground(clWindow);
    colors.SetChangedText(clRed);
    colors.SetCursorFrame(clNavy);
    colors.SetOffset(clMedGray);
    colors.SetOddColumn(clNavy);
    colors.SetEvenColumn(clNavy);
    colors.SetCurrentOffsetBackground(clGray);
    colors.SetOffsetBackGround(clWindow);
    colors.SetCurrentOffset(clBtnHighlight);
    colors.SetGrid(clBtnFace);
    colors.SetNonFocusCursorFrame(clAqua);
    editor.setFrameShape(QFrame::NoFrame);
    editor.viewport()->setCursor(Qt::IBeamCursor);
}

void MainWindow::BuildMenus() {
    for (const MenuEntry& entry : MainMenuLayout()) {
        QAction* action = actions_->Action(QString::fromUtf8(entry.action));
        if (!entry.IsSubmenu()) {
            menuBar()->addAction(action);
            continue;
        }
        QMenu* menu = menuBar()->addMenu(action->text());
        menu->setObjectName(action->objectName());
        FillMenu(menu, entry.children, *actions_);
    }
    toolBar_ = addToolBar(QStringLiteral("ToolBar"));
    toolBar_->setObjectName("ToolBar1");
    toolBar_->setMovable(false);
    FillToolBar(toolBar_, *actions_);

    offsetPopupMenu_ = new QMenu(this);
    offsetPopupMenu_->setObjectName("offSetPopupMenu");
    FillMenu(offsetPopupMenu_, OffsetPopupLayout(), *actions_);
    hexViewPopupMenu_ = new QMenu(this);
    hexViewPopupMenu_->setObjectName("HexViewPopupMenu");
    FillMenu(hexViewPopupMenu_, HexViewPopupLayout(), *actions_);
    editor_->SetOffsetPopupMenu(offsetPopupMenu_);
    editor_->SetPopupMenu(hexViewPopupMenu_);

    positions_ = new PositionCommands(
        *actions_, *editor_, menuBar()->findChild<QMenu*>("M5_Pos_Copy_Mark_Set"),
        menuBar()->findChild<QMenu*>("M5_Pos_Copy_Mark_Get"), context_, this);
    statusBar()->setObjectName("StatusBar1");
}

void MainWindow::CenterOnScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    const QRect area = screen->geometry();
    move((area.width() - width()) / 2, (area.height() - height()) / 2);
}

void MainWindow::LoadSettings() {
    positions_->CreateMarks(10);
    context_.Run([this] { documents_->Close(); });
}

} // namespace quillon::app
