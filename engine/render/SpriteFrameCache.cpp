// Sprite-frame cache: parses sheet property lists ("frames" + "metadata").
#include "engine/render/SpriteFrameCache.h"

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/PlistReader.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <vector>

namespace ke {

namespace {

// The numbers of a text such as "{{1,2},{3,4}}" or "{5,-6.5}", in order.
std::vector<float> numbersOf(const std::string& text)
{
    std::vector<float> out;
    const char* p = text.c_str();
    while (*p) {
        // A sign or a point may also begin a number, so strtof() decides. "{5,-6.5}" gives 5 and
        // -6.5; braces and commas are stepped over.
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.') {
            char* end = nullptr;
            float v = std::strtof(p, &end);
            // A lone "-" or "." makes strtof() consume nothing. Without this step past it the loop
            // would stay on the same character for good.
            if (end == p) {
                ++p;
                continue;
            }
            out.push_back(v);
            p = end;
        } else {
            ++p;
        }
    }
    return out;
}

// The slash stays on the result, so a file name can be appended directly: "ui/menu.plist" gives
// "ui/", and "menu.plist" gives an empty string.
std::string folderOf(const std::string& path)
{
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace

SpriteFrameCache::~SpriteFrameCache() { removeAllSpriteFrames(); }

SpriteFrameCache* SpriteFrameCache::getInstance()
{
    static SpriteFrameCache cache;
    return &cache;
}

// Const although it writes: m_sheets is mutable, and the stamp set here is what dropUnusedSheets()
// measures the grace from. An unknown sheet leaves no record behind.
bool SpriteFrameCache::isSheetLoaded(const std::string& plist) const
{
    auto it = m_sheets.find(plist);
    if (it == m_sheets.end())
        return false;
    // Who asks is about to use the sheet: it counts as asked for.
    it->second.askedIn = m_removals;
    return true;
}

// The checks on the sheet as a whole all return before the first frame is registered. After that,
// a bad entry costs only itself and the call still succeeds.
bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist)
{
    std::optional<ValueMap> sheet = PlistReader::dictionaryFromFile(plist);
    if (!sheet) {
        Log::warning("sprite frames: sheet \"%s\" missing or not a property list", plist.c_str());
        return false;
    }
    // `frames` refers into `root`, so `root` has to live until the loop below is done.
    const PlistValue root(std::move(*sheet));
    const PlistValue& frames = root["frames"];
    if (!frames.isDictionary()) {
        Log::warning("sprite frames: sheet \"%s\" has no \"frames\" dictionary", plist.c_str());
        return false;
    }
    std::string textureName;
    textureName = root["metadata"]["textureFileName"].asString();
    if (textureName.empty()) {
        // No metadata: the picture has the sheet's name with .png.
        std::string base = plist.substr(plist.find_last_of('/') == std::string::npos ? 0 : plist.find_last_of('/') + 1);
        // The dot is looked for in the bare file name, so one in a folder name does no harm:
        // "v1.2/menu" gives "menu.png", "ui/menu.plist" also "menu.png".
        auto dot = base.rfind('.');
        textureName = (dot == std::string::npos ? base : base.substr(0, dot)) + ".png";
    }
    // The picture lies beside the sheet: a name that leaves its folder (absolute, "..") is refused.
    if (!FileUtils::isContainedName(textureName)) {
        Log::warning("sprite frames: sheet \"%s\" names the texture \"%s\" outside its folder; not loaded",
                     plist.c_str(), textureName.c_str());
        return false;
    }
    std::string texturePath = folderOf(plist) + textureName;
    Texture2D* texture = TextureCache::getInstance()->addImage(texturePath);
    if (!texture) {
        Log::warning("sprite frames: texture \"%s\" of sheet \"%s\" not loaded", texturePath.c_str(), plist.c_str());
        return false;
    }
    int count = 0;
    for (const auto& [name, entry] : frames.asDictionary()) {
        std::vector<float> rect = numbersOf(entry["frame"].asString());
        // strtof() turns a text such as 1e99 into infinity, which must not reach the area sums
        // below. Zero is allowed, negative positions and sizes are not.
        const auto sane = [](float v) { return std::isfinite(v) && v >= 0.0f && v <= 1e6f; };
        if (!entry.isDictionary() || rect.size() != 4 || !sane(rect[0]) || !sane(rect[1]) || !sane(rect[2]) ||
            !sane(rect[3])) {
            Log::warning("sprite frames: frame \"%s\" of \"%s\" has no valid \"frame\" rectangle; skipped", name.c_str(),
                         plist.c_str());
            continue;
        }
        bool rotated = entry["rotated"].asBool();
        std::vector<float> offset = numbersOf(entry["offset"].asString());
        std::vector<float> source = numbersOf(entry["sourceSize"].asString());
        // Unlike the rectangle, an offset may be negative, so the limit is on the absolute value.
        // A missing or malformed pair falls back: the size to the frame's own, the offset to zero.
        const auto bounded = [](float v) { return std::isfinite(v) && std::fabs(v) <= 1e6f; };
        Size original = source.size() == 2 && bounded(source[0]) && bounded(source[1]) ? Size(source[0], source[1])
                                                                                       : Size(rect[2], rect[3]);
        Vec2 off = offset.size() == 2 && bounded(offset[0]) && bounded(offset[1]) ? Vec2(offset[0], offset[1]) : Vec2();
        // The area in the texture: a rotated picture takes its height across and its width down.
        float areaW = rotated ? rect[3] : rect[2];
        float areaH = rotated ? rect[2] : rect[3];
        // A rotated {{10,20},{100,40}} covers x 10 to 50 and y 20 to 120, so it needs a texture of
        // at least 50 by 120. The half pixel leaves room for fractional coordinates.
        if (rect[0] + areaW > texture->getPixelsWide() + 0.5f || rect[1] + areaH > texture->getPixelsHigh() + 0.5f) {
            Log::warning("sprite frames: frame \"%s\" of \"%s\" lies outside its texture; skipped", name.c_str(),
                         plist.c_str());
            continue;
        }
        SpriteFrame* frame = SpriteFrame::create(texture, Rect(rect[0], rect[1], rect[2], rect[3]), rotated, off, original);
        addSpriteFrame(frame, name);
        // This must follow addSpriteFrame(), which stores the entry with an empty sheet name. A
        // frame that replaces one from another sheet now belongs to this sheet.
        m_frames[name].sheet = plist;
        ++count;
    }
    // The record is written even when entries were skipped; the count holds the frames that were
    // registered. Loading again renews the stamp.
    m_sheets[plist] = Sheet{count, m_removals};
    return true;
}

// Frames are matched by the sheet they were last loaded from. `plist` must not refer to a string
// inside an entry, since erasing that entry would destroy it in the middle of the loop.
void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist)
{
    for (auto it = m_frames.begin(); it != m_frames.end();) {
        if (it->second.sheet == plist) {
            it->second.frame->release();
            it = m_frames.erase(it);
        } else {
            ++it;
        }
    }
    m_sheets.erase(plist);
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name)
{
    if (!frame)
        return;
    // A frame keeps the first name it was registered under (scripts find sprites by it).
    if (frame->getName().empty())
        frame->setName(name);
    // Retained before the old one is released: when the same frame is registered again under its
    // name and only the cache holds it, the other order would delete it.
    frame->retain();
    auto it = m_frames.find(name);
    if (it != m_frames.end()) {
        it->second.frame->release();
        // The empty sheet name marks a frame added singly, which dropUnusedSheets() passes over.
        it->second = Entry{frame, {}};
    } else {
        m_frames.emplace(name, Entry{frame, {}});
    }
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name)
{
    auto it = m_frames.find(name);
    if (it == m_frames.end())
        return;
    it->second.frame->release();
    m_frames.erase(it);
}

