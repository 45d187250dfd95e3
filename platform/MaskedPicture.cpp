// Unmasking of "kpz" pictures with the constants shared with the content tools.
#include "platform/MaskedPicture.h"

#include "platform/MaskedPictureFormat.h"

#include <algorithm>

// Undoes the two maskings in place, and the XOR has to come off first: the marker is XORed too, so
// its 'K' lies on disk as 0x11 and would not match.
bool MaskedPicture::isMaskedName(std::string_view name)
{
    return name.size() >= 3 && name.substr(name.size() - 3) == "kpz";
}

void MaskedPicture::applyXorMask(std::vector<unsigned char>& bytes)
{
    for (unsigned char& b : bytes) {
        b ^= kpz::kXorMask;
    }
}

bool MaskedPicture::restoreSignature(std::vector<unsigned char>& bytes)
{
    // The size test comes first so that std::equal stays inside a short buffer; exactly 8 bytes, a
    // bare marker, are left unchanged.
    if (bytes.size() <= kpz::kMarker.size() || !std::equal(kpz::kMarker.begin(), kpz::kMarker.end(), bytes.begin())) {
        return false;
    }
    std::copy(kpz::kPngSignature.begin(), kpz::kPngSignature.end(), bytes.begin());
    return true;
}

void MaskedPicture::unmaskFileBytes(std::string_view name, bool fromFileSystem, std::vector<unsigned char>& bytes)
{
    if (fromFileSystem && isMaskedName(name)) {
        applyXorMask(bytes);
    }
    restoreSignature(bytes);
}
