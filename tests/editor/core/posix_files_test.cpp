/*
 * Checks that the hidden temporary names from CreateNamedFile and the names from LinkUnnamed fit
 * in a 255-byte folder entry for three stems: a short one, a 255-byte one and 127 two-byte UTF-8
 * letters. It also checks that a shortened stem is cut only between letters.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "core_fixture.h"
#include "editor/core/posix_files.h"

namespace quillon {

TEST(PosixFilesTest, HiddenNamesFitInAFolderEntry) {
    TempFolder folder;
    // 127 two-byte letters: a cut at 247 bytes would fall inside one.
    std::string cyrillic;
    for (int i = 0; i < 127; ++i) {
        cyrillic += "\xD0\xB6";
    }
    for (const std::string& stem : {std::string("data.bin"), std::string(255, 'n'), cyrillic}) {
        std::string name;
        const posix::Descriptor file = posix::CreateNamedFile(folder.Path().string(), stem, name);
        ASSERT_TRUE(file.IsOpen());
        const std::string entry = std::filesystem::path(name).filename().string();
        EXPECT_LE(entry.size(), 255u);
        const std::size_t kept = entry.size() - 8; // "." + kept bytes of the stem + ".XXXXXX"
        EXPECT_EQ(entry.compare(0, kept + 1, "." + stem.substr(0, kept)), 0) << entry;
        // A byte whose top two bits are 10 is a UTF-8 continuation byte, so stem[kept] must not be
        // one. For the 254-byte Cyrillic stem, a 255-byte entry allows at most 247 kept bytes,
        // which is odd and lands inside a letter, so kept must drop to an even count.
        EXPECT_TRUE(kept == stem.size() || (static_cast<unsigned char>(stem[kept]) & 0xC0) != 0x80)
            << "no UTF-8 letter is cut in two";
        const std::string linked = posix::LinkUnnamed(
            posix::OpenUnnamedFile(folder.Path().string()).Get(), folder.Path().string(), stem);
        EXPECT_LE(std::filesystem::path(linked).filename().string().size(), 255u);
    }
}

} // namespace quillon
