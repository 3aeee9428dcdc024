// The length rule of a copy step, shared by the Linux and the Windows copy.
#include "updater/PathCopier.h"

// Steps through the bytes by the sequence length read from the lead byte: "aé" is 61 C3 A9,
// lengths 1 and 2, so the count is 2.
std::size_t PathCopier::characterCount(const std::string& text)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++count) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 1;
        if (lead >= 0xF0 && lead <= 0xF4)
            length = 4;
        else if (lead >= 0xE0)
            length = lead <= 0xEF ? 3 : 1;
        else if (lead >= 0xC2)
            length = 2;
        // A sequence cut off by the end counts byte by byte, which also keeps text[i + k] below in
        // range.
        if (i + length > text.size())
            length = 1;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                length = 1;
                break;
            }
        }
        i += length;
    }
    return count;
}
