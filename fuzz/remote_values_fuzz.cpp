// The remote values file: reading it fails only with an exception the fetch
// reports, and every typed read of a value either answers or throws
// ConfigReadError.

#include <cstdint>
#include <string>

#include "platform/CloudService.h"
#include "platform/services/FileCloudService.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::map<std::string, engine::ConfigValue> values;
    try {
        values = engine::FileCloudService::ParseRemoteValues(text);
    } catch (const std::exception&) {
        return 0;
    }
    for (const auto& [key, value] : values) {
        try {
            (void)value.DoubleValue();
        } catch (const engine::ConfigReadError&) {}
        try {
            (void)value.LongValue();
        } catch (const engine::ConfigReadError&) {}
        try {
            (void)value.BooleanValue();
        } catch (const engine::ConfigReadError&) {}
        try {
            (void)value.StringValue();
        } catch (const engine::ConfigReadError&) {}
    }
    return 0;
}
