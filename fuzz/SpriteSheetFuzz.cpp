// Fuzz target of the sprite-sheet reader: the bytes are a sheet over a fixed 64 x 64 picture; any
// sheet is read or refused without a fault.
#include "FuzzQuiet.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<unsigned char> g_sheet;
std::vector<unsigned char> g_picture;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzQuiet();
    static const bool ready = [] {
        ke::Image picture(64, 64);
        const std::string path = "/tmp/kelvane-fuzz-sheet-" + std::to_string(::getpid()) + ".png";
        picture.savePNG(path);
        if (FILE* f = std::fopen(path.c_str(), "rb")) {
            unsigned char buf[4096];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) g_picture.insert(g_picture.end(), buf, buf + n);
            std::fclose(f);
        }
        std::remove(path.c_str());
        ke::FileUtils::getInstance()->setFileDataHook(
            [](const std::string& name, const char*) -> std::optional<std::vector<unsigned char>> {
                if (name == "fuzz/sheet.plist") return g_sheet;
                if (name.rfind("fuzz/", 0) == 0 && name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0)
                    return g_picture;
                return std::nullopt;
            });
        return true;
    }();
    (void)ready;
    g_sheet.assign(data, data + size);
    ke::SpriteFrameCache* cache = ke::SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithFile("fuzz/sheet.plist");
    cache->removeAllSpriteFrames();
    // What a frame's end does in the game: autoreleased frames go, and so do textures nobody holds.
    ke::AutoreleasePool::current().drain();
    ke::TextureCache::getInstance()->removeUnusedTextures();
    return 0;
}
