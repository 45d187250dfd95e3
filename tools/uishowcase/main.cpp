// uishowcase: draws one headless frame with every sheet's frames, the loose pictures and every
// bitmap font of the generated package, through the engine and the game's file loader.
#include "engine/base/Color3B.h"
#include "engine/base/CommandLine.h"
#include "engine/scene/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/render/FrameRenderer.h"
#include "engine/app/HeadlessDriver.h"
#include "engine/render/LabelBMFont.h"
#include "engine/render/LabelTTF.h"
#include "engine/scene/LayerColor.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "platform/PackFileLoader.h"
#include "tools/uigen/ResourceManifest.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

namespace {
/** Places thumbnails left to right, top to bottom, in rows of a fixed height. */
struct Flow {
    // The cursor (x, y) is the top left corner of the next thumbnail and y shrinks as rows go
    // down. The fields are filled in declaration order by a brace list, so reordering them would
    // change what each number in catalogScene means.
    float left, right, y, row, x;
    // Shrinks the item to fit, wraps when the row is full, then moves x past it. An item with no
    // width or height is dropped here: it would divide by zero below, and it is neither added to
    // the parent nor given room.
    void place(ke::Node* parent, ke::Node* item, float maxWidth) {
        const auto size = item->getContentSize();
        if (size.width <= 0 || size.height <= 0) return;
        // The 1 keeps small pictures at their own size. With row 60 and maxWidth 150, a 300 x 100
        // item gets min(0.6, 0.5, 1) = 0.5 and is drawn 150 x 50.
        const float k = std::min({row / size.height, maxWidth / size.width, 1.0f});
        const float w = size.width * k;
        if (x + w > right) {
            x = left;
            y -= row + 6;
        }
        item->setScale(k);
        // With the top left corner as anchor, items of different heights hang from one line and
        // the cursor needs no correction for their size.
        item->setAnchorPoint(ke::Vec2(0, 1));
        item->setPosition(x, y);
        parent->addChild(item);
        x += w + 6;
    }
    // Starts a new group under the current row. It moves down a full row even when the last item
    // was low, because place lets an item use up to the whole row height.
    void newLine(float gap) {
        x = left;
        y -= row + gap;
    }
};

// The top left anchor matches Flow's cursor, so a heading can go through place or be set straight
// at a cursor position, as the title and the font names are.
ke::LabelTTF* heading(const std::string& text, float size) {
    ke::LabelTTF* label = ke::LabelTTF::create(text, "Arial", size);
    label->setAnchorPoint(ke::Vec2(0, 1));
    label->setColor(ke::Color3B(255, 240, 200));
    return label;
}
/** The play screen put together from the generated pieces at the positions the play scene uses
 *  (800 x 480): a check that frame, time bar, covers and tool buttons fit each other. */
ke::Scene* playMock() {
    ke::Scene* scene = ke::Scene::create();
    ke::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("game/new_game.plist");
    ke::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("game/game.plist");
    // Returns a plain ke::Node*, so pieces that need Sprite or label calls afterwards keep their
    // own pointer. Without further arguments a piece is centred on (x, y) at z 0.
    auto add = [&](ke::Node* n, float x, float y, float ax = 0.5f, float ay = 0.5f, int z = 0) {
        n->setAnchorPoint(ke::Vec2(ax, ay));
        n->setPosition(x, y);
        scene->addChild(n, z);
        return n;
    };
    ke::Sprite* bg = ke::Sprite::create("bg/bg.png");
    add(bg, 400, 240);
    add(ke::Sprite::create("common/iv_head_bg.png"), 400, 480, 0.5f, 1.0f);
    ke::Node* frame = add(ke::Sprite::create("bg_game.png"), 400, 240);
    // The layout below is derived from the frame's own size, so a redrawn frame of another size
    // moves the pictures, the time bar and the buttons with it.
    const float fw = frame->getContentSize().width, fh = frame->getContentSize().height;
    const float top = 240 + fh / 2;
    // leftX and rightX are left edges: the right one leaves a picture 360 wide that ends 13 inside
    // the frame. For a frame 760 wide they are 400 - 380 + 13 = 33 and 400 + 380 - 13 - 360 = 407.
    // picY is the bottom edge, 18 above the frame's.
    const float leftX = 400 - fw / 2 + 13, rightX = 400 + fw / 2 - 13 - 360, picY = 240 - fh / 2 + 18;
    // Anchored at its bottom left corner, and at z 4 so that it lies over the mode sprites' z 3
    // but under the time bar's 5 to 7.
    add(ke::Sprite::create("iv_pic_cover_en.png"), leftX - 2, picY - 1, 0, 0, 4);
    // The right picture shows a few mode sprites instead of its cover.
    add(ke::Sprite::create("qiqiu1.png"), rightX + 90, picY + 120, 0.5f, 0.5f, 3);
    add(ke::Sprite::create("xigua0.png"), rightX + 250, picY + 250, 0.5f, 0.5f, 3);
    add(ke::Sprite::create("ddg3.png"), rightX + 200, picY + 80, 0.5f, 0.5f, 3);
    ke::Node* mark = add(ke::Sprite::create("circle_red.png"), rightX + 120, picY + 250, 0.5f, 0.5f, 3);
    mark->setScale(0.6f);
    // Time bar: 31 pieces at one place, the frame around them, the score plate under it.
    for (int i = 1; i <= 31; ++i)
        if (i > 8) add(ke::Sprite::create("img_counter" + std::to_string(i) + ".png"), 400, top - 18, 0.5f, 0.0f, 6);
    add(ke::Sprite::create("bg_time_kuang1.png"), 400, top - 23, 0.5f, 0.5f, 5);
    add(ke::Sprite::create("game/iv_score.png"), 400, top - 23 - 18, 0.5f, 0.5f, 6);
    // The clock is frozen: the freeze cover lies on the bar (bottom centre at the bar frame).
    add(ke::Sprite::create("iv_freeze_cover_bg.png"), 400, top - 23, 0.5f, 0.0f, 7);
    ke::LabelBMFont* time = ke::LabelBMFont::create("742", "fonts/font_1.fnt");
    // top - 41 is the height of the score plate's centre (23 + 18 below the frame's top edge), and
    // z 7 puts the digits over the plate.
    add(time, 410, top - 41, 0.5f, 0.5f, 7);
    ke::LabelBMFont* lv = ke::LabelBMFont::create("Lv 12(3450)", "fonts/font_1.fnt");
    add(lv, 10, 480 - 15 + 12, 0, 1, 7);
    // Tool buttons with icon, name, badge and count.
    const char* icons[4] = {"img_game_icon_hour.png", "img_game_icon_revealone.png", "img_game_icon_zaptime.png",
                            "img_game_icon_skiplevel.png"};
    const char* names[4] = {"Add Time", "Hint", "Freeze", "Skip"};
    for (int i = 0; i < 4; ++i) {
        ke::Sprite* b = ke::Sprite::create("btn_game1.png");
        const float w = b->getContentSize().width, h = b->getContentSize().height;
        // The factors -1.5, -0.5, 0.5 and 1.5 spread the four buttons evenly about x 400: for w =
        // 120 the step is 190 and the centres are 115, 305, 495 and 685. The height puts each
        // button's top edge 5 above the frame's bottom edge, so the two overlap slightly.
        add(b, 400 + (i - 1.5f) * (w + 70), 240 - fh / 2 - h / 2 + 5, 0.5f, 0.5f, 8);
        ke::Sprite* icon = ke::Sprite::create(icons[i]);
        // Positions of a button's children count from its bottom left corner, so (w / 2, h / 2) is
        // its middle; the icon goes left of it and the name right.
        icon->setPosition(w / 2 - 42, h / 2);
        b->addChild(icon);
        ke::LabelBMFont* name = ke::LabelBMFont::create(names[i], "fonts/font_1.fnt");
        name->setScale(0.678f);
        name->setPosition(w / 2 + 18, h / 2);
        b->addChild(name);
        ke::Sprite* badge = ke::Sprite::create("iv_help_times.png");
        badge->setScale(0.8f);
        badge->setPosition(w, h - 12);
        b->addChild(badge);
        // Gives the counts 3, 2, 1, 3, so the badge is seen with different digits.
        ke::LabelTTF* count = ke::LabelTTF::create(std::to_string(3 - i % 3), "fonts/Impact", 16);
        // The content size is the badge's unscaled one, which is right for a child: the badge's
        // scale of 0.8 applies to the count as well.
        count->setPosition(badge->getContentSize().width / 2, badge->getContentSize().height / 2);
        badge->addChild(count);
    }
    add(ke::Sprite::create("btn_game_pause1.png"), 770, 452, 0.5f, 0.5f, 8);
    add(ke::Sprite::create("btn_game_target1.png"), 714, 452, 0.5f, 0.5f, 8);
    return scene;
}

/** The lucky draw put together at the positions its screen computes from the pieces' sizes. */
ke::Scene* blessMock() {
    ke::Scene* scene = ke::Scene::create();
    ke::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("bless/bless.plist");
    // Unlike the helper in playMock, this one takes the parent, since most pieces here sit inside
    // a cell, the panel or a tab.
    auto add = [&](ke::Node* parent, ke::Node* n, float x, float y, float ax = 0.5f, float ay = 0.5f) {
        n->setAnchorPoint(ke::Vec2(ax, ay));
        n->setPosition(x, y);
        parent->addChild(n);
        return n;
    };
    const float W = 800, H = 480;
    add(scene, ke::Sprite::create("bless/bless_bg.png"), W / 2, H / 2);
    ke::Node* border = add(scene, ke::Sprite::create("top_border.png"), W / 2, H, 0.5f, 1.0f);
    // The border hangs from the top edge, so H - t is the height where the free area below it
    // begins; the grid, the panel and the tabs are all measured from there.
    const float t = border->getContentSize().height;
    // The two probes are made only to read their sizes and never join the scene.
    ke::Sprite* probe = ke::Sprite::create("item_bg_nor.png");
    ke::Sprite* panelProbe = ke::Sprite::create("border_right.png");
    const float cw = probe->getContentSize().width, ch = probe->getContentSize().height;
    const float p = panelProbe->getContentSize().width;
    // What the pieces leave free is shared out evenly: three rows leave four gaps of height g, and
    // three columns with the panel leave five of width f. With t = 60 and ch = 120, g = (480 - 60
    // - 360) / 4 = 15; with p = 200 and cw = 180, f = (800 - 200 - 540) / 5 = 12.
    const float g = (H - t - 3 * ch) / 4, f = (W - p - 3 * cw) / 5;
    const char* pictures[8] = {"item_jumplevel.png", "item_help.png", "item_frozen.png", "item_addtime.png",
                               "item_help.png",      "item_jumplevel.png", "item_addtime.png", "item_frozen.png"};
    const char* texts[8] = {"Skip", "Hint", "Freeze", "Add Time", "Hint", "Skip", "Add Time", "Freeze"};
    const char* amounts[8] = {"x2", "x1", "x2", "x1", "x2", "x1", "x2", "x1"};
    // Maps the step k, clockwise from the top left, to a cell of a 3 x 3 grid numbered row by row.
    // Cell 4, the centre, is absent and stays empty. The pictures, texts and amounts are listed in
    // step order, not in cell order.
    const int ring[8] = {0, 1, 2, 5, 8, 7, 6, 3};
    for (int k = 0; k < 8; ++k) {
        const int i = ring[k];
        // Step 2, the top right corner, gets the highlighted background so that both looks appear
        // in one picture.
        ke::Sprite* cell = ke::Sprite::create(k == 2 ? "item_bg_cur.png" : "item_bg_nor.png");
        // Column i % 3 counts from the left, row i / 3 from the top. With the sizes f = 12, cw =
        // 180, g = 15, ch = 120 and t = 60, cell 5 is centred at x = 102 + 192 * 2 = 486 and y =
        // 345 - 135 = 210.
        add(scene, cell, f + cw / 2 + (f + cw) * (i % 3), H - t - g - ch / 2 - (ch + g) * (i / 3));
        add(cell, ke::Sprite::create(pictures[k]), cw / 2, ch / 2 + 12);
        ke::LabelBMFont* d = ke::LabelBMFont::create(texts[k], "fonts/font_8.fnt");
        add(cell, d, cw / 2 - 20, d->getContentSize().height / 2 + 8);
        ke::LabelBMFont* a = ke::LabelBMFont::create(amounts[k], "fonts/font_5.fnt");
        a->setScale(0.8f);
        // The text is centred at cw / 2 - 20, so adding half its width gives its right edge. The
        // amount starts 10 after that with a left middle anchor, which keeps the gap the same for
        // any text length and scale.
        add(cell, a, cw / 2 - 20 + d->getContentSize().width / 2 + 10, d->getContentSize().height / 2 + 8, 0, 0.5f);
    }
    // The top edge H - t - g is also the top edge of the first row of cells.
    ke::Node* panel = add(scene, ke::Sprite::create("border_right.png"), W - 10, H - t - g, 1.0f, 1.0f);
    ke::Node* times = add(panel, ke::Sprite::create("times_bg.png"), p / 2, panel->getContentSize().height - 40);
    add(times, ke::LabelBMFont::create("Draws left x1", "fonts/font_4.fnt"), 100, 20);
    ke::LabelBMFont* tip = ke::LabelBMFont::create("One free draw every day you play", "fonts/font_5.fnt", p - 30);
    add(panel, tip, p / 2, panel->getContentSize().height / 2);
    // Both tabs stand on their bottom left corners, 8 above the border's lower edge, and the
    // second begins 150 to the right of the first.
    ke::Node* tabL = add(scene, ke::Sprite::create("btn_left_clicked.png"), 40, H - t + 8, 0.0f, 0.0f);
    add(tabL, ke::LabelBMFont::create("Daily", "fonts/zy.fnt"), 75, 26);
    add(tabL, ke::Sprite::create("arraw.png"), 75, -6);
    ke::Node* tabR = add(scene, ke::Sprite::create("btn_right.png"), 40 + 150, H - t + 8, 0.0f, 0.0f);
    add(tabR, ke::LabelBMFont::create("Timed", "fonts/zy.fnt"), 75, 26);
    add(scene, ke::Sprite::create("bless/btn_back.png"), W - 20, H - t / 2, 1.0f, 0.5f);
    ke::Sprite* spin = ke::Sprite::create("bless_btn_clicked.png");
    // Centred under the panel, whose right edge is at W - 10, with the button's bottom edge g + 5
    // above the screen's.
    add(scene, spin, W - 10 - p / 2, spin->getContentSize().height / 2 + g + 5);
    add(spin, ke::LabelBMFont::create("Spin", "fonts/zy.fnt"), 100, 34);
    return scene;
}

/** Every frame of every sheet, every loose picture and a sample of every bitmap font. */
ke::Scene* catalogScene(const ResourceManifest& manifest, float width, float height, int& missing) {
    ke::Scene* scene = ke::Scene::create();
    scene->addChild(ke::LayerColor::create(ke::Color4B(58, 66, 92, 255), width, height));
    ke::Node* layer = ke::Node::create();
    scene->addChild(layer);
    Flow flow{16, width - 16, height - 12, 60, 16};
    ke::LabelTTF* title = heading("Kelvane UI resources: every sheet frame, loose picture and bitmap font", 26);
    // The title is set by hand, so y has to be moved on here; x still stands at the left margin
    // for the first sheet.
    title->setPosition(flow.x, flow.y);
    layer->addChild(title);
    flow.y -= 40;

    ke::SpriteFrameCache* cache = ke::SpriteFrameCache::getInstance();
    for (const auto& sheet : manifest.ofKind("sheet")) {
        if (!cache->addSpriteFramesWithFile(sheet.name)) {
            std::fprintf(stderr, "uishowcase: sheet %s does not load\n", sheet.name.c_str());
            ++missing;
            continue;
        }
        ke::LabelTTF* h = heading(sheet.name, 15);
        flow.place(layer, h, 400);
        for (const auto& f : manifest.ofKind("frame")) {
            // The manifest lists the frames of all sheets together, so each sheet picks out its
            // own by name.
            if (f.sheet != sheet.name) continue;
            if (ke::SpriteFrame* frame = cache->getSpriteFrameByName(f.name)) {
                // Frames may be 120 wide in a row of 60: a 240 x 80 frame is scaled by min(0.75,
                // 0.5) = 0.5 to 120 x 40.
                flow.place(layer, ke::Sprite::createWithSpriteFrame(frame), 120);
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
    // The 48 is three margins of 16: left, middle and right. At the default width of 2400 a column
    // is 1176 wide.
    const float column = (width - 48) / 2;
    const float top = flow.y;
    for (std::size_t i = 0; i < fonts.size(); ++i) {
        // Even indexes go left and odd ones right, and i / 2 drops the remainder to give the row.
        // Font 5 thus stands in the right column, 2 * 40 = 80 below `top`.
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
        // The limit of 34 fits the 40 between rows, and column - 230 leaves 10 free after the
        // sample's start at x + 220. Taking at least 1 for each size avoids a division by zero
        // when a label has no extent.
        const float k = std::min({34 / std::max(1.0f, sample->getContentSize().height),
                                  (column - 230) / std::max(1.0f, sample->getContentSize().width), 1.0f});
        sample->setScale(k);
        sample->setAnchorPoint(ke::Vec2(0, 1));
        sample->setPosition(x + 220, y);
        layer->addChild(sample);
    }

    return scene;
}

} // namespace

int main(int argc, char** argv) {
    std::string package, out, mode = "all";
    float width = 2400, height = 2300;
    ke::CommandLine cli("uishowcase", "--package DIR --out FILE.png [options]");
    cli.about("Draws one headless frame with every sheet's frames, the loose pictures and every\n"
              "bitmap font of the generated package.");
    cli.text("--package", "DIR", package, "the generated application package (needed)")
        .text("--out", "FILE.png", out, "the picture written (needed)")
        .value("--size", "WxH", "the frame's size (default 2400x2300)",
               [&width, &height](const std::string& v) {
                   float w = 0, h = 0;
                   char rest = 0;
                   // The trailing %c catches leftovers: "800x480" converts two items and is
                   // accepted, "800x480px" converts three and is refused. The outer width and
                   // height are assigned only after every check, so a refused value leaves the
                   // defaults; an empty string means accepted.
                   if (std::sscanf(v.c_str(), "%fx%f%c", &w, &h, &rest) != 2 || w < 1 || h < 1 || w > 16384 ||
                       h > 16384)
                       return ke::CommandLine::refusal("--size", "WIDTHxHEIGHT (1x1 to 16384x16384)", v);
                   width = w;
                   height = h;
                   return std::string();
               })
        .choice("--scene", "all|play|bless", mode, {"all", "play", "bless"},
                "everything (default), the play screen or the bless screen put together");
    // The needed options are checked only when parsing ended in Run, so any other outcome keeps
    // the status it already has.
    if (cli.parse(argc, argv) == ke::CommandLine::Outcome::Run && (package.empty() || out.empty()))
        cli.fail("needs --package DIR and --out FILE.png");
    if (const std::optional<int> status = cli.exitStatus())
        return *status;
    ResourceManifest manifest;
    std::string error;
    // Loaded for every scene, though only the catalogue reads it, so a bad manifest also stops the
    // play and bless scenes.
    if (!manifest.load(KELVANE_MANIFEST, error)) {
        std::fprintf(stderr, "uishowcase: %s\n", error.c_str());
        return 1;
    }
    // The process id in the name gives runs at the same time separate folders. The folder is
    // removed at the end.
    const auto writable = std::filesystem::temp_directory_path() / ("kelvane-showcase-" + std::to_string(::getpid()));
    ke::FileUtils* files = ke::FileUtils::getInstance();
    files->setPackagePath(package);
    files->setWritablePath(writable.string());
    PackFileLoader::install();

    int status = 0;
    {
        // The block ends the life of the driver, the renderer and the captured image before the
        // file loader is uninstalled and the folder is removed.
        ke::HeadlessDriver driver;
        const ke::Size visible(width, height);
        // The play and bless scenes use fixed 800 x 480 coordinates, so they fill the picture only
        // with --size 800x480.
        ke::Director::getInstance()->setWinSize(visible);
        auto renderer = ke::Renderer::createHeadless(visible);
        ke::FrameRenderer frames(*renderer);
        ke::Director::getInstance()->setRenderBackend(&frames);

        int missing = 0;
        // Only the catalogue counts what is missing; for the other two scenes the number stays 0.
        ke::Scene* scene = mode == "play"    ? playMock()
                           : mode == "bless" ? blessMock()
                                             : catalogScene(manifest, width, height, missing);
        ke::Director::getInstance()->runWithScene(scene);
        driver.frames(1);
        ke::Image shot = frames.capture();
        // A failed write only sets the status, so the clean-up below still runs.
        if (!shot.savePNG(out, false)) {
            std::fprintf(stderr, "uishowcase: cannot write %s\n", out.c_str());
            status = 1;
        }
        std::printf("uishowcase: %s, %d missing -> %s\n", mode.c_str(), missing, out.c_str());
        // A picture with gaps is still written for viewing, but the exit code tells a calling
        // script about them.
        if (missing) status = 1;
        // The director is a shared instance that outlives `frames`, so it must drop the pointer
        // before the block ends.
        ke::Director::getInstance()->setRenderBackend(nullptr);
    }
    PackFileLoader::uninstall();
    std::error_code ec;
    // The error_code form does not throw, and a folder that cannot be removed does not change the
    // exit status.
    std::filesystem::remove_all(writable, ec);
    return status;
}
