#pragma once

#include <stdexcept>
#include <string>

// Bad input from the user: reported as a message, exit status 2, and in a
// batch as an {"error": ...} line.
class InputError : public std::runtime_error {
public:
    explicit InputError(const std::string& message) : std::runtime_error(message) {}
};
