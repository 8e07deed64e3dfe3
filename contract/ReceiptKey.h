#pragma once
// The store's receipt signature, as the test store makes it and the backend
// checks it: RSA, PKCS#1 v1.5 over SHA-1. One key type reads, writes, signs and
// checks, so both sides read keys the same way (OpenSSL; not in the browser build).

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace server {

class ReceiptKey {
public:
    // What a key's text holds.
    enum class Form { PrivatePem, PublicPem, PublicDer };
    // Why a text gave no key.
    enum class Problem { None, Unreadable, NotRsa };

    ~ReceiptKey();
    ReceiptKey(const ReceiptKey&) = delete;
    ReceiptKey& operator=(const ReceiptKey&) = delete;

    // nullptr, with the reason in `problem`, when the text holds no RSA key of that form.
    static std::unique_ptr<ReceiptKey> Read(std::string_view text, Form form, Problem& problem);
    // A new 2048-bit key; nullptr when the generator fails.
    static std::unique_ptr<ReceiptKey> Generate();

    // Base64 of the signature of `data`; nullopt when signing failed.
    std::optional<std::string> Sign(std::string_view data) const;
    // Whether `signature` (raw bytes) is this key's signature of `data`; nullopt
    // when the check could not be run.
    std::optional<bool> Verify(std::string_view data, std::string_view signature) const;

    std::string PublicPem() const;
    std::string PrivatePem() const;

private:
    explicit ReceiptKey(void* key) : mKey(key) {}
    void* mKey;  // EVP_PKEY*
};

}  // namespace server
