// The headless stage of the play-scene tests (see GameStage.h).
#include "GameStage.h"
#include "app/ScreenRoutes.h"
#include "foundation/ServerAddress.h"
#include "support/StageSetup.h"
#include "support/UnusedPort.h"
#include "engine/net/HttpClient.h"

#include "foundation/AppState.h"
#include "foundation/GameRandom.h"
#include "foundation/KelvaneApplication.h"
#include "foundation/KeyScheme.h"
#include "foundation/SecureUserDefaults.h"
#include "gameplay/GameScene.h"
#include "gameplay/LevelRecords.h"
#include "platform/MaskedPictureFormat.h"

#include "engine/actions/AnimationCache.h"
#include "engine/scene/Director.h"
#include "engine/render/FontCache.h"
#include "engine/render/Image.h"
#include "engine/base/NotificationCenter.h"
#include "engine/scene/Scene.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Writes one opaque picture of a single colour. The folders in the path are created as needed, so
// callers can name files in subfolders such as Start/ without preparing them, but the path must
// have a folder part.
void savePicture(const std::string& path, int width, int height, unsigned rgb)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ke::Image image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The colour is packed as 0xRRGGBB: 0xe02020 gives red 224, green 32 and blue 32.
            // Alpha is fixed at 255.
            image.setPixel(x, y, (rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255, 255);
        }
    }
    image.savePNG(path);
}

} // namespace

// x0 | y0 | x1 | y1 of five differences; difference 0 is the rectangle (100, 50, 140, 90).
const char* const GameStage::kRecord = "100,200,10,300,150|50,20,200,250,120|140,240,50,340,190|90,60,240,300,160";

// Prepares process-wide state as well as files, so two stages must not be alive at once: the
// second would redirect the folders and the server address of the first.
GameStage::GameStage(const ke::Size& visible)
    : m_harness(visible)
{
    ScreenRoutes::install();
    // The main menu asks the game's services at once; here nothing answers.
    ServerAddress::setOverride("http://127.0.0.1:" + std::to_string(kt::unusedLoopbackPort()));
    m_packageDir = m_temp.file("package");
    m_writableDir = m_temp.file("writable");
    // Both folders are created before their paths are handed over on the way to the game's file
    // access.
    std::filesystem::create_directories(m_packageDir);
    std::filesystem::create_directories(m_writableDir);
    kt::useGameFiles(m_packageDir, m_writableDir, m_temp.file("data"));
    LevelRecords::forget();
    // A fixed seed makes the random draws repeat from one run to the next.
    GameRandom::seed(7);

    // The marks and covers the scene draws, as loose pictures (no sheets in this package).
    savePicture(m_packageDir + "/circle_red.png", 100, 100, 0xe02020);
    savePicture(m_packageDir + "/iv_pic_cover_en.png", 364, 342, 0x2040c0);
    savePicture(m_packageDir + "/bg_time_kuang2.png", 520, 42, 0xc02020);
    savePicture(m_packageDir + "/bg_result_win.png", 64, 64, 0xf0c020);
    savePicture(m_packageDir + "/bg_result_lose.png", 64, 64, 0x404040);
    for (const char* button : {"btn_game_pause1.png", "btn_game_pause2.png", "btn_game_share1.png", "btn_game_share2.png",
                               "btn_game_target1.png", "btn_game_target2.png"}) {
        savePicture(m_packageDir + "/" + button, 52, 52, 0xf08020);
    }
    // The pause dialog over the round.
    savePicture(m_packageDir + "/Start/bg_pause.png", 420, 300, 0x303050);
    savePicture(m_packageDir + "/Start/iv_pause_title.png", 200, 40, 0xf0f0f0);
    for (const char* button : {"Start/btn_pause_bg1.png", "Start/btn_pause_bg2.png"}) {
        savePicture(m_packageDir + "/" + button, 200, 60, 0x20a0e0);
    }
    // The tool buttons and the freeze.
    for (const char* picture : {"btn_game1.png", "btn_game2.png"}) savePicture(m_packageDir + "/" + picture, 150, 44, 0x2080f0);
    for (const char* picture : {"img_game_icon_hour.png", "img_game_icon_revealone.png", "img_game_icon_zaptime.png",
                                "img_game_icon_skiplevel.png", "iv_help_times.png"}) {
        savePicture(m_packageDir + "/" + picture, 30, 30, 0xf0f020);
    }
    savePicture(m_packageDir + "/iv_freeze_cover_bg.png", 520, 42, 0xa0e0ff);
    savePicture(m_packageDir + "/img_game_freeze0.png", 520, 42, 0xc0f0ff);
    // The names run from img_counter1.png to img_counter31.png; there is no number 0.
    for (int i = 1; i <= 31; ++i) {
        savePicture(m_packageDir + "/img_counter" + std::to_string(i) + ".png", 16, 12, 0x20c020);
    }
    writeLevelPictures(0);
    // An empty map asks for the default records, not for an empty record file.
    writeRecords({});

    // Comes last, when the folders, pictures, records and server address are all in place.
    KelvaneApplication::initSystem();
}

