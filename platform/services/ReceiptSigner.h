#pragma once
// Signs purchase data the way Google Play does (RSA, PKCS#1 v1.5, SHA-1,
// signature in base64), so that receipts of the test store can be validated end
// to end. The key is the development key named by a setting, never one built
// into the program.

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace server {
class ReceiptKey;
}

namespace engine {

class ReceiptSigner {
public:
    ~ReceiptSigner();
    ReceiptSigner(const ReceiptSigner&) = delete;
    ReceiptSigner& operator=(const ReceiptSigner&) = delete;

    // Reads a PEM private key; nullopt (and the reason in `error`) when the file
    // cannot be read or holds no RSA private key. The key's text is never logged.
    static std::unique_ptr<ReceiptSigner> FromPemFile(const std::string& path, std::string& error);
    static std::unique_ptr<ReceiptSigner> FromPem(const std::string& pem, std::string& error);
    // A new 2048-bit key (tests, and a development key made on first use).
    static std::unique_ptr<ReceiptSigner> Generate(std::string& error);
    // Reads the key at `path`, or makes one and writes it there (owner-only
    // permissions) when the file does not exist.
    static std::unique_ptr<ReceiptSigner> LoadOrCreate(const std::string& path, std::string& error);

    // Base64 of the signature of `data`; nullopt when signing failed.
    std::optional<std::string> Sign(const std::string& data) const;

    // The matching public key in PEM form (what the backend validates against).
    std::string PublicKeyPem() const;
    std::string PrivateKeyPem() const;

private:
    using KeyPtr = std::unique_ptr<server::ReceiptKey, void (*)(server::ReceiptKey*)>;
    explicit ReceiptSigner(KeyPtr key) : mKey(std::move(key)) {}
    static std::unique_ptr<ReceiptSigner> Own(std::unique_ptr<server::ReceiptKey> key);
    KeyPtr mKey;
};

}  // namespace engine
