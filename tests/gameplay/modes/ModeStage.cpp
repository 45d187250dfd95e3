// The headless stage of the special modes' tests (see ModeStage.h).
#include "gameplay/modes/ModeStage.h"

#include "support/StageSetup.h"

#include "app/ScreenRoutes.h"
#include "foundation/AppState.h"
#include "foundation/ScreenShape.h"
#include "foundation/GameRandom.h"
#include "foundation/SceneRouter.h"
#include "foundation/SecureUserDefaults.h"
#include "gameplay/GameScene.h"
#include "gameplay/LevelRecords.h"
#include "gameplay/LevelSource.h"
#include "gameplay/ModeRoundStart.h"
#include "gameplay/modes/PlayModeRules.h"
#include "progression/ResultScene.h"
#include "tools/levelkit/PackArchive.h"

#include "engine/actions/AnimationCache.h"
#include "engine/base/NotificationCenter.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

// Sets up a headless game for one special-mode round and drives it with frames and touches. The
// constructor points the game at the generated package and resets shared state, unpack() fills
// tmpDir/, openRound() shows the play scene, and the count-in must run before the round is in
// play. AppState, LevelRecords and the Director are shared by the whole process, so both the
// constructor and the destructor reset such state to keep tests apart. This method picks the
// settings folder on its first call and returns the same one afterwards.
std::string ModeStage::settingsFolder()
{
    // Every settings write is flushed to disk; on a memory file system that costs nothing, and the
    // rounds here write a few hundred of them.
    if (m_settings.empty()) {
        std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : m_temp.path();
        std::string pattern = base + "/kelvane-mode-settings-XXXXXX";
        // mkdtemp replaces the X characters in place, which is why it gets the string's own
        // buffer. The unique name keeps test processes that run side by side from sharing
        // settings. If it fails, the stage's temporary folder is used instead.
        if (::mkdtemp(pattern.data()) != nullptr) {
            m_settings = pattern;
        } else {
            m_settings = m_temp.file("data");
        }
    }
    return m_settings;
}

// One marker file stands for each tree. A pack missing from a server tree that is otherwise
// present is therefore reported by unpack() as a failure, not skipped.
bool ModeStage::hasContent()
{
    return std::filesystem::exists(std::string(KELVANE_PACKAGE_DIR) + "/RES_INFO") &&
           std::filesystem::exists(std::string(KELVANE_SERVER_DIR) + "/quillbrook/game_qq.plist");
}

ModeStage::ModeStage(const ke::Size& visible)
    : PackageStage("kelvane-modes", visible)
{
    m_writable = m_temp.file("writable");
    std::filesystem::create_directories(m_writable);
    useGeneratedPackage(m_writable, settingsFolder());
    // Records and the last route are static state, so an earlier test in the same process could
    // otherwise leave its own behind.
    LevelRecords::forget();
    SceneRouter::resetLastRoute();
    ScreenRoutes::install();
    // A fixed seed repeats the same random choices on each run, so a failing round can be
    // reproduced.
    GameRandom::seed(11);
    kt::startGameOnce();
    setBool("music", true); // effects are played
    AppState& state = AppState::shared();
    state.cundangIndex = 1;
    state.isConnect = true;
    state.levelNum = 0;
    state.payType = 0;
    state.hasMission = false;
    // Both axes share one factor, so pictures keep their proportions. differencePoint() multiplies
    // by these values to turn picture units into screen units.
    state.scaleX = ScreenShape::fitScale(visible);
    state.scaleY = state.scaleX;
}

// The scene goes first, while the records and game files it may use are still there. The mode
// number returns to -1, the normal mode, for whichever test runs next. The settings folder may lie
// outside the temporary folder and so needs its own removal; the error_code overload keeps a
// failed removal from throwing out of a destructor.
ModeStage::~ModeStage()
{
    ke::Director::getInstance()->reset();
    ke::NotificationCenter::getInstance()->clear();
    LevelRecords::forget();
    kt::releaseGameFiles();
    AppState::shared().iCurMode = -1;
    std::error_code error;
    std::filesystem::remove_all(m_settings, error);
}

bool ModeStage::unpack(int mode, int package)
{
    const std::string server = std::string(KELVANE_SERVER_DIR) + "/quillbrook/";
    const std::string tmpDir = m_writable + "/tmpDir/";
    levelkit::PackArchive archive;
    std::string error;
    const std::string zip = server + LevelSource::racePackName(mode, package) + ".zip";
    if (!archive.load(zip, &error)) {
        ADD_FAILURE() << "cannot read " << zip << ": " << error;
        return false;
    }
    for (const std::string& name : archive.names()) {
        const std::filesystem::path path = tmpDir + name;
        if (!name.empty() && name.back() == '/') {
            std::filesystem::create_directories(path);
            continue;
        }
        // An archive may list a file without an entry for its folder, and ofstream creates no
        // folders itself.
        std::filesystem::create_directories(path.parent_path());
        const levelkit::Bytes* bytes = archive.file(name);
        std::ofstream out(path, std::ios::binary);
        if (bytes != nullptr) {
            out.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
        }
    }
    // The difference list lies beside the packs on the server, not inside them, so it is copied
    // separately. Overwriting lets a second unpack() replace a list that writeRecords() changed.
    const std::string list = LevelSource::racePlistName(mode);
    std::error_code copyError;
    std::filesystem::copy_file(server + list, tmpDir + list, std::filesystem::copy_options::overwrite_existing,
                               copyError);
    if (copyError) {
        ADD_FAILURE() << "cannot copy " << server + list << ": " << copyError.message();
        return false;
    }
    LevelRecords::forget();
    return true;
}

