#pragma once
// A promotion percentage whose package amount is not a whole number of coins.

#include <stdexcept>

class PromotionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
