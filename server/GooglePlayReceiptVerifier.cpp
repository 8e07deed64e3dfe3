#include "server/GooglePlayReceiptVerifier.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include "contract/BackendTypes.h"
#include "server/CryptoUtil.h"

namespace server {
namespace {
EVP_PKEY* ReadKey(std::string_view text, std::string& problem) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        problem = "No store public key is configured for purchase validation";
        return nullptr;
    }
    EVP_PKEY* key = nullptr;
    if (text.substr(first).starts_with("-----BEGIN")) {
        BIO* bio = BIO_new_mem_buf(text.data(), static_cast<int>(text.size()));
        if (bio) key = PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
        BIO_free(bio);
    } else if (auto der = CryptoUtil::DecodeBase64(text)) {
        const auto* p = reinterpret_cast<const unsigned char*>(der->data());
        key = d2i_PUBKEY(nullptr, &p, static_cast<long>(der->size()));
    }
    if (!key) {
        ERR_clear_error();
        problem = "The configured store public key cannot be read";
        return nullptr;
    }
    if (EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA) {
        EVP_PKEY_free(key);
        problem = "The configured store public key is not an RSA key";
        return nullptr;
    }
    return key;
}
}  // namespace

void GooglePlayReceiptVerifier::KeyDeleter::operator()(void* key) const { EVP_PKEY_free(static_cast<EVP_PKEY*>(key)); }

GooglePlayReceiptVerifier::GooglePlayReceiptVerifier(std::string_view publicKey)
    : mKey(ReadKey(publicKey, mKeyProblem)) {}

GooglePlayReceiptVerifier::~GooglePlayReceiptVerifier() = default;

Outcome<Empty> GooglePlayReceiptVerifier::Verify(std::string_view receiptJson, std::string_view signatureBase64) const {
    if (!mKey) return Fail(ErrorCode::NotConfigured, mKeyProblem);
    const auto signature = CryptoUtil::DecodeBase64(signatureBase64);
    if (!signature) return Fail(ErrorCode::InvalidRequest, "The purchase signature is not valid base64");

    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    if (!ctx) return Fail(ErrorCode::Internal, "Out of memory while checking the purchase signature");
    int rc = EVP_DigestVerifyInit(ctx, nullptr, EVP_sha1(), nullptr, static_cast<EVP_PKEY*>(mKey.get()));
    if (rc == 1)
        rc = EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char*>(signature->data()), signature->size(),
                              reinterpret_cast<const unsigned char*>(receiptJson.data()), receiptJson.size());
    EVP_MD_CTX_free(ctx);
    ERR_clear_error();
    if (rc != 1) return Fail(ErrorCode::InvalidRequest, "The purchase signature does not match the receipt");
    return Empty{};
}

}  // namespace server
