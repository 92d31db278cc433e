/*
 * Assembles the main window: a splitter holding the value panel and the hex editor, command
 * controllers that share one command context, the menus and tool bar, and the find, options and
 * print preview dialogs. The construction order matters. The menus must exist before the position
 * commands look up their submenus, the position commands must exist before the settings load, and
 * the dialogs are plugged into their commands' hooks last. The settings file supplies the start-up
 * state, applied by triggering the same actions the menus use, and it receives written settings
 * through the context.
 */
#include "app/main_window.h"

#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <iterator>

#include "app/action_table.h"
#include "app/document_commands.h"
#include "app/edit_commands.h"
#include "app/editor_events.h"
#include "app/find_replace_dialog.h"
#include "app/help_commands.h"
#include "app/options_dialog.h"
#include "app/phone_commands.h"
#include "app/phone_components.h"
#include "app/position_commands.h"
#include "app/print_preview_dialog.h"
#include "app/settings_file.h"
#include "app/value_panel.h"
#include "app/view_commands.h"
#include "editor/widget/hex_editor_ex.h"

namespace quillon::app {

namespace {

constexpr int kDesignWidth = 696;
constexpr int kDesignHeight = 484;

} // namespace

MainWindow::MainWindow(const AppServices& services, QWidget* parent)
    : QMainWindow(parent), services_(services) {
    setObjectName("MainWindow");
    // When the caller supplies no prompts, the window owns desktop prompts. Either way the context
    // uses services_.prompts, so that pointer is set before context_.prompts copies it below.
    if (services_.prompts == nullptr) {
        ownPrompts_ = std::make_unique<DesktopPrompts>();
        services_.prompts = ownPrompts_.get();
    }
    settings_ = std::make_unique<SettingsFile>(
        services_.settingsPath.isEmpty() ? SettingsFile::DefaultPath() : services_.settingsPath);
    context_.window = this;
    context_.prompts = services_.prompts;
    // Commands write settings through the context instead of the settings object. The lambda
    // reaches settings_ through this, so it works as long as the window exists.
    context_.writeSetting = [this](const QString& section, const QString& key,
                                   const QString& value) {
        settings_->WriteSetting(section, key, value);
    };

    setWindowTitle(QString::fromUtf8("Quillon v%1").arg(QString::fromUtf8(kVersion)));
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(0xDA, 0xDA, 0xDA));
    setPalette(background);

    actions_ = std::make_unique<ActionSet>(this);
    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setObjectName("sSplitter1");
    editor_ = new HexEditorEx(splitter_);
    editor_->setObjectName("HexEdit");
    infoPanel_ = new ValuePanel(*editor_, splitter_);
    infoPanel_->setObjectName("pInfo");
    infoPanel_->setMinimumWidth(ValuePanel::kDesignWidth);
    infoPanel_->resize(ValuePanel::kDesignWidth, infoPanel_->height());
    // The panel starts hidden; LoadSettings triggers the info panel action when the stored setting
    // asks for it.
    infoPanel_->hide();
    splitter_->addWidget(infoPanel_);
    splitter_->addWidget(editor_);
    // The panel gets its design width and the editor the rest of the 696-pixel design width.
    // Stretch factor 1 on index 1 gives all later growth to the editor, and the panel cannot be
    // collapsed away.
    splitter_->setSizes({ValuePanel::kDesignWidth, kDesignWidth - ValuePanel::kDesignWidth});
    splitter_->setStretchFactor(1, 1);
    splitter_->setCollapsible(0, false);
    setCentralWidget(splitter_);
    SetUpEditor();

    // Create may give no phone components; the phone commands are then never built and
    // phoneCommands_ stays empty.
    phones_ = PhoneComponents::Create(services_);
    // events_ is shared by the document and edit commands, so it is created before them and
    // deleted after them.
    events_ = new EditorEvents(*editor_, this);
    documents_ = new DocumentCommands(*actions_, *editor_, *events_, context_,
                                      services_.progressDelay, this);
    if (phones_) {
        phoneCommands_ =
            std::make_unique<PhoneCommands>(*phones_, services_.hotPlug, *documents_, context_);
        phoneCommands_->SetProgressDelay(services_.progressDelay);
    }
    edit_ = new EditCommands(*actions_, *editor_, *events_, context_, this);
    view_ = new ViewCommands(*actions_, *editor_, context_, this);
    view_->SetInfoPanel(infoPanel_);
    find_ = new FindCommands(*actions_, context_, this);
    help_ = new HelpCommands(*actions_, context_, this);
    BuildMenus();
    // Opening a document clears the position marks and refreshes the panel's file facts.
    // positions_ exists by then because BuildMenus creates it.
    connect(documents_, &DocumentCommands::DocumentOpened, this, [this] {
        positions_->ClearMarks();
        ShowDocumentFacts();
    });
    connect(events_, &EditorEvents::SelectionChanged, this, &MainWindow::ShowSelection);

