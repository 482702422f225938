/*
 * Checks a file against a detached signature and returns an empty string or the reason for
 * refusing it. The key and the signature are read whole under fixed size limits before the data
 * file is opened; the key type then decides whether the data is hashed in chunks or passed in one
 * piece. OpenSSL objects and files sit in owning pointers, so the early returns release them.
 */
#include "platform/ftp/Signature.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace pf {

namespace {

constexpr long kMaxKeyFile = 64 * 1024;
constexpr long kMaxSignature = 16 * 1024;

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// The whole of a small file, or none when it is missing, empty or larger than `limit`.
std::optional<std::vector<unsigned char>> ReadSmall(const std::string& path, long limit) {
    FilePtr f(std::fopen(path.c_str(), "rb"));
    if (!f) return std::nullopt;
    // One byte more than the limit is asked for, so an oversized file shows without a size query:
    // with a limit of 16384, reading 16385 bytes is refused and 16384 accepted.
    std::vector<unsigned char> buf(static_cast<size_t>(limit) + 1);
    const size_t n = std::fread(buf.data(), 1, buf.size(), f.get());
    if (n == 0 || n > static_cast<size_t>(limit)) return std::nullopt;
    buf.resize(n);
    return buf;
}

}  // namespace

std::string VerifyDetachedSignature(const std::string& filePath, const std::string& signaturePath,
                                    const std::string& publicKeyPemPath) {
    ERR_clear_error();
    const auto keyPem = ReadSmall(publicKeyPemPath, kMaxKeyFile);
    if (!keyPem) return "cannot read the public key " + publicKeyPemPath;
    const auto sig = ReadSmall(signaturePath, kMaxSignature);
    if (!sig) return "cannot read the signature " + signaturePath;

    // The memory BIO reads keyPem in place, so keyPem must outlive it; the key size limit keeps
    // the cast to int in range.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(keyPem->data(), static_cast<int>(keyPem->size())),
                                                  &BIO_free);
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) : nullptr, &EVP_PKEY_free);
    if (!key) {
        ERR_clear_error();
        return "the public key " + publicKeyPemPath + " is not a PEM public key";
    }
    FilePtr f(std::fopen(filePath.c_str(), "rb"));
    if (!f) return "cannot read " + filePath;

    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    const int type = EVP_PKEY_get_base_id(key.get());
    const bool oneShot = type == EVP_PKEY_ED25519 || type == EVP_PKEY_ED448;
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, oneShot ? nullptr : EVP_sha256(), nullptr, key.get()) != 1) {
        ERR_clear_error();
        return "the public key " + publicKeyPemPath + " cannot verify signatures";
    }
    int ok = 0;
    std::vector<unsigned char> buf(64 * 1024);
    if (oneShot) {
        // Edwards keys sign the message itself, so it is read whole.
        std::vector<unsigned char> all;
        for (size_t n; (n = std::fread(buf.data(), 1, buf.size(), f.get())) > 0;) all.insert(all.end(), buf.begin(), buf.begin() + static_cast<long>(n));
        if (std::ferror(f.get())) return "cannot read " + filePath;
        ok = EVP_DigestVerify(ctx.get(), sig->data(), sig->size(), all.data(), all.size());
    } else {
        for (size_t n; (n = std::fread(buf.data(), 1, buf.size(), f.get())) > 0;) {
            if (EVP_DigestVerifyUpdate(ctx.get(), buf.data(), n) != 1) {
                ERR_clear_error();
                return "cannot verify " + filePath;
            }
        }
        // fread returns 0 at the end and on a read error alike; without this test a partly read
        // file would be judged as if whole.
        if (std::ferror(f.get())) return "cannot read " + filePath;
        ok = EVP_DigestVerifyFinal(ctx.get(), sig->data(), sig->size());
    }
    ERR_clear_error();
    // OpenSSL answers 1 for a match, 0 for a mismatch and possibly a negative number for other
    // errors, so exactly 1 is required.
    if (ok != 1) return "the signature of " + filePath + " does not verify";
    return {};
}

}  // namespace pf
