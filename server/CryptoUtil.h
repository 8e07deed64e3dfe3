#pragma once
// Random identifiers and digests for the backend (OpenSSL).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace server {

class CryptoUtil {
public:
    // Starts OpenSSL once per process, unless something started it before
    // (the server's HTTP library does as it loads), without its clean-up at
    // exit: the game's backend worker may still be using it then, and what the
    // worker made stays reachable for the leak checker. The functions below
    // call it first.
    static void Start();
    // Upper-case hex of `bytes` random bytes from the system's secure generator;
    // empty when the generator fails.
    static std::string RandomHex(std::size_t bytes);
    // Upper-case hex of the bytes.
    static std::string Hex(std::string_view bytes);
    // nullopt when the digest cannot be computed: a caller must fail rather than
    // go on with an empty or constant text.
    static std::optional<std::string> Sha256Hex(std::string_view data);
    // Equal texts, in a time that does not depend on where they first differ.
    static bool ConstantTimeEquals(std::string_view a, std::string_view b);
    // Standard base64 (whitespace ignored); nullopt when the text is not base64.
    static std::optional<std::string> DecodeBase64(std::string_view text);
};

}  // namespace server