    // The minimum size equals the starting design size, so the window never gets smaller than it
    // opened.
    resize(kDesignWidth, kDesignHeight);
    CenterOnScreen();
    setMinimumSize(kDesignWidth, kDesignHeight);
    // Settings load only after the menus and controllers exist, since they are applied through
    // actions and the position commands.
    LoadSettings();

    // The find dialog is created once and kept; the hooks only show it or repeat its search.
    findDialog_ = new FindReplaceDialog(*editor_, this);
    find_->SetHooks({[this] { findDialog_->ShowFindDialog(false); },
                     [this] { findDialog_->ShowFindDialog(true); },
                     [this] {
                         findDialog_->FindNext();
                     }});
    options_ = new OptionsDialog(*editor_, *settings_, this);
    options_->setObjectName("OptionsDialog");
    // Errors from the options dialog end in the context's error message.
    options_->OnError = [this](const std::exception& error) {
        context_.ShowError(QString::fromUtf8(error.what()));
    };
    help_->SetOptionsHandler([this] { options_->exec(); });
    printPreview_ = new PrintPreviewDialog(*editor_, this);
    printPreview_->setObjectName("PrintPreviewDialog");
    documents_->SetPrintPreviewHandler([this] { printPreview_->exec(); });
}

// The controllers let go of the editor's events before the editor goes with the widgets.
MainWindow::~MainWindow() {
    // The phone commands go first, as they were built on documents_ and the context.
    phoneCommands_.reset();
    delete documents_;
    delete edit_;
    delete view_;
    delete positions_;
    delete find_;
    delete help_;
    delete events_;
}

// Sets the editor's fixed start-up configuration: 16 bytes a row, one byte a column, translation
// as is, insert mode and size change off. The same Courier New font at 15 pixels serves both the
// screen and printing. LoadSettings can still change the view afterwards through
// ApplyViewSettings.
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
    // Prints the selection in bold and everything in monochrome.
    print.SetFlags(HexPrintFlag::pfSelectionBold | HexPrintFlag::pfMonochrome);
    editor.SetPrintFont(HexFont{font, clWindowText, 1});
    HexColors& colors = editor.Colors();
    colors.SetBackground(clWindow);
    // Changed bytes keep the window background and show in red text.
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
    // Entries without children become actions directly on the menu bar. A submenu takes its
    // action's text and object name.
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

    // Built after the menus are filled, since it looks up the mark set and get submenus by object
    // name. findChild searches all descendants and gives null when none matches.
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
    // Example: a 1920x1080 screen and the 696x484 design size put the window at (612, 298).
    const QRect area = screen->geometry();
    move((area.width() - width()) / 2, (area.height() - height()) / 2);
}

// Applies the settings file in its fixed order. Nothing is written meanwhile, and a value that
// does not convert falls back to its default instead of stopping the rest.
void MainWindow::LoadSettings() {
    const SettingsFile::LoadingSettingsScope loading(*settings_);
    const SettingsFile& settings = *settings_;
    // The mark count defaults to 10 and goes through ParseMarkCount before the marks are created.
    positions_->CreateMarks(ParseMarkCount(settings.ReadString("General", "MarkCount", "10")));
    context_.Run([this] { documents_->Close(); });
    if (settings.ReadString("Edit", "ReadOnly", "0") == "1") {
        // Stored choices are applied by triggering their actions, so the same handlers run as from
        // the menu.
        actions_->Action("M2_Edit_ReadOnly")->trigger();
    }
    if (settings.ReadString("View", "InfoPanel", "0") == "1") {
        actions_->Action("M4_View_Info")->trigger();
    }
    const int codePage = ParseCodePage(settings.ReadString("View", "CodePage", "0"));
    // A stored code page index outside kCodePageItems triggers nothing and leaves the current code
    // page.
    if (codePage >= 0 && codePage < static_cast<int>(std::size(kCodePageItems))) {
        actions_->Action(kCodePageItems[codePage])->trigger();
    }
    // Only the stored text "0" selects offset format 0; any other text selects 1.
    positions_->ChooseOffsetFormat(settings.ReadString("View", "OffSetView", "0") == "0" ? 0 : 1);
    context_.Run([this, &settings] { ApplyViewSettings(settings, *editor_); });
}

void MainWindow::ShowDocumentFacts() {
    const DocumentFacts& facts = documents_->Facts();
    // The size appears twice: formatted by FormatSize and as the raw byte count, for example "1024
    // b".
    infoPanel_->SetFileFacts(facts.info.shownName, facts.info.folder, facts.info.dosName,
                             FormatSize(facts.size), QString("%1 b").arg(facts.size));
    infoPanel_->SetPositions(facts.position, facts.length);
    infoPanel_->UpdateValues(0, 2);
}

void MainWindow::ShowSelection() {
    HexEditorCore& core = editor_->Core();
    // On every selection change the panel shows the selection start against the data length.
    infoPanel_->SetPositions(core.SelectionStart(), core.DataLength());
    infoPanel_->UpdateValues(-1, 2);
}

} // namespace quillon::app
