/*
 * Checks data or a file against a minisign signature with one public key. The signature text is
 * split into lines and decoded into a ParsedSignature, whose algorithm letters decide what was
 * signed: the BLAKE2b-512 digest of the content or the content itself. verifyData and verifyFile
 * differ only in how they obtain that message; both end in verifyParsed, which compares key ids
 * and then checks two Ed25519 signatures. Failures come back as a reason in the result. libsodium
 * has to be initialised first, and the verify functions do not do that themselves.
 */
#include "updater/PackageSignature.h"

#include <sodium.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// Two algorithm letters, the key id and the Ed25519 signature: 74 bytes, or 100 base64 characters.
constexpr std::size_t signatureBytes = 2 + 8 + 64;
// Larger than any comment minisign writes; a file beyond it is not a signature.
constexpr std::size_t maxSignatureFile = 8192;
// The legacy form signs the file itself, which must then be held whole in memory.
constexpr std::uintmax_t maxLegacyFile = std::uintmax_t(1) << 30;

std::string trimmedLine(std::string line)
{
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
        line.pop_back();
    std::size_t start = 0;
    while (start < line.size() && (line[start] == ' ' || line[start] == '\t'))
        ++start;
    return line.substr(start);
}

// Text ending in a line break yields one empty last piece, which is dropped again: "a\nb\n" gives
// two lines. Blank lines in the middle stay and so upset the callers' line counts. Carriage
// returns stay too, for the callers to strip.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    while (start <= text.size()) {
        const auto end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    while (!lines.empty() && trimmedLine(lines.back()).empty())
        lines.pop_back();
    return lines;
}

SignatureCheck failed(std::string reason)
{
    SignatureCheck check;
    check.reason = std::move(reason);
    return check;
}

// BLAKE2b-512 of the whole file, read in pieces.
bool hashFile(const std::string& path, unsigned char (&digest)[crypto_generichash_BYTES_MAX])
{
    std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
    if (!in)
        return false;
    crypto_generichash_state state;
    // The digest length is part of the BLAKE2b parameters, so the same size must be given here and
    // to the final call. No key is used.
    crypto_generichash_init(&state, nullptr, 0, sizeof digest);
    std::vector<char> buffer(64 * 1024);
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        // The last read usually comes up short and sets the fail state, yet its bytes still belong
        // to the file; they are hashed before the loop tests the stream again.
        const std::streamsize got = in.gcount();
        if (got > 0)
            crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(buffer.data()),
                                      static_cast<unsigned long long>(got));
    }
    // A read error ends the loop as well, and a digest of half a file must not be used.
    if (!in.eof())
        return false;
    crypto_generichash_final(&state, digest, sizeof digest);
    return true;
}

// Holds decoded but still unverified values; verifyParsed decides whether they count. The global
// signature covers the first signature together with the trusted comment.
struct ParsedSignature {
    bool prehashed = false;
    std::array<unsigned char, 8> keyId{};
    std::array<unsigned char, 64> signature{};
    std::string trustedComment;
    std::array<unsigned char, 64> globalSignature{};
};

