/*
 * Wraps OpenSSL for random identifiers, digests, text comparison and base64, with bytes turned
 * into hex by one shared helper. RandomHex, Sha256Hex and DecodeBase64 run Start before they use
 * the library. A failed OpenSSL call comes back as an empty string or nullopt, so callers have to
 * test the result.
 */
#include "server/CryptoUtil.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <vector>

namespace server {
namespace {
// The high half of each byte goes first, so 0x2F becomes "2F" and the text is twice as long as the
// input.
std::string HexOfBytes(const unsigned char* data, std::size_t size) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        out.push_back(kDigits[data[i] >> 4]);
        out.push_back(kDigits[data[i] & 0x0F]);
    }
    return out;
}
}  // namespace

void CryptoUtil::Start() {
    // A function-local static is initialised once, even when several threads arrive together.
    static const bool started = OPENSSL_init_crypto(OPENSSL_INIT_LOAD_CONFIG | OPENSSL_INIT_NO_ATEXIT, nullptr) == 1;
    (void)started;
}

std::string CryptoUtil::Hex(std::string_view bytes) {
    return HexOfBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

std::string CryptoUtil::RandomHex(std::size_t bytes) {
    Start();
    std::vector<unsigned char> buffer(bytes);
    if (RAND_bytes(buffer.data(), static_cast<int>(buffer.size())) != 1) return {};
    return HexOfBytes(buffer.data(), buffer.size());
}

std::optional<std::string> CryptoUtil::Sha256Hex(std::string_view data) {
    Start();
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int size = 0;
    if (EVP_Digest(data.data(), data.size(), digest.data(), &size, EVP_sha256(), nullptr) != 1 || size != 32)
        return std::nullopt;
    return HexOfBytes(digest.data(), size);
}

bool CryptoUtil::ConstantTimeEquals(std::string_view a, std::string_view b) {
    // CRYPTO_memcmp needs equal lengths, so a difference in length answers early; only the
    // contents are compared in constant time.
    if (a.size() != b.size()) return false;
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::optional<std::string> CryptoUtil::DecodeBase64(std::string_view text) {
    Start();
    std::string clean;
    clean.reserve(text.size());
    for (char c : text) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
        clean.push_back(c);
    }
    if (clean.empty()) return std::nullopt;
    EVP_ENCODE_CTX* ctx = EVP_ENCODE_CTX_new();
    if (!ctx) return std::nullopt;
    // Four characters give at most three bytes, so the input's own length is room enough.
    std::string out(clean.size(), '\0');
    int written = 0;
    int tail = 0;
    EVP_DecodeInit(ctx);
    const int rc =
        EVP_DecodeUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &written,
                         reinterpret_cast<const unsigned char*>(clean.data()), static_cast<int>(clean.size()));
    // A group cut short, such as "TWF", is refused only by this final step.
    const int finalRc =
        rc < 0 ? -1 : EVP_DecodeFinal(ctx, reinterpret_cast<unsigned char*>(out.data()) + written, &tail);
    EVP_ENCODE_CTX_free(ctx);
    if (rc < 0 || finalRc < 0) return std::nullopt;
    // Bytes that stand for padding are not counted: "TWE=" ends as two bytes.
    out.resize(static_cast<std::size_t>(written + tail));
    return out;
}

}  // namespace server
