#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

namespace analysis {

// Calls f(std::integral_constant<std::size_t, I>{}) for I = 0..N-1, so that
// masks and their bit counts are compile-time constants in the body.
template <std::size_t N, typename F>
constexpr void Unroll(F&& f) {
    [&]<std::size_t... I>(std::index_sequence<I...>) { (f(std::integral_constant<std::size_t, I>{}), ...); }
    (std::make_index_sequence<N>{});
}

}  // namespace analysis