// The singletons and static state used here outlive the stage, so they are reset by hand;
// otherwise the next test would start with this one's scene, observers and cached pictures.
GameStage::~GameStage()
{
    // Replies still on their way belong to this stage: dropped unhandled.
    ke::HttpClient::destroyInstance();
    ServerAddress::setOverride("");
    ke::Director::getInstance()->reset();
    ke::NotificationCenter::getInstance()->clear();
    ke::AnimationCache::getInstance()->removeAllAnimations();
    ke::SpriteFrameCache::getInstance()->removeAllSpriteFrames();
    ke::TextureCache::getInstance()->removeAllTextures();
    ke::FontCache::getInstance()->clear();
    LevelRecords::forget();
    AppState::shared().iCurMode = -1;
    kt::releaseGameFiles();
}

// Replaces the whole record file; nothing is merged with earlier records. Keys and texts go into
// the XML as they are, so they must not contain characters such as & or <.
void GameStage::writeRecords(const std::map<std::string, std::string>& records)
{
    std::map<std::string, std::string> all = records;
    if (all.empty()) {
        for (int level = 0; level < 100; ++level) {
            for (int v = 0; v < 3; ++v) {
                // Gives 300 entries, game_0_0 to game_99_2, all with the same five differences.
                all["game_" + std::to_string(level) + "_" + std::to_string(v)] = kRecord;
            }
        }
    }
    std::filesystem::create_directories(m_packageDir + "/data");
    std::ofstream out(m_packageDir + "/data/game.plist");
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    for (const auto& [key, text] : all) {
        out << "\t<key>" << key << "</key>\n\t<string>" << text << "</string>\n";
    }
    out << "</dict>\n</plist>\n";
    // Closing flushes the text to disk before the records are forgotten, so a later read finds the
    // complete file.
    out.close();
    LevelRecords::forget();
}

// Writes the four pictures of one level; level 0 gives zc_0_0.jpg to zc_0_3.jpg.
void GameStage::writeLevelPictures(int level)
{
    for (int s = 0; s < 4; ++s) {
        writePicture("zhaocha/zc_" + std::to_string(level) + "_" + std::to_string(s) + ".jpg");
    }
}

// For first 0 and count 100 this draws one picture and makes 399 copies. The source picture is
// written even when count is 0.
void GameStage::writeLevelPictures(int first, int count)
{
    // One picture, copied: a head-to-head round may draw any of the first hundred levels.
    writePicture("zhaocha/zc_" + std::to_string(first) + "_0.jpg");
    const std::string source = m_packageDir + "/zhaocha/zc_" + std::to_string(first) + "_0.jpg";
    for (int level = first; level < first + count; ++level) {
        for (int s = 0; s < 4; ++s) {
            const std::string target = m_packageDir + "/zhaocha/zc_" + std::to_string(level) + "_" + std::to_string(s) + ".jpg";
            // The source is itself among the targets, and copy_file reports an error when both
            // paths are the same file. Overwriting lets a level that already has pictures be
            // written again.
            if (target != source) std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing);
        }
    }
}

