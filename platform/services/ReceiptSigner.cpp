/*
 * Loads, creates and uses an RSA private key through OpenSSL, reporting failures as an error text
 * or an empty result. FromPemFile reads the text and hands it to FromPem, which accepts RSA keys
 * only; LoadOrCreate takes that path for an existing file and otherwise saves a key from Generate.
 * A signer owns its key until the destructor frees it; Sign and the PEM exports only read it.
 */
#include "platform/services/ReceiptSigner.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

namespace engine {
namespace {
EVP_PKEY* Key(void* p) { return static_cast<EVP_PKEY*>(p); }

std::string Base64(const unsigned char* data, std::size_t size) {
    // Base64 turns every started group of 3 bytes into 4 characters: a 256-byte signature gives 4
    // * (258 / 3) = 344. EVP_EncodeBlock also writes a closing zero, which lands on the string's
    // own terminator.
    std::string out(4 * ((size + 2) / 3), '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, static_cast<int>(size));
    out.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
    return out;
}
}  // namespace

ReceiptSigner::~ReceiptSigner() { EVP_PKEY_free(Key(mKey)); }

std::unique_ptr<ReceiptSigner> ReceiptSigner::FromPemFile(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the signing key file " + path;
        return nullptr;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return FromPem(text.str(), error);
}

std::unique_ptr<ReceiptSigner> ReceiptSigner::FromPem(const std::string& pem, std::string& error) {
    // The BIO reads the caller's bytes in place, so pem must outlive it. Empty text fails later,
    // at the PEM read.
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    if (bio == nullptr) {
        error = "out of memory reading the signing key";
        return nullptr;
    }
    EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    if (key == nullptr) {
        error = "the signing key is not a PEM private key";
        return nullptr;
    }
    // Sign relies on RSA's default padding, so other key types stop here. No signer owns the key
    // yet, hence the explicit free.
    if (EVP_PKEY_base_id(key) != EVP_PKEY_RSA) {
        EVP_PKEY_free(key);
        error = "the signing key is not an RSA key";
        return nullptr;
    }
    return std::unique_ptr<ReceiptSigner>(new ReceiptSigner(key));
}

std::optional<std::string> ReceiptSigner::Sign(const std::string& data) const {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    if (ctx == nullptr) return std::nullopt;
    std::optional<std::string> result;
    std::size_t size = 0;
    // The first EVP_DigestSign call has no buffer and only reports the largest signature size. The
    // second takes size as the capacity and sets it to the length really written, which is what
    // gets encoded.
    if (EVP_DigestSignInit(ctx, nullptr, EVP_sha1(), nullptr, Key(mKey)) == 1 &&
        EVP_DigestSign(ctx, nullptr, &size, reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1) {
        std::vector<unsigned char> sig(size);
        if (EVP_DigestSign(ctx, sig.data(), &size, reinterpret_cast<const unsigned char*>(data.data()), data.size()) ==
            1)
            result = Base64(sig.data(), size);
    }
    EVP_MD_CTX_free(ctx);
    return result;
}

std::string ReceiptSigner::PublicKeyPem() const {
    BIO* bio = BIO_new(BIO_s_mem());
    if (bio == nullptr) return {};
    std::string out;
    if (PEM_write_bio_PUBKEY(bio, Key(mKey)) == 1) {
        char* data = nullptr;
        // data points into the BIO's own memory, so the text must be copied out before BIO_free.
        const long n = BIO_get_mem_data(bio, &data);
        if (n > 0) out.assign(data, static_cast<std::size_t>(n));
    }
    BIO_free(bio);
    return out;
}

}  // namespace engine

namespace engine {

std::unique_ptr<ReceiptSigner> ReceiptSigner::Generate(std::string& error) {
    EVP_PKEY* key = EVP_RSA_gen(2048);
    if (key == nullptr) {
        error = "could not generate a signing key";
        return nullptr;
    }
    return std::unique_ptr<ReceiptSigner>(new ReceiptSigner(key));
}

std::string ReceiptSigner::PrivateKeyPem() const {
    BIO* bio = BIO_new(BIO_s_mem());
    if (bio == nullptr) return {};
    std::string out;
    // With no cipher given the PEM is unencrypted: the returned string is the secret itself, in a
    // form FromPem reads back.
    if (PEM_write_bio_PrivateKey(bio, Key(mKey), nullptr, nullptr, 0, nullptr, nullptr) == 1) {
        char* data = nullptr;
        const long n = BIO_get_mem_data(bio, &data);
        if (n > 0) out.assign(data, static_cast<std::size_t>(n));
    }
    BIO_free(bio);
    return out;
}

std::unique_ptr<ReceiptSigner> ReceiptSigner::LoadOrCreate(const std::string& path, std::string& error) {
    std::error_code ec;
    // An existing file is never replaced: if it holds no usable key, the caller gets the error and
    // not a new key.
    if (std::filesystem::exists(path, ec)) return FromPemFile(path, error);
    auto signer = Generate(error);
    if (!signer) return nullptr;
    const std::filesystem::path file(path);
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    // Owner-only from the moment the file exists.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    // O_EXCL also makes this fail when another process created the file after the check above, so
    // its key is not overwritten.
    if (fd < 0) {
        error = "cannot write the signing key file " + path;
        return nullptr;
    }
    const std::string pem = signer->PrivateKeyPem();
    const bool written = ::write(fd, pem.data(), pem.size()) == static_cast<ssize_t>(pem.size());
    ::close(fd);
    if (!written) {
        error = "cannot write the signing key file " + path;
        return nullptr;
    }
    return signer;
}

}  // namespace engine
