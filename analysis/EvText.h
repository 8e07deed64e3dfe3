#pragma once

#include <cstdint>
#include <string>

namespace analysis {

// A non-negative exact total (EV times HoldOptions::kCommonDraws) as its EV with
// the given number of decimals (0..6), rounded half up in integers.
void AppendEvText(std::string& out, std::int64_t total, int decimals);
std::string EvText(std::int64_t total, int decimals);

}  // namespace analysis
