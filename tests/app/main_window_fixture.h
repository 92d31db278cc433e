/*
 * Builds the real MainWindow on demand over an AppServices whose prompts are a ScriptedPrompts and
 * whose settings file lies in a temporary folder. A test queues answers in the prompts and
 * triggers actions by object name. It then inspects the editor core, the document bytes, the
 * recorded prompts and the settings file. The window takes its settings path only when Window()
 * first builds it, so WriteSettings must come before that call. Resetting window and calling
 * Window() again builds a fresh window on the same file, as a next run would.
 */
#pragma once

// The real main window, offscreen, on scripted dialogs and a settings file of its own.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QLabel>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <deque>
#include <memory>
#include <vector>

#include "app/action_table.h"
#include "app/document_commands.h"
#include "app/main_window.h"
#include "app/position_commands.h"
#include "app/settings_file.h"
#include "app/user_prompts.h"
#include "editor/widget/hex_editor_ex.h"

namespace quillon::app::testing {

// Answers the commands' questions from queues and records what they showed.
class ScriptedPrompts : public UserPrompts {
public:
    struct Shown {
        MessageKind kind;
        QString text;
    };

    QString OpenFileName(QWidget*) override { return Next(openNames); }
    // The proposal is recorded before the answer is taken, so it is kept even when no save name is
    // queued.
    QString SaveFileName(QWidget*, const SaveProposal& proposal) override {
        proposals.push_back(proposal);
        return Next(saveNames);
    }
    QString InputText(QWidget*, const QString& caption, const QString& prompt,
                      const QString& defaultText) override {
        inputPrompts.push_back(caption + "|" + prompt + "|" + defaultText);
        // With no answers queued the default text comes back, as if the user accepted it; each
        // prompt is logged as caption|prompt|default.
        return inputAnswers.empty() ? defaultText : Next(inputAnswers);
    }
    void Message(QWidget*, MessageKind kind, const QString& text) override {
        messages.push_back({kind, text});
    }
    void OpenUrl(const QString& url) override { urls.push_back(url); }

    QStringList Errors() const {
        QStringList errors;
        for (const Shown& shown : messages) {
            if (shown.kind == MessageKind::Error) {
                errors.append(shown.text);
            }
        }
        return errors;
    }

    std::deque<QString> openNames;
    std::deque<QString> saveNames;
    std::deque<QString> inputAnswers;
    std::vector<SaveProposal> proposals;
    QStringList inputPrompts;
    std::vector<Shown> messages;
    QStringList urls;

private:
    // An empty queue yields an empty QString rather than failing, so an unprepared prompt gets an
    // empty answer.
    static QString Next(std::deque<QString>& queue) {
        if (queue.empty()) {
            return {};
        }
        QString next = queue.front();
        queue.pop_front();
        return next;
    }
};

class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest() { services.prompts = &prompts; }

    // The window, built on first use so that a test can prepare the settings file first.
    MainWindow& Window() {
        if (!window) {
            services.settingsPath = SettingsPath();
            window = std::make_unique<MainWindow>(services);
        }
        return *window;
    }
    HexEditorEx& Editor() { return Window().Editor(); }
    HexEditorCore& Core() { return Editor().Core(); }
    QAction* Action(const char* name) { return Window().Actions().Action(name); }
    // The action is dereferenced, so name must be an action the window's table holds.
    void Trigger(const char* name) { Action(name)->trigger(); }

    QString SettingsPath() const { return folder.filePath("Options.ini"); }
    void WriteSettings(const QByteArray& text) {
        QFile file(SettingsPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    QByteArray SettingsText() const {
        QFile file(SettingsPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QString Stored(const char* section, const char* key) {
        return SettingsFile(SettingsPath()).ReadString(section, key, "<none>");
    }

    QString WriteFile(const QString& name, const QByteArray& bytes) {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QByteArray ReadFile(const QString& path) {
        QFile file(path);
        // "<missing>" keeps an absent file apart from an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // Opens a computer file through File, Open, My computer, File.
    QString OpenComputerFile(const QString& name, const QByteArray& bytes) {
        const QString path = WriteFile(name, bytes);
        prompts.openNames.push_back(path);
        Trigger("M1_File_Open_Comp_File");
        return path;
    }
    QByteArray Document() {
        const auto* data = reinterpret_cast<const char*>(Core().Data());
        return QByteArray(data, Core().DataLength());
    }
    QString Label(const char* name) {
        auto* label = Window().findChild<QLabel*>(name);
        return label == nullptr ? "<no label>" : label->text();
    }
    // Lets the queued selection notification arrive.
    void Settle() { QApplication::processEvents(); }

    QTemporaryDir folder;
    ScriptedPrompts prompts;
    AppServices services;
    // Members are destroyed in reverse order, so the window goes first while the prompts, services
    // and temporary folder it uses still exist.
    std::unique_ptr<MainWindow> window;
};

} // namespace quillon::app::testing
