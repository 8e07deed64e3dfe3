/*
 * Reads the public key once, at construction, and keeps either the key or a text saying why there
 * is none. Verify then checks a signature against that key and gives each way to fail its own
 * message.
 */
#include "server/GooglePlayReceiptVerifier.h"

#include <optional>

#include "contract/BackendTypes.h"
#include "contract/ReceiptKey.h"
#include "server/CryptoUtil.h"

namespace server {
namespace {
std::unique_ptr<ReceiptKey> ReadKey(std::string_view text, std::string& problem) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        problem = "No store public key is configured for purchase validation";
        return nullptr;
    }
    // PEM, or base64 of the DER form as the store's console shows it.
    ReceiptKey::Problem why = ReceiptKey::Problem::Unreadable;
    std::unique_ptr<ReceiptKey> key;
    // Leading blanks are skipped only for this test; the PEM reader gets the whole text. When the
    // base64 does not decode, `why` keeps its starting value, so the message below says the key
    // cannot be read.
    if (text.substr(first).starts_with("-----BEGIN"))
        key = ReceiptKey::Read(text, ReceiptKey::Form::PublicPem, why);
    else if (auto der = CryptoUtil::DecodeBase64(text))
        key = ReceiptKey::Read(*der, ReceiptKey::Form::PublicDer, why);
    if (!key)
        problem = why == ReceiptKey::Problem::NotRsa ? "The configured store public key is not an RSA key"
                                                     : "The configured store public key cannot be read";
    return key;
}
}  // namespace

GooglePlayReceiptVerifier::GooglePlayReceiptVerifier(std::string_view publicKey)
    : mKey(ReadKey(publicKey, mKeyProblem)) {}

GooglePlayReceiptVerifier::~GooglePlayReceiptVerifier() = default;

// The signature covers the receipt's exact bytes, so pass the JSON as received: parsing and
// writing it again could break the match. The receipt's fields are not read here.
Outcome<Empty> GooglePlayReceiptVerifier::Verify(std::string_view receiptJson, std::string_view signatureBase64) const {
    if (!mKey) return Fail(ErrorCode::NotConfigured, mKeyProblem);
    const auto signature = CryptoUtil::DecodeBase64(signatureBase64);
    if (!signature) return Fail(ErrorCode::InvalidRequest, "The purchase signature is not valid base64");
    // An empty optional means the check could not run; false means it ran and found no match.
    const std::optional<bool> matches = mKey->Verify(receiptJson, *signature);
    if (!matches) return Fail(ErrorCode::Internal, "Out of memory while checking the purchase signature");
    if (!*matches) return Fail(ErrorCode::InvalidRequest, "The purchase signature does not match the receipt");
    return Empty{};
}

}  // namespace server
