/*
 * Lays out rows in two passes: the first finds each column's widest cell, the second pads and
 * joins. Widths are counted in bytes, so columns line up for one-byte characters.
 */
#include "TextColumns.h"

#include <algorithm>

std::string TextColumns(const std::vector<std::vector<std::string>>& rows, const std::vector<bool>& right,
                        const std::string& indent) {
    std::vector<std::size_t> width;
    for (const auto& row : rows) {
        // Rows may differ in length; the widths grow to the longest.
        if (width.size() < row.size()) width.resize(row.size());
        for (std::size_t c = 0; c < row.size(); ++c) width[c] = std::max(width[c], row[c].size());
    }
    std::string out;
    for (const auto& row : rows) {
        std::size_t cells = row.size();
        while (cells > 0 && row[cells - 1].empty()) --cells;
        out += indent;
        for (std::size_t c = 0; c < cells; ++c) {
            const std::string pad(width[c] - row[c].size(), ' ');
            // Columns beyond the end of right are left-aligned.
            const bool alignRight = c < right.size() && right[c];
            if (c > 0) out += "  ";
            if (alignRight) out += pad;
            out += row[c];
            if (!alignRight && c + 1 < cells) out += pad;
        }
        out += '\n';
    }
    return out;
}
