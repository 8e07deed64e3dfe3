#pragma once
// The store's purchase data of a Google Play receipt (the "json" text of its
// payload). Never written to the log.

#include <cstdint>
#include <string>

class JsonData {
public:
    std::string orderId;
    std::string packageName;
    std::string productId;
    std::int64_t purchaseTime = 0;
    std::int32_t purchaseState = 0;
    std::string purchaseToken;

    // Keys are the field names, case included; a missing key leaves the field
    // empty, other keys are ignored. Throws ReceiptFormatError when the text is
    // not a JSON object; an empty text gives an empty record.
    static JsonData FromJson(const std::string& text);
};
