// Texture cache: the cache holds one reference to each texture.
#include "engine/render/TextureCache.h"

#include "engine/base/Log.h"
#include "engine/io/ResourceBytes.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"

#include <algorithm>
#include <vector>

namespace ke {

TextureCache::~TextureCache() { removeAllTextures(); }

TextureCache* TextureCache::getInstance()
{
    // Never destroyed, like the director: the textures it holds stay reachable at exit.
    static TextureCache* cache = new TextureCache();
    return cache;
}

// Failures are not remembered: a missing or unreadable file is read again on each call. The
// returned pointer is borrowed from the cache.
Texture2D* TextureCache::addImage(const std::string& file)
{
    auto it = m_textures.find(file);
    if (it != m_textures.end()) {
        // A hit renews the grace, just as loading does.
        it->second.askedIn = m_removals;
        return it->second.texture;
    }
    if (file.empty())
        return nullptr;
    std::vector<unsigned char> bytes = readResourceBytes(file);
    if (bytes.empty()) {
        Log::warning("texture: picture \"%s\" not found", file.c_str());
        return nullptr;
    }
    int width = 0;
    int height = 0;
    // The hook runs while only the encoded bytes are in memory, before decoding allocates the
    // pixels. A 1000 by 500 picture counts as 2,000,000 bytes. No iterator into the map is used
    // after it, so entries may go meanwhile.
    if (m_beforeLargeRead && Image::peekSize(bytes.data(), bytes.size(), width, height) &&
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4 >= kLargePictureBytes) {
        m_beforeLargeRead();
    }
    Texture2D* texture = Texture2D::createWithData(bytes.data(), bytes.size());
    if (!texture) {
        Log::warning("texture: \"%s\" is not a PNG or JPEG picture", file.c_str());
        return nullptr;
    }
    // The new texture is autoreleased; this reference is the one the cache owns and gives back on
    // removal.
    texture->retain();
    texture->setName(file);
    m_textures[file] = Entry{texture, true, m_removals};
    return texture;
}

Texture2D* TextureCache::addImage(const Image& image, const std::string& key)
{
    Texture2D* texture = Texture2D::createWithImage(image);
    if (!texture)
        return nullptr;
    texture->retain();
    texture->setName(key);
    // The old entry is removed properly first, since merely overwriting it would leave its
    // reference unreleased.
    removeTextureForKey(key);
    // Not from a file, so both grace-based removals leave it alone; removeUnusedTextures() does
    // not.
    m_textures[key] = Entry{texture, false, m_removals};
    return texture;
}

// A plain look-up: unlike addImage(), it does not renew the grace.
Texture2D* TextureCache::getTextureForKey(const std::string& key) const
{
    auto it = m_textures.find(key);
    return it == m_textures.end() ? nullptr : it->second.texture;
}

std::vector<std::string> TextureCache::keys() const
{
    std::vector<std::string> out;
    for (const auto& [key, e] : m_textures)
        out.push_back(key);
    return out;
}

void TextureCache::removeUnusedTextures()
{
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        if (it->second.texture->getReferenceCount() == 1) {
            it->second.texture->release();
            it = m_textures.erase(it);
        } else {
            ++it;
        }
    }
}

std::size_t TextureCache::removeUnusedFileTexturesBetweenCalls(unsigned grace)
{
    std::size_t dropped = 0;
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        const Entry& e = it->second;
        // With a grace of 2, a texture last asked for at count 5 stays at counts 5 and 6 and can
        // go at 7. A grace of 0 lets every unused file texture go.
        if (e.fromFile && e.texture->getReferenceCount() == 1 && m_removals - e.askedIn >= grace) {
            e.texture->release();
            it = m_textures.erase(it);
            ++dropped;
        } else {
            ++it;
        }
    }
    return dropped;
}

// Works in two steps: unused file textures past their grace go at once, then those within it are
// trimmed to `keepBytes`. Textures in use, or made in code, do not count towards that allowance.
std::size_t TextureCache::removeUnusedFileTextures(unsigned grace, std::size_t keepBytes)
{
    auto bytesOf = [](const Texture2D* t) {
        return static_cast<std::size_t>(t->getPixelsWide()) * static_cast<std::size_t>(t->getPixelsHigh()) *
               4;
    };
    std::size_t dropped = 0;
    std::size_t keptBytes = 0;
    // The unused ones still within their grace.
    std::vector<std::map<std::string, Entry>::iterator> kept;
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        const Entry& e = it->second;
        if (!e.fromFile || e.texture->getReferenceCount() != 1) {
            ++it;
        } else if (m_removals - e.askedIn >= grace) {
            e.texture->release();
            it = m_textures.erase(it);
            ++dropped;
        } else {
            keptBytes += bytesOf(e.texture);
            // The iterator is stored before moving on. Erasing other entries of a map leaves it
            // valid.
            kept.push_back(it++);
        }
    }
    // Over the allowance, the largest go first: many small pictures cost little to keep, and a
    // large one is as costly to keep as to read again.
    std::stable_sort(kept.begin(), kept.end(), [&](const auto& a, const auto& b) {
        // Pictures of equal size keep the map's key order, so the choice among them is
        // predictable.
        return bytesOf(a->second.texture) > bytesOf(b->second.texture);
    });
    // With an allowance of 10 MB and pictures of 8, 4 and 1 MB, the 8 goes, and the remaining 5
    // fit.
    for (auto it : kept) {
        if (keptBytes <= keepBytes)
            break;
        // The size is read before the release, which can delete the texture.
        keptBytes -= bytesOf(it->second.texture);
        it->second.texture->release();
        m_textures.erase(it);
        ++dropped;
    }
    // Counted last, so a texture asked for since the previous call is 0 calls old in the checks
    // above.
    ++m_removals;
    return dropped;
}

void TextureCache::removeTexture(Texture2D* texture)
{
    // The walk does not stop at a match, because one texture may stand under several keys, each
    // with its own reference. `texture` is only compared, so it may already be deleted by then.
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        if (it->second.texture == texture) {
            it->second.texture->release();
            it = m_textures.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& key)
{
    auto it = m_textures.find(key);
    if (it == m_textures.end())
        return;
    it->second.texture->release();
    m_textures.erase(it);
}

// Only the cache's references go; a texture held elsewhere lives on.
void TextureCache::removeAllTextures()
{
    for (auto& [key, e] : m_textures)
        e.texture->release();
    m_textures.clear();
}

} // namespace ke
