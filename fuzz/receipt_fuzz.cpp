// A purchase receipt in the unified form, with the store's payload and the
// purchase data inside it: a text that cannot be read fails only with
// ReceiptFormatError.

#include <cstdint>
#include <string>

#include "store/GooglePurchase.h"
#include "store/ReceiptFormatError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        (void)GooglePurchase::FromJson(text);
    } catch (const ReceiptFormatError&) {}
    return 0;
}
