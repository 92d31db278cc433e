/*
 * Shared helpers for the editor core tests. RecordingView counts or stores every view call the
 * core makes. LoadBytes and DocumentBytes move bytes into and out of a core through
 * HexMemoryStream, and Counting makes the 0, 1, 2, ... pattern that most tests load. CoreTest
 * wires a HexEditorCore to a RecordingView with fixed metrics and an empty document. TempFolder
 * makes a private temp directory and removes it with all its contents on destruction.
 */
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/core/hex_editor_core.h"
#include "editor/core/hex_editor_view.h"
#include "editor/core/hex_memory_stream.h"

namespace quillon {

using ByteVector = std::vector<std::uint8_t>;

// A view that remembers what the core asked of it.
struct RecordingView : HexEditorView {
    void InvalidateCells(const GridRect& cells) override { invalidated.push_back(cells); }
    void InvalidateAll() override { ++invalidateAll; }
    void CaretMoved(GridCell cell) override { caretMoves.push_back(cell); }
    void PostSelectionChanged() override { ++posts; }
    void PushWaitCursor() override { ++waitCursors; }
    // Pops decrement and pushes increment, so waitCursors is the current nesting depth and returns
    // to 0 when they balance.
    void PopCursor() override { --waitCursors; }
    void GridLayoutChanged() override { ++layoutChanges; }

    std::vector<GridRect> invalidated;
    int invalidateAll = 0;
    std::vector<GridCell> caretMoves;
    int posts = 0;
    int waitCursors = 0;
    int layoutChanges = 0;
};

// The edits that skip the undo storage, reached as the undo storage reaches them.
inline UndoTarget& Raw(HexEditorCore& editor) {
    return editor;
}

inline void LoadBytes(HexEditorCore& editor, const ByteVector& bytes) {
    HexMemoryStream stream;
    stream.Write(bytes.data(), bytes.size());
    editor.LoadStream(stream);
}

inline ByteVector DocumentBytes(const HexEditorCore& editor) {
    // Copies DataLength bytes from the start of Data, so the result reflects the document as it is
    // now.
    return ByteVector(editor.Data(), editor.Data() + editor.DataLength());
}

inline ByteVector Counting(std::size_t size) {
    ByteVector bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        // Values wrap after 255, so Counting(300)[256] is 0.
        bytes[i] = static_cast<std::uint8_t>(i);
    }
    return bytes;
}

// An editor with fixed font metrics (8 x 14 pixels, rows of 16) and a viewport of ten data rows.
class CoreTest : public ::testing::Test {
protected:
    static constexpr std::int32_t kCharWidth = 8;
    static constexpr std::int32_t kTextHeight = 14;

    CoreTest() {
        editor.SetView(&view);
        editor.SetFontMetrics(kCharWidth, kTextHeight);
        // The viewport is 1000 pixels wide and exactly ten rows tall, with the row height taken
        // from the metrics just set.
        editor.SetViewportSize(1000, 10 * editor.RowHeight());
        // Tests start from an empty new document; NewDocument("") names it "Untitled".
        editor.NewDocument("");
    }

    void Load(const ByteVector& bytes) { LoadBytes(editor, bytes); }
    ByteVector Bytes() const { return DocumentBytes(editor); }

    HexEditorCore editor;
    RecordingView view;
};

// A private folder removed with everything in it.
class TempFolder {
public:
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quillon-test-XXXXXX").string();
        // mkdtemp fills in the XXXXXX part of the buffer in place, which is why the pattern is a
        // mutable string passed through data().
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ignored;
        // The error_code overload keeps the destructor from throwing when removal fails.
        std::filesystem::remove_all(path_, ignored);
    }
    // Copying is deleted so only one object ever removes the folder.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

} // namespace quillon
