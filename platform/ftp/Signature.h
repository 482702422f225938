#pragma once
// The integrity check of downloaded code: a detached signature over the whole file, verified
// against a public key in PEM form. RSA and EC keys sign the file's SHA-256 digest (what
// "openssl dgst -sha256 -sign key.pem -out file.sig file" makes); Ed25519 keys sign the
// file itself ("openssl pkeyutl -sign -rawin -inkey key.pem -in file -out file.sig").
#include <string>

namespace pf {

// Empty when `signaturePath` holds a valid signature of `filePath` by the key in
// `publicKeyPemPath`; otherwise why not (never "" on failure). Any error (missing files, a
// key that does not parse, an oversized signature) counts as not verified.
std::string VerifyDetachedSignature(const std::string& filePath, const std::string& signaturePath,
                                    const std::string& publicKeyPemPath);

}  // namespace pf
