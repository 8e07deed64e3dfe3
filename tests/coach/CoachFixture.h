#pragma once

#include <string_view>

#include "analysis/CardCode.h"
#include "coach/Coach.h"

namespace coach::testing {

// One coach per test binary: the tables take a moment to build.
inline const Coach& SharedCoach() {
    static const Coach coach(2);
    return coach;
}

// "Js Qs Ks 2h 7d" in dealt order.
inline DealtCodes Deal(std::string_view text) {
    DealtCodes out{};
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = *analysis::CardCode::FromText(text.substr(i * 3, 2));
    return out;
}

}  // namespace coach::testing