void GameStage::writePicture(const std::string& packageName)
{
    savePicture(m_packageDir + "/" + packageName, 360, 340, 0x60a040);
}

// Builds the masked file in place: a plain picture is saved, read back whole, changed in memory
// and written over itself.
void GameStage::writeMaskedPicture(const std::string& writableName)
{
    const std::string path = m_writableDir + "/" + writableName;
    savePicture(path, 360, 340, 0x4060a0);
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    for (std::size_t i = 0; i < kpz::kMarker.size(); ++i) {
        // The marker replaces the leading bytes instead of being put before them, so the length
        // stays the same. The picture must be at least as long as the marker.
        bytes[i] = kpz::kMarker[i];
    }
    for (unsigned char& b : bytes) {
        // Runs after the marker is set, so the marker is masked too. Applying the same XOR again
        // restores the bytes.
        b ^= kpz::kXorMask;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Stores into the slot that cundangIndex holds at the time of the call, so a test that uses
// another slot must select it first.
void GameStage::setCurrentLevel(int chapter, int position)
{
    const int slot = AppState::shared().cundangIndex;
    SecureUserDefaults* s = SecureUserDefaults::sharedUserDefault();
    s->setSecureIntForKey(KeyScheme::slotProgress(KeyScheme::Family::iStart, slot), chapter);
    s->setSecureIntForKey(KeyScheme::slotProgress(KeyScheme::Family::currentlevle, slot), position);
}

GameScene* GameStage::openRound()
{
    kt::showScene(GameScene::scene());
    driver().frames(1);
    // A race mode's first level waits for its help page: a touch on it starts the round.
    if (GameScene* layer = round(); layer != nullptr && layer->getChildByTag(GameScene::kModeHelpTag) != nullptr) {
        const ke::Size win = ke::Director::getInstance()->getWinSize();
        driver().tap(ke::Vec2(win.width / 2, win.height / 2));
    }
    // Looked up again after the possible tap instead of reusing the earlier pointer. It can be
    // null, so callers should check it.
    return round();
}

void GameStage::runCountIn()
{
    // 0.7 s before the first digit, then four digits of 0.6 s each.
    driver().advance(3.2);
}

void GameStage::leaveRound()
{
    ke::Director* director = ke::Director::getInstance();
    if (director->getRunningScene() != nullptr) {
        director->replaceScene(ke::Scene::create());
        driver().frames(2);
    }
    const AppState& state = AppState::shared();
    SecureUserDefaults* s = SecureUserDefaults::sharedUserDefault();
    // Cleared after the scene has been replaced, so values it may store while leaving are
    // overwritten. The keys depend on the current AppState, which must still be that of the round
    // left.
    s->setSecureIntForKey(KeyScheme::progress(KeyScheme::Family::hasfound, state), 0);
    s->setSecureIntForKey(KeyScheme::progress(KeyScheme::Family::PLAY_TIME, state), 0);
    s->setSecureStringForKey(KeyScheme::progress(KeyScheme::Family::key_point_arr, state), "");
}

GameScene* GameStage::startRound()
{
    // The count-in runs even if this gives null, and the pointer returned dates from before it.
    GameScene* layer = openRound();
    runCountIn();
    return layer;
}

GameScene* GameStage::round()
{
    return GameScene::running();
}

// The list is returned by value, so one taken before clearSounds keeps its entries.
std::vector<std::string> GameStage::effects() const
{
    return kt::playedEffects();
}

void GameStage::clearSounds()
{
    kt::clearPlayedSounds();
}
