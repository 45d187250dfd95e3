// The headless stage of the foundation tests (see FoundationStage.h).
#include "FoundationStage.h"
#include "app/ScreenRoutes.h"
#include "foundation/Assists.h"
#include "foundation/ServerAddress.h"
#include "support/UnusedPort.h"
#include "engine/net/HttpClient.h"

#include "foundation/SoundManager.h"

#include "engine/audio/Audio.h"
#include "engine/base/Device.h"
#include "engine/scene/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/render/FontCache.h"
#include "engine/render/Image.h"
#include "engine/base/NotificationCenter.h"
#include "engine/scene/Scene.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/io/UserDefault.h"

#include <filesystem>
#include <fstream>

namespace {

// Builds a small game package on disk and points the engine's shared objects at it, so screen code
// can run without the real resources. Pictures are single-colour PNG files and fonts are boxes of
// known size, which makes pixels and text widths predictable. The constructor sets the paths,
// settings folder, server address and sound before a test starts, and the destructor clears the
// same shared objects again. An empty scene can then be started as a place to put nodes.
void writeFilledPicture(const std::string& path, int width, int height, unsigned rgb)
{
    ke::Image image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The colour is packed as 0xRRGGBB, so 0xe04020 gives red 224, green 64 and blue 32;
            // alpha 255 makes the pixel opaque.
            image.setPixel(x, y, (rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255, 255);
        }
    }
    image.savePNG(path);
}

// A font of white 8 x 12 boxes advancing 10 for every printable ASCII character, line height 16.
void writeBoxFont(const std::string& dir, const std::string& name)
{
    // One white 16 x 16 page is enough, because every visible glyph uses the same 8 x 12 area at
    // its top left corner.
    writeFilledPicture(dir + "/" + name + ".png", 16, 16, 0xffffff);
    std::ofstream fnt(dir + "/" + name + ".fnt");
    fnt << "info face=\"Box\" size=12 bold=0\n"
        << "common lineHeight=16 base=13 scaleW=16 scaleH=16 pages=1 packed=0\n"
        << "page id=0 file=\"" << name << ".png\"\n"
        << "chars count=95\n"
        << "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=10 page=0 chnl=15\n";
    // Codes 33 to 126 are 94 glyphs; with the space written above they make the 95 announced in
    // the count.
    for (int c = 33; c < 127; ++c) {
        fnt << "char id=" << c << " x=0 y=0 width=8 height=12 xoffset=1 yoffset=2 xadvance=10 page=0 chnl=15\n";
    }
    fnt << "kernings count=0\n";
}

} // namespace

FoundationStage::FoundationStage()
{
    // The game as designed; a test of the assists turns them on itself.
    Assists::setClassicRun(true);
    ScreenRoutes::install();
    // The main menu asks the game's services at once; here nothing answers.
    ServerAddress::setOverride("http://127.0.0.1:" + std::to_string(kt::unusedLoopbackPort()));
    // The paths must be known before writePackage, which builds its file names from them.
    m_packageDir = m_temp.file("package");
    m_writableDir = m_temp.file("writable");
    writePackage();
    ke::FileUtils* files = ke::FileUtils::getInstance();
    files->setPackagePath(m_packageDir);
    files->setWritablePath(m_writableDir);
    // A folder of its own keeps the settings apart from the files a test looks for in the writable
    // folder.
    ke::UserDefault::setDataDirectory(m_temp.file("data"));
    ke::Audio::getInstance().useNullBackend();
}

// These objects outlive the stage, so each is emptied or destroyed by hand. The members go after
// this body, so the temporary folder still exists while the shared objects let go of it.
FoundationStage::~FoundationStage()
{
    Assists::setClassicRun(false);
    // Replies still on their way belong to this stage: dropped unhandled.
    ke::HttpClient::destroyInstance();
    ServerAddress::setOverride("");
    // The running scene goes before the frame, texture and font caches that served it.
    ke::Director::getInstance()->reset();
    ke::NotificationCenter::getInstance()->clear();
    ke::SpriteFrameCache::getInstance()->removeAllSpriteFrames();
    ke::TextureCache::getInstance()->removeAllTextures();
    ke::FontCache::getInstance()->clear();
    ke::Device::setLanguageOverride(std::nullopt);
    ke::UserDefault::destroyInstance();
    ke::FileUtils::destroyInstance();
    ke::Audio::getInstance().useNullBackend();
}

ke::Scene* FoundationStage::runEmptyScene()
{
    ke::Scene* scene = ke::Scene::create();
    ke::Director::getInstance()->runWithScene(scene);
    return scene;
}

void FoundationStage::writePackage()
{
    // The subfolders must exist first, as opening an output file does not create them.
    std::filesystem::create_directories(m_packageDir + "/common");
    std::filesystem::create_directories(m_packageDir + "/fonts");
    writeFilledPicture(m_packageDir + "/welcome.png", 200, 100, kLogoRgb);
    writeFilledPicture(m_packageDir + "/common/toast_bg.png", kToastBgWidth, kToastBgHeight, kToastBgRgb);
    // Both names get the same boxes, so a text of three characters advances 30 in either font.
    writeBoxFont(m_packageDir + "/fonts", "font_5");
    writeBoxFont(m_packageDir + "/fonts", "font_5_1");
}