std::optional<ParsedSignature> parseSignature(const std::string& text, std::string* reason)
{
    if (text.size() > maxSignatureFile) {
        *reason = "the signature file is too large";
        return std::nullopt;
    }
    const std::vector<std::string> lines = linesOf(text);
    static const std::string untrusted = "untrusted comment:";
    static const std::string trusted = "trusted comment: ";
    // Exactly four lines are accepted: untrusted comment, signature, trusted comment, global
    // signature. The text of the first is neither kept nor verified.
    if (lines.size() != 4 || lines[0].compare(0, untrusted.size(), untrusted) != 0) {
        *reason = "the signature file is not in the minisign format";
        return std::nullopt;
    }
    const std::optional<std::string> signature = PackageSignature::decodeBase64(trimmedLine(lines[1]));
    if (!signature || signature->size() != signatureBytes) {
        *reason = "the signature line is not a signature";
        return std::nullopt;
    }
    ParsedSignature parsed;
    // "ED" marks a signature over the digest, "Ed" the legacy one over the content. The case of
    // the second letter is the whole difference, so the comparison must stay exact.
    if (signature->compare(0, 2, "ED") == 0)
        parsed.prehashed = true;
    else if (signature->compare(0, 2, "Ed") != 0) {
        *reason = "the signature uses an unknown algorithm";
        return std::nullopt;
    }
    // The offsets 2 and 10 rely on the size test above, which guarantees 74 bytes.
    std::memcpy(parsed.keyId.data(), signature->data() + 2, 8);
    std::memcpy(parsed.signature.data(), signature->data() + 10, 64);

    // Only a trailing carriage return goes: the comment is signed as written.
    std::string comment = lines[2];
    if (!comment.empty() && comment.back() == '\r')
        comment.pop_back();
    if (comment.compare(0, trusted.size(), trusted) != 0) {
        *reason = "the trusted comment line is missing";
        return std::nullopt;
    }
    parsed.trustedComment = comment.substr(trusted.size());
    const std::optional<std::string> global = PackageSignature::decodeBase64(trimmedLine(lines[3]));
    if (!global || global->size() != 64) {
        *reason = "the global signature line is not a signature";
        return std::nullopt;
    }
    std::memcpy(parsed.globalSignature.data(), global->data(), 64);
    return parsed;
}

SignatureCheck verifyParsed(const PublicKey& key, const ParsedSignature& parsed, const unsigned char* message,
                            std::size_t messageSize)
{
    // The id only selects a clearer message for the wrong key; the two signature checks below
    // decide.
    if (parsed.keyId != key.keyId)
        return failed("it is signed with key " + PackageSignature::keyIdText(parsed.keyId) + ", not with key " +
                      PackageSignature::keyIdText(key.keyId));
    if (crypto_sign_verify_detached(parsed.signature.data(), message, messageSize, key.key.data()) != 0)
        return failed("its signature does not match");
    // The signed message is the 64 signature bytes followed directly by the comment without its
    // prefix. This ties the comment to this one signature, so a comment taken from another
    // signature fails.
    std::vector<unsigned char> global(parsed.signature.begin(), parsed.signature.end());
    global.insert(global.end(), parsed.trustedComment.begin(), parsed.trustedComment.end());
    if (crypto_sign_verify_detached(parsed.globalSignature.data(), global.data(), global.size(), key.key.data()) != 0)
        return failed("the trusted comment of its signature does not match");
    SignatureCheck check;
    check.ok = true;
    // Handed out only after both checks, so a caller never gets an unverified comment from here.
    check.trustedComment = parsed.trustedComment;
    return check;
}

} // namespace

bool PackageSignature::initialise()
{
    // sodium_init returns 1 when the library was initialised before, so repeated calls succeed;
    // only a negative value is a failure.
    return sodium_init() >= 0;
}

std::string PackageSignature::keyIdText(const std::array<unsigned char, 8>& id)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    // The id is stored with its lowest byte first, so it is printed from the back: bytes 01 02
    // followed by six zeros give "201". An id of all zeros gives "0".
    for (auto it = id.rbegin(); it != id.rend(); ++it) {
        text += digits[*it >> 4];
        text += digits[*it & 15];
    }
    // As minisign prints it: no leading zeros.
    const auto first = text.find_first_not_of('0');
    return first == std::string::npos ? std::string("0") : text.substr(first);
}

