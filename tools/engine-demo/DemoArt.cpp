// Demo pictures: simple shapes rasterised into images and registered as sprite frames.
#include "tools/engine-demo/DemoArt.h"

#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace ke::demo {

namespace {

// Draws the demo's pictures pixel by pixel and registers them under fixed names, which DemoLayer
// later uses to create its sprites and buttons. The two fill helpers overwrite opaque pixels
// without blending, so later shapes cover earlier ones. registerFrames() draws each image and
// hands it to addFrame(), which makes a texture and a sprite frame of it. It has to run before a
// node asks for one of the names.
void fillCircle(Image& img, int cx, int cy, int r, unsigned char cr, unsigned char cg, unsigned char cb)
{
    for (int y = cy - r; y <= cy + r; ++y)
        for (int x = cx - r; x <= cx + r; ++x)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
                img.setPixel(x, y, cr, cg, cb, 255);
}

void fillBox(Image& img, int x0, int y0, int w, int h, unsigned char r, unsigned char g, unsigned char b)
{
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            img.setPixel(x, y, r, g, b, 255);
}

void addFrame(const std::string& name, const Image& image)
{
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    // A name that is already known keeps its first frame, so a second registration changes
    // nothing, though the caller has drawn the image again by then.
    if (frames->getSpriteFrameByName(name))
        return;
    Texture2D* texture = TextureCache::getInstance()->addImage(image, name);
    frames->addSpriteFrame(SpriteFrame::createWithTexture(texture), name);
}

} // namespace

Image DemoArt::picture(int variant)
{
    Image img(360, 340);
    // The sky gradient stays within a byte: at the last row, 339, red is 150 + 56 = 206 and green
    // 200 - 42 = 158.
    for (int y = 0; y < 340; ++y)
        for (int x = 0; x < 360; ++x)
            img.setPixel(x, y, static_cast<unsigned char>(150 + y / 6), static_cast<unsigned char>(200 - y / 8), 235, 255);
    // Order matters from here on: the door must follow the house, and the trunk follows the crown,
    // whose rows 260 to 270 it partly covers.
    fillBox(img, 0, 250, 360, 90, 90, 160, 80);       // meadow
    fillCircle(img, 300, 60, 34, 250, 220, 60);       // sun
    fillBox(img, 60, 170, 110, 90, 200, 90, 70);      // house
    fillBox(img, 95, 215, 36, 45, 110, 60, 40);       // door
    fillCircle(img, 250, 230, 40, 40, 120, 50);       // tree
    fillBox(img, 244, 260, 12, 40, 100, 70, 40);
    if (variant == 0) {
        fillBox(img, 140, 185, 22, 22, 170, 220, 250); // window
        fillCircle(img, 60, 70, 18, 255, 255, 255);    // cloud
        fillCircle(img, 320, 300, 10, 230, 60, 60);    // flower
    }
    return img;
}

Image DemoArt::button(int width, int height, unsigned char r, unsigned char g, unsigned char b)
{
    Image img(width, height);
    // A third of the shorter side: 18 for a 150 x 56 button, 5 for the 300 x 16 bar.
    int radius = std::min(width, height) / 3;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // dx and dy tell how far the pixel lies beyond the corner centres, and are 0 in
            // between. With radius 18, pixel (0, 0) gives 18 and 18, so d is about 25.5 and the
            // pixel is left out, which rounds the corner.
            int dx = std::max({radius - x, 0, x - (width - 1 - radius)});
            int dy = std::max({radius - y, 0, y - (height - 1 - radius)});
            float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
            if (d > radius)
                continue;
            bool rim = d > radius - 3 || y < 3 || y >= height - 3;
            // The cap keeps the sum from wrapping in a byte: 210 + 70 becomes 255, not 24.
            auto lift = [&](unsigned char c) { return static_cast<unsigned char>(rim ? std::min(255, c + 70) : c); };
            img.setPixel(x, y, lift(r), lift(g), lift(b), 255);
        }
    return img;
}

Image DemoArt::dot(int size)
{
    Image img(size, size);
    // For size 32 the centre is 15.5, between two pixels. The size must be at least 2, since c is
    // also the divisor below.
    float c = (size - 1) / 2.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float d = std::hypot(x - c, y - c) / c;
            // Alpha falls with the square of the distance: 255 at the centre, about 191 halfway
            // and 0 at the edge.
            if (d <= 1.0f)
                img.setPixel(x, y, 255, 255, 255, static_cast<unsigned char>(255 * (1.0f - d * d)));
        }
    return img;
}

void DemoArt::registerFrames()
{
    addFrame("demo/picture_left.png", picture(0));
    addFrame("demo/picture_right.png", picture(1));
    addFrame("demo/btn_blue.png", button(150, 56, 40, 90, 190));
    addFrame("demo/btn_blue_pressed.png", button(150, 56, 20, 50, 120));
    addFrame("demo/btn_orange.png", button(150, 56, 210, 120, 30));
    addFrame("demo/btn_orange_pressed.png", button(150, 56, 140, 70, 10));
    addFrame("demo/btn_grey.png", button(150, 56, 90, 90, 90));
    addFrame("demo/bar.png", button(300, 16, 60, 200, 90));
    addFrame("demo/bar_track.png", button(300, 16, 50, 56, 74));
    addFrame("demo/dot.png", dot(32));
}

} // namespace ke::demo
