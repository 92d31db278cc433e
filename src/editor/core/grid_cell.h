#pragma once

#include <cstdint>

namespace quillon {

// A cell of the editor's grid: column and row.
struct GridCell {
    std::int32_t col = 2;
    std::int32_t row = 2;
    bool operator==(const GridCell&) const = default;
};

} // namespace quillon
