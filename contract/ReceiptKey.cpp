/*
 * Wraps an OpenSSL RSA key that signs and verifies data with SHA-1. Read and Generate are the ways
 * in, and both hand the raw key to a ReceiptKey, whose destructor frees it. Sign answers in base64
 * while Verify takes the signature's raw bytes, so a signature from Sign must be decoded before it
 * is verified.
 */
#include "contract/ReceiptKey.h"

#include <vector>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

namespace server {
namespace {
EVP_PKEY* Key(void* p) { return static_cast<EVP_PKEY*>(p); }

const unsigned char* Bytes(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

std::string Base64(const unsigned char* data, std::size_t size) {
    // Four characters for every started group of 3 bytes: 256 bytes make 86 groups, so 344
    // characters. The NUL that EVP_EncodeBlock adds falls on the string's own terminator.
    std::string out(4 * ((size + 2) / 3), '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, static_cast<int>(size));
    out.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
    return out;
}

// What a PEM writer put in a memory buffer; empty when it failed.
template <class Write>
std::string PemText(Write write) {
    BIO* bio = BIO_new(BIO_s_mem());
    if (bio == nullptr) return {};
    std::string out;
    if (write(bio) == 1) {
        char* data = nullptr;
        const long n = BIO_get_mem_data(bio, &data);
        // The data pointer belongs to the BIO, so the text is copied out before BIO_free.
        if (n > 0) out.assign(data, static_cast<std::size_t>(n));
    }
    BIO_free(bio);
    return out;
}
}  // namespace

ReceiptKey::~ReceiptKey() { EVP_PKEY_free(Key(mKey)); }

std::unique_ptr<ReceiptKey> ReceiptKey::Read(std::string_view text, Form form, Problem& problem) {
    EVP_PKEY* key = nullptr;
    if (form == Form::PublicDer) {
        // d2i_PUBKEY advances the pointer it is given, hence a local one.
        const unsigned char* p = Bytes(text);
        key = d2i_PUBKEY(nullptr, &p, static_cast<long>(text.size()));
    } else if (BIO* bio = BIO_new_mem_buf(text.data(), static_cast<int>(text.size()))) {
        key = form == Form::PrivatePem ? PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr)
                                       : PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
        BIO_free(bio);
    }
    if (key == nullptr) {
        // A failed parse leaves entries in the thread's OpenSSL error queue, where a later call
        // could mistake them for its own.
        ERR_clear_error();
        problem = Problem::Unreadable;
        return nullptr;
    }
    // A key of another type, such as an elliptic curve one, parses well but is refused here. No
    // ReceiptKey owns it yet, so it is freed by hand.
    if (EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA) {
        EVP_PKEY_free(key);
        problem = Problem::NotRsa;
        return nullptr;
    }
    problem = Problem::None;
    return std::unique_ptr<ReceiptKey>(new ReceiptKey(key));
}

std::unique_ptr<ReceiptKey> ReceiptKey::Generate() {
    EVP_PKEY* key = EVP_RSA_gen(2048);
    if (key == nullptr) return nullptr;
    return std::unique_ptr<ReceiptKey>(new ReceiptKey(key));
}

std::optional<std::string> ReceiptKey::Sign(std::string_view data) const {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    if (ctx == nullptr) return std::nullopt;
    std::optional<std::string> result;
    std::size_t size = 0;
    // The first EVP_DigestSign has no buffer and only reports the largest size; the second signs
    // and sets size to the bytes written, which is what gets encoded.
    if (EVP_DigestSignInit(ctx, nullptr, EVP_sha1(), nullptr, Key(mKey)) == 1 &&
        EVP_DigestSign(ctx, nullptr, &size, Bytes(data), data.size()) == 1) {
        std::vector<unsigned char> sig(size);
        if (EVP_DigestSign(ctx, sig.data(), &size, Bytes(data), data.size()) == 1) result = Base64(sig.data(), size);
    }
    EVP_MD_CTX_free(ctx);
    return result;
}

std::optional<bool> ReceiptKey::Verify(std::string_view data, std::string_view signature) const {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    if (ctx == nullptr) return std::nullopt;
    // The digest has to be the one Sign uses, or its signatures would not match.
    int rc = EVP_DigestVerifyInit(ctx, nullptr, EVP_sha1(), nullptr, Key(mKey));
    if (rc == 1) rc = EVP_DigestVerify(ctx, Bytes(signature), signature.size(), Bytes(data), data.size());
    EVP_MD_CTX_free(ctx);
    ERR_clear_error();
    // Zero and negative results both count as not verified; nullopt is left for a context that
    // could not be allocated.
    return rc == 1;
}

std::string ReceiptKey::PublicPem() const {
    return PemText([this](BIO* bio) { return PEM_write_bio_PUBKEY(bio, Key(mKey)); });
}

std::string ReceiptKey::PrivatePem() const {
    // Without a cipher the PEM is unencrypted, so Read takes it back as PrivatePem with no
    // passphrase.
    return PemText(
        [this](BIO* bio) { return PEM_write_bio_PrivateKey(bio, Key(mKey), nullptr, nullptr, 0, nullptr, nullptr); });
}

}  // namespace server
