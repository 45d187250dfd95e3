// The textures loaded from files, by name, so every sprite of one picture shares one texture.
#pragma once

#include <map>
#include <string>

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
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& key);
    void removeAllTextures();
    std::size_t size() const { return m_textures.size(); }

    /** Releases what the cache holds (at exit). */
    ~TextureCache();

private:
    TextureCache() = default;
    std::map<std::string, Texture2D*> m_textures;
};

} // namespace ke
