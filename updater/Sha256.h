#pragma once
// Sha256: the SHA-256 digest, for the package's published checksum and for
// checking that a configuration copy equals its original. Our own, so the
// Windows build needs no crypto library.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

class Sha256 {
public:
    using Digest = std::array<std::uint8_t, 32>;

    Sha256();
    void update(const void* data, std::size_t length);
    Digest finish(); // the object is spent afterwards

    static std::string hex(const Digest& digest); // 64 lower-case digits
    // The digest of a whole file and its size; nothing when it cannot be read.
    static std::optional<std::pair<Digest, std::uint64_t>> ofFile(const std::string& path);

private:
    void block(const std::uint8_t* data);

    std::array<std::uint32_t, 8> m_state;
    std::array<std::uint8_t, 64> m_buffer{};
    std::size_t m_buffered = 0;
    std::uint64_t m_length = 0;
};
