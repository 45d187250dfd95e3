// Turns masked "kpz" picture bytes back into PNG bytes: the XOR mask of files lying in the file
// system, and the marker that stands in place of the PNG signature.
#pragma once

#include <string_view>
#include <vector>

class MaskedPicture final {
public:
    MaskedPicture() = delete;

    /** True when the requested name's last three characters are "kpz". */
    static bool isMaskedName(std::string_view name);

    /** XORs every byte with the mask (the mask is its own inverse, so this also masks). */
    static void applyXorMask(std::vector<unsigned char>& bytes);

    /**
     * Puts the PNG signature back when the content is longer than 8 bytes and starts with the
     * marker; other content is left alone. Returns whether the marker was replaced.
     */
    static bool restoreSignature(std::vector<unsigned char>& bytes);

    /**
     * What the file loader does to bytes read from a file: file-system files named "...kpz" are
     * XOR-unmasked first (package files are not), then the marker is replaced in both cases.
     */
    static void unmaskFileBytes(std::string_view name, bool fromFileSystem, std::vector<unsigned char>& bytes);
};
