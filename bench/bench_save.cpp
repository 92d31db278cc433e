// Saving a large document: the rename path and the in-place path against writing the bytes once.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "editor/core/hex_editor_core.h"
#include "editor/core/hex_memory_stream.h"

namespace {

using quillon::HexEditorCore;

constexpr std::size_t kDocumentSize = std::size_t{128} << 20;

// A private folder on the disk under /tmp with a 128 MiB document to save into it.
class SaveScene {
public:
    SaveScene() {
        std::string pattern = "/tmp/quillon-bench-save-XXXXXX";
        folder_ = ::mkdtemp(pattern.data());
        quillon::HexMemoryStream bytes;
        bytes.SetSize(static_cast<std::int64_t>(kDocumentSize));
        for (std::size_t i = 0; i < kDocumentSize; ++i) {
            *bytes.AddressOf(static_cast<std::int32_t>(i)) = static_cast<std::uint8_t>(i * 131 + 7);
        }
        bytes.SetPosition(0);
        editor_.LoadStream(bytes);
    }
    ~SaveScene() {
        for (const char* name : {"/reference.bin", "/data.bin", "/second-name.bin"}) {
            ::unlink((folder_ + name).c_str());
        }
        ::rmdir(folder_.c_str());
    }

    HexEditorCore& Editor() { return editor_; }
    std::string File(const char* name) const { return folder_ + "/" + name; }

private:
    std::string folder_;
    HexEditorCore editor_;
};

SaveScene& Scene() {
    static SaveScene scene;
    return scene;
}

// The reference: one write() of the whole document over an existing file, then fsync.
void BM_WriteAndSync(benchmark::State& state) {
    SaveScene& scene = Scene();
    const std::string path = scene.File("reference.bin");
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const auto* data = scene.Editor().Data();
        for (std::size_t done = 0; done < kDocumentSize;) {
            const ssize_t put = ::write(fd, data + done, kDocumentSize - done);
            if (put <= 0) {
                std::abort();
            }
            done += static_cast<std::size_t>(put);
        }
        ::fsync(fd);
        ::close(fd);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kDocumentSize));
}
BENCHMARK(BM_WriteAndSync)->Unit(benchmark::kMillisecond)->UseRealTime();

// Argument 0: a file with one name (renamed over); 1: a file with a second hard link, written in
// place after a copy of its old bytes.
void BM_SaveFile(benchmark::State& state) {
    SaveScene& scene = Scene();
    const std::string path = scene.File("data.bin");
    const std::string second = scene.File("second-name.bin");
    ::unlink(second.c_str());
    scene.Editor().SaveFile(path, false);
    if (state.range(0) == 1) {
        ::link(path.c_str(), second.c_str());
    }
    for (auto _ : state) {
        scene.Editor().SaveFile(path, false);
    }
    ::unlink(second.c_str());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kDocumentSize));
}
BENCHMARK(BM_SaveFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
