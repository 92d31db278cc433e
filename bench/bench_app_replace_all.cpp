// Replace All over a 64 MiB document with 10 000 and 100 000 matches, undo recording on, against
// one FindBytes pass over the same document in the same run. The editor is the real control
// (offscreen), and pending events run every 20 ms during Replace All, as in the dialog.
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>

#include <QApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include "app/find_replace.h"
#include "editor/core/hex_memory_stream.h"
#include "editor/widget/hex_editor_ex.h"

namespace {

constexpr std::int32_t kDocumentSize = 64 << 20;
constexpr std::string_view kPattern = "quillon!";
constexpr std::string_view kReplacement = "QUILLON!";
constexpr std::string_view kAbsentPattern = "quillon?";

// Random bytes without a 'q', so that the only matches are the ones placed, evenly spaced.
std::string Document(std::int64_t matches) {
    std::mt19937_64 random(7);
    std::string document(kDocumentSize, '\0');
    for (char& byte : document) {
        byte = static_cast<char>(random());
        if (byte == 'q') {
            byte = 'p';
        }
    }
    const std::int64_t spacing = kDocumentSize / matches;
    for (std::int64_t i = 0; i < matches; ++i) {
        document.replace(static_cast<std::size_t>(i * spacing), kPattern.size(), kPattern);
    }
    return document;
}

// Made on first use, gone before the QApplication (destroying it later crashes).
std::unique_ptr<quillon::HexEditorEx> editor;

quillon::HexEditorEx& Editor() {
    if (!editor) {
        editor = std::make_unique<quillon::HexEditorEx>();
        editor->Core().SetNoSizeChange(true);
        editor->resize(1280, 800);
        editor->show();
        QApplication::processEvents();
    }
    return *editor;
}

void Load(quillon::HexEditorCore& core, const std::string& document) {
    quillon::HexMemoryStream stream;
    stream.Write(document.data(), document.size());
    core.LoadStream(stream);
    QApplication::processEvents();
}

struct NoMessages : quillon::app::FindMessages {
    void ShowError(const std::string&) override {}
    void ShowInformation(const std::string&) override {}
};

// The dialog's share of the event loop: pending events, user input excluded, every 20 ms.
struct EventPump : quillon::app::ReplaceAllMonitor {
    EventPump() { sinceEvents.start(); }
    bool Replaced(std::int32_t, std::int32_t, std::int32_t) override {
        if (sinceEvents.elapsed() >= 20) {
            sinceEvents.restart();
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        return true;
    }
    QElapsedTimer sinceEvents;
};

void BM_ReplaceAll(benchmark::State& state) {
    const std::string document = Document(state.range(0));
    quillon::HexEditorCore& core = Editor().Core();
    NoMessages messages;
    quillon::app::FindReplace command(core, messages);
    command.SetModes(false, false);
    command.Options().searchText = kPattern;
    command.Options().replaceText = kReplacement;
    for (auto _ : state) {
        state.PauseTiming();
        Load(core, document);
        state.ResumeTiming();
        EventPump pump;
        benchmark::DoNotOptimize(command.DoSearch(true, &pump));
    }
    if (core.Data()[0] != 'Q' || !core.CanUndo()) {
        state.SkipWithError("nothing was replaced");
    }
    state.counters["matches"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_ReplaceAll)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_FindBytesPass(benchmark::State& state) {
    const std::string document = Document(state.range(0));
    quillon::HexEditorCore& core = Editor().Core();
    Load(core, document);
    const std::string pattern = core.PreparePattern(std::string(kAbsentPattern), false, false);
    for (auto _ : state) {
        benchmark::DoNotOptimize(core.FindBytes(pattern.data(),
                                                static_cast<std::int32_t>(pattern.size()), 0,
                                                core.DataLength() - 1, false));
    }
}
BENCHMARK(BM_FindBytesPass)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    editor.reset();
    return 0;
}
