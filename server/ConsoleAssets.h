#pragma once
// The console's browser files, built into the server (no files to find or serve
// from disk at run time).

#include <string_view>

namespace server {

struct ConsoleAsset {
    std::string_view Path;  // under /console/, e.g. "values.html"
    std::string_view ContentType;
    std::string_view Data;
};

// nullptr when there is no such file.
const ConsoleAsset* FindConsoleAsset(std::string_view path);

}  // namespace server
