#pragma once
// A receipt text that cannot be read. The message names the part that failed,
// never its content: receipts must not reach the log.

#include <stdexcept>
#include <string>

class ReceiptFormatError : public std::runtime_error {
public:
    explicit ReceiptFormatError(const std::string& what) : std::runtime_error(what) {}
};
