#pragma once

#include <array>
#include <cstdint>

namespace quillon {

// A remembered byte position and the field (hex digits or characters) it was set in.
struct Bookmark {
    std::int32_t position = -1; // -1 = unset
    bool inCharField = false;
    bool operator==(const Bookmark&) const = default;
};

// Bookmarks 0 to 9.
using Bookmarks = std::array<Bookmark, 10>;

} // namespace quillon