// Accepts the standard alphabet with full padding and nothing else, not even white space, so
// callers trim the line first. The result holds raw bytes and may contain zeros; use its size, not
// a terminator.
std::optional<std::string> PackageSignature::decodeBase64(const std::string& text)
{
    if (text.empty() || text.size() % 4 != 0)
        return std::nullopt;
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z')
            return c - 'A';
        if (c >= 'a' && c <= 'z')
            return c - 'a' + 26;
        if (c >= '0' && c <= '9')
            return c - '0' + 52;
        if (c == '+')
            return 62;
        if (c == '/')
            return 63;
        return -1;
    };
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int pad = 0;
        unsigned quad = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const char c = text[i + k];
            int v = 0;
            // Padding is allowed only in the last two places of the last group. Elsewhere '=' has
            // no value and the text is refused.
            if (c == '=' && last && k >= 2) {
                ++pad;
            } else {
                if (pad > 0) // a digit after padding
                    return std::nullopt;
                v = value(c);
                if (v < 0)
                    return std::nullopt;
            }
            // Padding adds six zero bits, so the bytes keep their places: "TWE=" becomes 0x4D6100,
            // and with one pad the bytes 4D 61 are kept.
            quad = (quad << 6) | static_cast<unsigned>(v);
        }
        bytes += static_cast<char>((quad >> 16) & 0xFF);
        if (pad < 2)
            bytes += static_cast<char>((quad >> 8) & 0xFF);
        if (pad < 1)
            bytes += static_cast<char>(quad & 0xFF);
    }
    return bytes;
}

std::optional<PublicKey> PackageSignature::parsePublicKey(const std::string& text)
{
    std::vector<std::string> lines = linesOf(text);
    // Takes either the bare key line or a key file with its comment line, whose prefix is 18
    // characters long.
    if (lines.size() == 2 && lines[0].compare(0, 18, "untrusted comment:") == 0)
        lines.erase(lines.begin());
    if (lines.size() != 1)
        return std::nullopt;
    const std::optional<std::string> bytes = decodeBase64(trimmedLine(lines[0]));
    // Algorithm letters, key id and Ed25519 key make 42 bytes. A key carries "Ed" even when its
    // signatures are of the "ED" form.
    if (!bytes || bytes->size() != 2 + 8 + 32 || bytes->compare(0, 2, "Ed") != 0)
        return std::nullopt;
    PublicKey key;
    std::memcpy(key.keyId.data(), bytes->data() + 2, 8);
    std::memcpy(key.key.data(), bytes->data() + 10, 32);
    return key;
}

SignatureCheck PackageSignature::verifyData(const PublicKey& key, const std::string& data, const std::string& signature)
{
    std::string reason;
    const std::optional<ParsedSignature> parsed = parseSignature(signature, &reason);
    if (!parsed)
        return failed(reason);
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    if (!parsed->prehashed)
        return verifyParsed(key, *parsed, bytes, data.size());
    // The same unkeyed, full-length hash as hashFile computes, so both entry points accept the
    // same signatures.
    unsigned char digest[crypto_generichash_BYTES_MAX];
    crypto_generichash(digest, sizeof digest, bytes, data.size(), nullptr, 0);
    return verifyParsed(key, *parsed, digest, sizeof digest);
}

// The signature is passed as text, not as a path; only the package is read from disk.
SignatureCheck PackageSignature::verifyFile(const PublicKey& key, const std::string& packagePath,
                                            const std::string& signature)
{
    std::string reason;
    const std::optional<ParsedSignature> parsed = parseSignature(signature, &reason);
    if (!parsed)
        return failed(reason);
    // This form is hashed in pieces and needs no size limit.
    if (parsed->prehashed) {
        unsigned char digest[crypto_generichash_BYTES_MAX];
        if (!hashFile(packagePath, digest))
            return failed("the package cannot be read");
        return verifyParsed(key, *parsed, digest, sizeof digest);
    }
    // The legacy form signs the file itself, so it is read whole, as minisign does.
    std::error_code error;
    // The size is asked before reading so that an oversized package is refused without filling
    // memory; exactly 1 GiB still passes. The error code form reports a missing file without
    // throwing.
    const std::uintmax_t size = std::filesystem::file_size(std::filesystem::u8path(packagePath), error);
    if (error)
        return failed("the package cannot be read");
    if (size > maxLegacyFile)
        return failed("the package is too large for a legacy signature");
    std::ifstream in(std::filesystem::u8path(packagePath), std::ios::binary);
    if (!in)
        return failed("the package cannot be read");
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return failed("the package cannot be read");
    return verifyParsed(key, *parsed, reinterpret_cast<const unsigned char*>(data.data()), data.size());
}
