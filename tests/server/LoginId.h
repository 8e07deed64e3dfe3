#pragma once
// A login identifier as the backend takes it (at least 16 bytes), from a test's
// short name for a player: the same name gives the same identifier.

#include <string>
#include <string_view>

#include "contract/BackendSettings.h"

inline std::string LoginId(std::string_view name) {
    std::string id(name);
    constexpr auto kLeast = static_cast<std::size_t>(server::BackendLimits::MinCustomIdLength);
    if (id.size() < kLeast) id += "-" + std::string(kLeast - id.size(), '0');
    return id;
}
