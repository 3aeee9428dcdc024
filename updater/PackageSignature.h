#pragma once
// PackageSignature: checks a package against the product's Ed25519 key in the
// minisign format. The public key is the base64 line of a minisign public key
// file ("Ed", 8-byte key id, 32-byte key); a signature file holds an untrusted
// comment line, the base64 signature ("Ed" over the file itself, or "ED" over
// its BLAKE2b-512 hash; key id; 64 bytes), the trusted comment line and the
// base64 global signature over the signature and the trusted comment. Only the
// decoding is ours; the arithmetic is libsodium's.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

struct PublicKey {
    std::array<unsigned char, 8> keyId{};
    std::array<unsigned char, 32> key{};
};

struct SignatureCheck {
    bool ok = false;
    std::string reason;         // why not, for the log; empty when ok
    std::string trustedComment; // of a good signature
};

class PackageSignature {
public:
    // The key line as minisign writes it (a whole public key file is taken too:
    // its comment line is skipped). Nothing for anything else.
    static std::optional<PublicKey> parsePublicKey(const std::string& text);

    // `signature` is the content of the signature file; `packagePath` is read
    // whole (UTF-8 path).
    static SignatureCheck verifyFile(const PublicKey& key, const std::string& packagePath,
                                     const std::string& signature);
    static SignatureCheck verifyData(const PublicKey& key, const std::string& data, const std::string& signature);

    // Standard base64 with padding; nothing for a character outside it.
    static std::optional<std::string> decodeBase64(const std::string& text);

    // False when the library cannot start (no random source, for one).
    static bool initialise();

    // The key id as minisign prints it (hex, most significant digit first, no leading zeros).
    static std::string keyIdText(const std::array<unsigned char, 8>& id);
};
