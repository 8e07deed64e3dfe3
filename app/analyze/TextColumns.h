#pragma once
// Rows of text in columns two spaces apart, each as wide as its widest cell.

#include <string>
#include <vector>

// Columns marked in `right` are padded on the left, the others on the right; a
// row's last cell is not padded on the right, and empty cells at a row's end are
// left out. Every line starts with `indent` and ends with a newline.
std::string TextColumns(const std::vector<std::vector<std::string>>& rows, const std::vector<bool>& right,
                        const std::string& indent = "");