// The pointer is borrowed: no reference is added, so a caller that keeps the frame beyond a
// possible removal has to retain it.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const
{
    auto it = m_frames.find(name);
    return it == m_frames.end() ? nullptr : it->second.frame;
}

void SpriteFrameCache::removeUnusedSpriteFrames()
{
    for (auto it = m_frames.begin(); it != m_frames.end();) {
        // One reference is the cache's own. A frame registered under two names has two and
        // therefore stays.
        if (it->second.frame->getReferenceCount() == 1) {
            // Whoever checks isSheetLoaded() before using the sheet's frames loads it again.
            if (!it->second.sheet.empty())
                m_sheets.erase(it->second.sheet);
            it->second.frame->release();
            it = m_frames.erase(it);
        } else {
            ++it;
        }
    }
}

std::size_t SpriteFrameCache::removeUnusedSheets(unsigned grace)
{
    // Dropping comes before counting. With a grace of 1, a sheet asked for at count 5 is 0 calls
    // old in the next call and stays; the call after that finds it 1 old and may drop it.
    const std::size_t dropped = dropUnusedSheets(grace);
    ++m_removals;
    return dropped;
}

std::size_t SpriteFrameCache::removeUnusedSheetsBetweenCalls(unsigned grace)
{
    return dropUnusedSheets(grace);
}

std::size_t SpriteFrameCache::dropUnusedSheets(unsigned grace)
{
    // A sprite showing a frame holds the frame's texture, not the frame: a sheet is in use when one
    // of its frames is held outside the cache (an animation) or its texture is held by more than
    // the texture cache and the cached frames cut from it.
    std::map<const Texture2D*, unsigned> cachedFramesOn;
    // All cached frames count here, whatever their sheet, because several sheets and single frames
    // can share one texture.
    for (const auto& [name, e] : m_frames)
        ++cachedFramesOn[e.frame->getTexture()];
    std::map<std::string, bool> inUse;
    for (const auto& [name, e] : m_frames) {
        if (e.sheet.empty())
            continue;
        const Texture2D* texture = e.frame->getTexture();
        unsigned owners = 0;
        if (texture) {
            // With 12 cached frames on a texture that the texture cache also holds, 13 owners are
            // accounted for; a 14th reference means something shows it. The pointer is compared
            // because the key may by now belong to another texture.
            owners = cachedFramesOn[texture] +
                     (TextureCache::getInstance()->getTextureForKey(texture->getName()) == texture ? 1 : 0);
        }
        bool& used = inUse[e.sheet];
        // One frame in use is enough to keep the whole sheet. Use is settled for all sheets before
        // any is dropped, since dropping changes the reference counts.
        used = used || e.frame->getReferenceCount() > 1 || (texture && texture->getReferenceCount() > owners);
    }
    std::size_t dropped = 0;
    for (const auto& [sheet, used] : inUse) {
        auto it = m_sheets.find(sheet);
        // A grace of 0 protects nothing, as no unsigned difference is below 0. A sheet whose
        // record removeUnusedSpriteFrames() erased gets no grace either.
        const bool askedLately = it != m_sheets.end() && m_removals - it->second.askedIn < grace;
        if (!used && !askedLately) {
            removeSpriteFramesFromFile(sheet);
            ++dropped;
        }
    }
    return dropped;
}

void SpriteFrameCache::removeAllSpriteFrames()
{
    for (auto& [name, e] : m_frames)
        e.frame->release();
    m_frames.clear();
    m_sheets.clear();
}

} // namespace ke