// Needs the tmpDir/ folder that unpack() creates. Keys and texts are written unescaped, so they
// must already be valid XML text. The file is closed before the records are forgotten, so that the
// next read sees the whole list.
void ModeStage::writeRecords(int mode, const std::vector<std::pair<std::string, std::string>>& records)
{
    std::ofstream plist(m_writable + "/tmpDir/" + LevelSource::racePlistName(mode));
    plist << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    for (const auto& [key, text] : records) {
        plist << "\t<key>" << key << "</key>\n\t<string>" << text << "</string>\n";
    }
    plist << "</dict>\n</plist>\n";
    plist.close();
    LevelRecords::forget();
}

GameScene* ModeStage::openRound(int mode, int package, int level)
{
    EXPECT_TRUE(ModeRoundStart::prepare(mode, package, level));
    kt::showScene(GameScene::scene());
    // One frame lets the new scene start running, so that the lookup below can find the round and
    // its help page.
    driver().frames(1);
    // A mode's first level waits for its help page: a touch on it starts the round.
    if (GameScene* round = GameScene::running(); round != nullptr && round->getChildByTag(GameScene::kModeHelpTag)) {
        const ke::Size win = ke::Director::getInstance()->getWinSize();
        driver().tap(ke::Vec2(win.width / 2, win.height / 2));
    }
    return GameScene::running();
}

// Returns nullptr when the pack cannot be unpacked, and also when no play scene is running
// afterwards, so callers check the pointer before using it.
GameScene* ModeStage::startRound(int mode, int package, int level)
{
    if (!unpack(mode, package)) {
        return nullptr;
    }
    GameScene* round = openRound(mode, package, level);
    runCountIn();
    return round;
}

ke::Vec2 ModeStage::differencePoint(const GameScene& round, int index, bool onRight)
{
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    EXPECT_TRUE(round.differenceRect(index, x0, y0, x1, y1)) << "difference " << index;
    const AppState& state = AppState::shared();
    // The mirroring is done in picture units, before scaling. With a picture width of 360, a scale
    // of 1.5 and a rectangle from (40, 100) to (60, 140), the centre x is 50, mirrored to 310,
    // giving rightX + 465. Its y is picTop - 180, because rectangles count downwards from the
    // picture's top.
    float cx = static_cast<float>(x0 + x1) / 2;
    if (onRight && round.rules().mirrorsRight()) {
        cx = GameScene::kPictureWidth - cx;
    }
    return {(onRight ? round.rightX() : round.leftX()) + cx * state.scaleX,
            round.picTop() - static_cast<float>(y0 + y1) / 2 * state.scaleY};
}

ke::Vec2 ModeStage::toScreen(const ke::Node* node, const ke::Vec2& local)
{
    return node->convertToWorldSpace(local);
}

void ModeStage::solve(GameScene& round)
{
    // The points are collected before the first touch, so finds made on the way cannot change the
    // list being walked.
    std::vector<ke::Vec2> targets;
    for (int i = 0; i < round.differenceCount(); ++i) {
        if (!round.isFound(i)) {
            targets.push_back(differencePoint(round, i, false));
        }
    }
    for (const ke::Vec2& p : targets) {
        // Landing and lifting fall on separate frames, and both are at the same point. This counts
        // as a tap in modes that test on landing as well as in the eraser mode, which tests on
        // lifting.
        driver().touchDown(p);
        driver().frames(1);
        driver().touchUp(p);
        driver().frames(1);
    }
}

bool ModeStage::reachResult(double seconds)
{
    // The result is checked only after a step, so a limit of 0 returns false at once. Ten
    // additions of 0.1 end just below 1.0, so a limit of 1.0 can run eleven steps.
    for (double t = 0; t < seconds; t += 0.1) {
        driver().advance(0.1);
        if (result() != nullptr) {
            return true;
        }
    }
    return false;
}

std::vector<std::string> ModeStage::effects() const
{
    return kt::playedEffects();
}

void ModeStage::clearSounds()
{
    kt::clearPlayedSounds();
}

int ModeStage::getInt(const std::string& key)
{
    return SecureUserDefaults::sharedUserDefault()->getSecureIntForKey(key);
}

bool ModeStage::getBool(const std::string& key)
{
    return SecureUserDefaults::sharedUserDefault()->getSecureBoolForKey(key);
}

ResultScene* ModeStage::result()
{
    ke::Scene* scene = ke::Director::getInstance()->getRunningScene();
    // Calling front() on an empty child list is undefined, so a scene without children counts as
    // no result.
    if (scene == nullptr || scene->getChildren().empty()) {
        return nullptr;
    }
    return dynamic_cast<ResultScene*>(scene->getChildren().front());
}
