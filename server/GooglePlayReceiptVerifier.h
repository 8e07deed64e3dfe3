#pragma once
// Checks that a purchase receipt was signed by the store: RSA with SHA-1 over the
// receipt's JSON text, against the app's licence key.

#include <memory>
#include <string>
#include <string_view>

#include "contract/BackendTypes.h"
#include "contract/Outcome.h"
#include "contract/ReceiptKey.h"

namespace server {

class GooglePlayReceiptVerifier {
public:
    // An empty or unreadable key leaves the verifier unconfigured; Verify then fails.
    explicit GooglePlayReceiptVerifier(std::string_view publicKey);
    ~GooglePlayReceiptVerifier();
    GooglePlayReceiptVerifier(const GooglePlayReceiptVerifier&) = delete;
    GooglePlayReceiptVerifier& operator=(const GooglePlayReceiptVerifier&) = delete;

    bool IsConfigured() const { return mKey != nullptr; }
    // Why the key could not be used (empty when configured).
    const std::string& KeyProblem() const { return mKeyProblem; }

    Outcome<Empty> Verify(std::string_view receiptJson, std::string_view signatureBase64) const;

private:
    std::string mKeyProblem;  // before mKey: reading the key fills it
    std::unique_ptr<ReceiptKey> mKey;
};

}  // namespace server
