// The browser build has no signing library: its test store issues unsigned
// ("fake") receipts only, and says why if asked for a key.

#include "platform/services/ReceiptSigner.h"

namespace engine {
namespace {
constexpr const char* kWhy = "receipts cannot be signed in the browser build";
}

ReceiptSigner::~ReceiptSigner() = default;
std::unique_ptr<ReceiptSigner> ReceiptSigner::FromPemFile(const std::string&, std::string& error) {
    error = kWhy;
    return nullptr;
}
std::unique_ptr<ReceiptSigner> ReceiptSigner::FromPem(const std::string&, std::string& error) {
    error = kWhy;
    return nullptr;
}
std::unique_ptr<ReceiptSigner> ReceiptSigner::Generate(std::string& error) {
    error = kWhy;
    return nullptr;
}
std::unique_ptr<ReceiptSigner> ReceiptSigner::LoadOrCreate(const std::string&, std::string& error) {
    error = kWhy;
    return nullptr;
}
std::optional<std::string> ReceiptSigner::Sign(const std::string&) const { return std::nullopt; }
std::string ReceiptSigner::PublicKeyPem() const { return {}; }
std::string ReceiptSigner::PrivateKeyPem() const { return {}; }

}  // namespace engine
