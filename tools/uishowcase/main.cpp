// uishowcase: draws one headless frame with every sheet's frames, the loose pictures and every
// bitmap font of the generated package, through the engine and the game's file loader.
// Usage: uishowcase --package DIR --out FILE.png [--size WxH]
#include "engine/Color3B.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/FrameRenderer.h"
#include "engine/HeadlessDriver.h"
#include "engine/LabelBMFont.h"
#include "engine/LabelTTF.h"
#include "engine/LayerColor.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "platform/PackFileLoader.h"
#include "tools/uigen/ResourceManifest.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {
/** Places thumbnails left to right, top to bottom, in rows of a fixed height. */
struct Flow {
    float left, right, y, row, x;
    void place(ke::Node* parent, ke::Node* item, float maxWidth) {
        const auto size = item->getContentSize();
        if (size.width <= 0 || size.height <= 0) return;
        const float k = std::min({row / size.height, maxWidth / size.width, 1.0f});
        const float w = size.width * k;
        if (x + w > right) {
            x = left;
            y -= row + 6;
        }
        item->setScale(k);
        item->setAnchorPoint(ke::Vec2(0, 1));
        item->setPosition(x, y);
        parent->addChild(item);
        x += w + 6;
    }
    void newLine(float gap) {
        x = left;
        y -= row + gap;
    }
};

ke::LabelTTF* heading(const std::string& text, float size) {
    ke::LabelTTF* label = ke::LabelTTF::create(text, "Arial", size);
    label->setAnchorPoint(ke::Vec2(0, 1));
    label->setColor(ke::Color3B(255, 240, 200));
    return label;
}
} // namespace

int main(int argc, char** argv) {
    std::string package, out;
    float width = 2400, height = 2300;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i], value = argv[i + 1];
        if (key == "--package") package = value;
        else if (key == "--out") out = value;
        else if (key == "--size") std::sscanf(value.c_str(), "%fx%f", &width, &height);
    }
    if (package.empty() || out.empty()) {
        std::fprintf(stderr, "usage: uishowcase --package DIR --out FILE.png [--size WxH]\n");
        return 2;
    }
    ResourceManifest manifest;
    std::string error;
    if (!manifest.load(KELVANE_MANIFEST, error)) {
        std::fprintf(stderr, "uishowcase: %s\n", error.c_str());
        return 1;
    }
    const auto writable = std::filesystem::temp_directory_path() / ("kelvane-showcase-" + std::to_string(::getpid()));
    ke::FileUtils* files = ke::FileUtils::getInstance();
    files->setPackagePath(package);
    files->setWritablePath(writable.string());
    PackFileLoader::install();

    int status = 0;
    {
        ke::HeadlessDriver driver;
        const ke::Size visible(width, height);
        ke::Director::getInstance()->setWinSize(visible);
        auto renderer = ke::Renderer::createHeadless(visible);
        ke::FrameRenderer frames(*renderer);
        ke::Director::getInstance()->setRenderBackend(&frames);

        ke::Scene* scene = ke::Scene::create();
        scene->addChild(ke::LayerColor::create(ke::Color4B(58, 66, 92, 255), width, height));
        ke::Node* layer = ke::Node::create();
        scene->addChild(layer);
        Flow flow{16, width - 16, height - 12, 60, 16};
        ke::LabelTTF* title = heading("Kelvane UI resources: every sheet frame, loose picture and bitmap font", 26);
        title->setPosition(flow.x, flow.y);
        layer->addChild(title);
        flow.y -= 40;

        ke::SpriteFrameCache* cache = ke::SpriteFrameCache::getInstance();
        int shownFrames = 0, missing = 0;
        for (const auto& sheet : manifest.ofKind("sheet")) {
            if (!cache->addSpriteFramesWithFile(sheet.name)) {
                std::fprintf(stderr, "uishowcase: sheet %s does not load\n", sheet.name.c_str());
                ++missing;
                continue;
            }
            ke::LabelTTF* h = heading(sheet.name, 15);
            flow.place(layer, h, 400);
            for (const auto& f : manifest.ofKind("frame")) {
                if (f.sheet != sheet.name) continue;
                if (ke::SpriteFrame* frame = cache->getSpriteFrameByName(f.name)) {
                    flow.place(layer, ke::Sprite::createWithSpriteFrame(frame), 120);
                    ++shownFrames;
                } else {
                    std::fprintf(stderr, "uishowcase: no frame %s in %s\n", f.name.c_str(), sheet.name.c_str());
                    ++missing;
                }
            }
            // Language sheets share frame names: the sprites keep their frames, the cache lets go.
            cache->removeSpriteFramesFromFile(sheet.name);
            flow.newLine(10);
        }
        flow.place(layer, heading("loose pictures", 15), 400);
        for (const auto& f : manifest.ofKind("file")) {
            if (ke::Sprite* s = ke::Sprite::create(f.name)) flow.place(layer, s, 150);
            else ++missing;
        }
        flow.newLine(14);

        // Fonts in two columns, each with texts of the three languages.
        const auto fonts = manifest.ofKind("font");
        const float column = (width - 48) / 2;
        const float top = flow.y;
        for (std::size_t i = 0; i < fonts.size(); ++i) {
            const float x = 16 + (i % 2) * (column + 16);
            const float y = top - static_cast<float>(i / 2) * 40;
            ke::LabelTTF* name = heading(fonts[i].name, 14);
            name->setPosition(x, y - 8);
            layer->addChild(name);
            ke::LabelBMFont* sample =
                ke::LabelBMFont::create("Lv 37 (4120)  找不同！时间到  まちがいさがし  Time's Up! 0123456789", fonts[i].name);
            if (!sample) {
                ++missing;
                continue;
            }
            const float k = std::min({34 / std::max(1.0f, sample->getContentSize().height),
                                      (column - 230) / std::max(1.0f, sample->getContentSize().width), 1.0f});
            sample->setScale(k);
            sample->setAnchorPoint(ke::Vec2(0, 1));
            sample->setPosition(x + 220, y);
            layer->addChild(sample);
        }

        ke::Director::getInstance()->runWithScene(scene);
        driver.frames(1);
        ke::Image shot = frames.capture();
        if (!shot.savePNG(out, false)) {
            std::fprintf(stderr, "uishowcase: cannot write %s\n", out.c_str());
            status = 1;
        }
        std::printf("uishowcase: %d frames, %zu loose pictures, %zu fonts, %d missing -> %s\n", shownFrames,
                    manifest.ofKind("file").size(), fonts.size(), missing, out.c_str());
        if (missing) status = 1;
        ke::Director::getInstance()->setRenderBackend(nullptr);
    }
    PackFileLoader::uninstall();
    std::error_code ec;
    std::filesystem::remove_all(writable, ec);
    return status;
}
