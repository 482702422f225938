/*
 * Signs data with freshly made OpenSSL keys and checks that pf::VerifyDetachedSignature accepts
 * only the matching file, signature and public key. The helpers create a key, sign in memory and
 * write the results as files, since the function under test takes three paths. The parameterised
 * test repeats this for RSA, EC and Ed25519 with altered content, and the last test feeds it
 * missing, empty, oversized and garbled files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <unistd.h>

#include "platform/ftp/Signature.h"

namespace fs = std::filesystem;

namespace {

using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

// A kind other than RSA or EC gives an Ed25519 key. The RSA size is cast because the function
// takes variable arguments and reads a size_t there; a plain int would have the wrong type. A
// failed generation gives a null pointer.
KeyPtr MakeKey(const std::string& kind) {
    EVP_PKEY* k = nullptr;
    if (kind == "RSA")
        k = EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", static_cast<size_t>(2048));
    else if (kind == "EC")
        k = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    else
        k = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    return KeyPtr(k, &EVP_PKEY_free);
}

// Ed25519 does its own hashing and must be given no digest; the other kinds sign over SHA-256. The
// first EVP_DigestSign call only asks for the largest size, the second signs. An EC signature can
// come out shorter than that, so the buffer is trimmed to the real length.
std::vector<unsigned char> Sign(EVP_PKEY* key, const std::string& data) {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    const bool ed = EVP_PKEY_get_base_id(key) == EVP_PKEY_ED25519;
    EXPECT_EQ(EVP_DigestSignInit(ctx.get(), nullptr, ed ? nullptr : EVP_sha256(), nullptr, key), 1);
    size_t len = 0;
    EXPECT_EQ(EVP_DigestSign(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(data.data()), data.size()), 1);
    std::vector<unsigned char> sig(len);
    EXPECT_EQ(EVP_DigestSign(ctx.get(), sig.data(), &len, reinterpret_cast<const unsigned char*>(data.data()), data.size()), 1);
    sig.resize(len);
    return sig;
}

// Returns void because the ASSERT macros need it. Freeing the BIO on return closes the file, so it
// is complete before a check reads it.
void WritePublicKey(EVP_PKEY* key, const fs::path& path) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_file(path.c_str(), "w"), &BIO_free);
    ASSERT_TRUE(bio);
    ASSERT_EQ(PEM_write_bio_PUBKEY(bio.get(), key), 1);
}

void WriteBytes(const fs::path& p, const void* data, size_t n) {
    std::ofstream(p, std::ios::binary).write(static_cast<const char*>(data), static_cast<std::streamsize>(n));
}

// Each key kind works in its own folder, named after the process id and the parameter, with a
// 200000-byte file in it. content_ keeps the same bytes in memory for signing and for making
// altered copies.
class SignatureTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("kv_sig_" + std::to_string(::getpid()) + "_" + GetParam());
        fs::create_directories(dir_);
        // Bigger than one read block, so the streamed check sees several.
        for (int i = 0; i < 200000; ++i) content_ += static_cast<char>(i * 31);
        WriteBytes(file_(), content_.data(), content_.size());
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path file_() const { return dir_ / "KestrelvanePRO_Update.exe"; }

    fs::path dir_;
    std::string content_;
};

TEST_P(SignatureTest, GoodTamperedAndWrongKey) {
    KeyPtr key = MakeKey(GetParam());
    KeyPtr other = MakeKey(GetParam());
    // Stops here if a key could not be made, since the helpers below use both.
    ASSERT_TRUE(key && other);
    const auto sig = Sign(key.get(), content_);
    WriteBytes(dir_ / "u.sig", sig.data(), sig.size());
    WritePublicKey(key.get(), dir_ / "pub.pem");
    WritePublicKey(other.get(), dir_ / "other.pem");
    const std::string f = file_().string(), s = (dir_ / "u.sig").string();

    // Every later check in this test must differ from this accepted result, and each changes one
    // thing: the key, the content, the length or the signature.
    EXPECT_EQ(pf::VerifyDetachedSignature(f, s, (dir_ / "pub.pem").string()), "");
    EXPECT_NE(pf::VerifyDetachedSignature(f, s, (dir_ / "other.pem").string()), "");

    std::string tampered = content_;
    // Flips a single bit far into the file, at offset 150000, so a check that covered only the
    // beginning would miss it.
    tampered[150000] ^= 1;
    WriteBytes(dir_ / "t.exe", tampered.data(), tampered.size());
    EXPECT_NE(pf::VerifyDetachedSignature((dir_ / "t.exe").string(), s, (dir_ / "pub.pem").string()), "");

    WriteBytes(dir_ / "short.exe", content_.data(), content_.size() - 1);
    EXPECT_NE(pf::VerifyDetachedSignature((dir_ / "short.exe").string(), s, (dir_ / "pub.pem").string()), "");

    auto badSig = sig;
    // Changes the value but not the length, so the signature cannot be turned down for its size
    // alone.
    badSig.back() ^= 0x80;
    WriteBytes(dir_ / "bad.sig", badSig.data(), badSig.size());
    EXPECT_NE(pf::VerifyDetachedSignature(f, (dir_ / "bad.sig").string(), (dir_ / "pub.pem").string()), "");
}

INSTANTIATE_TEST_SUITE_P(Keys, SignatureTest, ::testing::Values("RSA", "EC", "ED25519"));

TEST(Signature, BrokenInputsNeverVerify) {
    const fs::path dir = fs::temp_directory_path() / ("kv_sig_broken_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    KeyPtr key = MakeKey("EC");
    WritePublicKey(key.get(), dir / "pub.pem");
    // Written without a newline, because these bytes must equal the string that is signed next.
    std::ofstream(dir / "f") << "installer";
    const auto sig = Sign(key.get(), "installer");
    WriteBytes(dir / "f.sig", sig.data(), sig.size());
    std::ofstream(dir / "empty");
    std::ofstream(dir / "garbage.pem") << "-----BEGIN PUBLIC KEY-----\nnot base64\n-----END PUBLIC KEY-----\n";
    // 20000 bytes is far beyond a P-256 signature, which takes at most 72 bytes in its DER form.
    std::string huge(20000, 'x');
    std::ofstream(dir / "huge.sig") << huge;
    const std::string f = (dir / "f").string(), s = (dir / "f.sig").string(), k = (dir / "pub.pem").string();
    // The intact set has to verify first; otherwise the cases below could fail for some unrelated
    // reason and prove nothing.
    ASSERT_EQ(pf::VerifyDetachedSignature(f, s, k), "");

    // Each case replaces one of the three paths and keeps the other two good, so a refusal can be
    // traced to that one input.
    struct Case {
        std::string file, sig, key;
    } cases[] = {
        {(dir / "missing").string(), s, k},
        {f, (dir / "missing.sig").string(), k},
        {f, s, (dir / "missing.pem").string()},
        {f, (dir / "empty").string(), k},
        {f, (dir / "huge.sig").string(), k},
        {f, s, (dir / "garbage.pem").string()},
        {f, s, (dir / "empty").string()},
        {f, s, s},  // a signature is no key
    };
    for (const Case& c : cases)
        EXPECT_NE(pf::VerifyDetachedSignature(c.file, c.sig, c.key), "") << c.file << " " << c.sig << " " << c.key;
    fs::remove_all(dir);
}

}  // namespace
