#include "platform/services/ReceiptSigner.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include "contract/ReceiptKey.h"

namespace engine {
using server::ReceiptKey;

ReceiptSigner::~ReceiptSigner() = default;

std::unique_ptr<ReceiptSigner> ReceiptSigner::Own(std::unique_ptr<ReceiptKey> key) {
    return std::unique_ptr<ReceiptSigner>(new ReceiptSigner(KeyPtr(key.release(), [](ReceiptKey* k) { delete k; })));
}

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
    ReceiptKey::Problem problem = ReceiptKey::Problem::None;
    auto key = ReceiptKey::Read(pem, ReceiptKey::Form::PrivatePem, problem);
    if (!key) {
        error = problem == ReceiptKey::Problem::NotRsa ? "the signing key is not an RSA key"
                                                       : "the signing key is not a PEM private key";
        return nullptr;
    }
    return Own(std::move(key));
}

std::unique_ptr<ReceiptSigner> ReceiptSigner::Generate(std::string& error) {
    auto key = ReceiptKey::Generate();
    if (!key) {
        error = "could not generate a signing key";
        return nullptr;
    }
    return Own(std::move(key));
}

std::optional<std::string> ReceiptSigner::Sign(const std::string& data) const { return mKey->Sign(data); }

std::string ReceiptSigner::PublicKeyPem() const { return mKey->PublicPem(); }

std::string ReceiptSigner::PrivateKeyPem() const { return mKey->PrivatePem(); }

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
