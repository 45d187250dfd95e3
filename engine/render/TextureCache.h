// The textures loaded from files, by name, so every sprite of one picture shares one texture.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ke {

class Image;
class Texture2D;

class TextureCache final {
public:
    static TextureCache* getInstance();

    /** The texture of a picture file (PNG or JPEG, read through the file loader), loaded on first
     *  use; nullptr (and a log line) when the file is missing or not a picture. */
    Texture2D* addImage(const std::string& file);
    /** Puts a texture made from an image under a key (replacing any older one). */
    Texture2D* addImage(const Image& image, const std::string& key);
    /** The texture under a key, or nullptr; never loads. */
    Texture2D* getTextureForKey(const std::string& key) const;

    /** Drops the textures that nothing but the cache holds. */
    void removeUnusedTextures();
    /**
     * Drops the textures read from picture files that nothing but the cache holds and that
     * addImage() was not asked for since the last `grace` calls of this function (0: whatever is
     * unused goes); of the unused ones asked for more lately it keeps at most `keepBytes` (4 bytes a
     * pixel), dropping the largest first. The next addImage(file) reads a dropped picture again. Textures
     * made from images under a key stay, since the cache could not make them again. Returns how many were
     * dropped.
     */
    std::size_t removeUnusedFileTextures(unsigned grace = 0, std::size_t keepBytes = SIZE_MAX);
    /**
     * As removeUnusedFileTextures(grace) without an allowance, between two of its calls: this one
     * does not count as one of the calls the grace is measured in.
     */
    std::size_t removeUnusedFileTexturesBetweenCalls(unsigned grace);

    /** A picture of at least this many bytes decoded (4 a pixel) is a large one. */
    static constexpr std::size_t kLargePictureBytes = 1u << 20;
    /**
     * Runs before a large picture that the cache does not hold is decoded (the director lets go of
     * pictures nothing has shown for a while there, so that they and the new one are not in memory
     * together). Empty: nothing runs.
     */
    void setBeforeLargeRead(std::function<void()> hook) { m_beforeLargeRead = std::move(hook); }
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& key);
    void removeAllTextures();
    std::size_t size() const { return m_textures.size(); }
    /** The keys of the textures held, in key order. */
    std::vector<std::string> keys() const;

    /** Releases what the cache holds (at exit). */
    ~TextureCache();

private:
    TextureCache() = default;
    struct Entry {
        Texture2D* texture = nullptr;
        bool fromFile = false;  // read from a picture file (else made from an image under a key)
        unsigned askedIn = 0;   // the value of m_removals when addImage() last returned it
    };
    std::map<std::string, Entry> m_textures;
    unsigned m_removals = 0; // calls of removeUnusedFileTextures() so far
    std::function<void()> m_beforeLargeRead;
};

} // namespace ke
