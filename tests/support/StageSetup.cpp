// The shared steps of the headless stages (see StageSetup.h).
#include "StageSetup.h"

#include "foundation/AppState.h"
#include "foundation/Assists.h"
#include "foundation/KelvaneApplication.h"
#include "foundation/MyToast.h"
#include "platform/PackFileLoader.h"
#include "platform/ResPackMgr.h"

#include "engine/app/HeadlessDriver.h"
#include "engine/audio/Audio.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/base/Device.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionScene.h"

#include <chrono>
#include <thread>

namespace kt {

// These steps work on process-wide singletons, so whatever one stage sets would reach the next
// unless useGameFiles and releaseGameFiles bracket it. In between, a stage runs the start-up,
// resets the shared state and shows a scene. The remaining helpers look at the scene the director
// is running, drive its frames, or read and clear the audio recorder.
void useGameFiles(const std::string& packageDir, const std::string& writableDir, const std::string& dataDir)
{
    ke::FileUtils* files = ke::FileUtils::getInstance();
    files->setPackagePath(packageDir);
    files->setWritablePath(writableDir);
    ke::UserDefault::setDataDirectory(dataDir);
    ke::Audio::getInstance().useNullBackend();
    ke::Device::setLanguageOverride(ke::LanguageType::Other);
    ResPackMgr::purge();
    PackFileLoader::install();
    // The game as designed; a test of the assists turns them on itself.
    Assists::setClassicRun(true);
}

void releaseGameFiles()
{
    Assists::setClassicRun(false);
    PackFileLoader::uninstall();
    ResPackMgr::purge();
    ke::Device::setLanguageOverride(std::nullopt);
    ke::UserDefault::destroyInstance();
    ke::FileUtils::destroyInstance();
    ke::Audio::getInstance().useNullBackend();
}

void startGameOnce()
{
    // The static's initialiser runs on the first call only; later calls find it set and skip
    // initSystem.
    static const bool started = [] {
        KelvaneApplication::initSystem();
        return true;
    }();
    (void)started;
}

void resetStartState()
{
    // Fields not listed here keep their values from the stage before, so a stage that depends on
    // others sets them itself, as ProgressionStage does.
    AppState& st = AppState::shared();
    st.iCurMode = -1;
    st.cundangIndex = 1;
    st.isConnect = true;
    st.levelNum = 0;
    st.updownSuccess = false;
    st.isConnectNetWork = false;
    st.hasMission = false;
    st.packZipUrl.clear();
}

void showScene(ke::Scene* scene)
{
    ke::Director* director = ke::Director::getInstance();
    if (director->getRunningScene()) {
        director->replaceScene(scene);
    } else {
        director->runWithScene(scene);
    }
}

ke::Node* mainLayer()
{
    ke::Scene* scene = ke::Director::getInstance()->getRunningScene();
    // During a transition the running scene is the transition itself, so its incoming scene is
    // searched instead. The cast of a null scene gives null, which the next check catches.
    if (auto* transition = dynamic_cast<ke::TransitionScene*>(scene)) scene = transition->getInScene();
    if (scene == nullptr || scene->getChildren().empty()) return nullptr;
    return scene->getChildren().front();
}

ke::Vec2 centreOf(const ke::Node* node)
{
    // The middle is taken in the node's own coordinates: a 100 x 40 node gives (50, 20) before the
    // conversion.
    const ke::Size size = node->getContentSize();
    return node->convertToWorldSpace(ke::Vec2(size.width / 2, size.height / 2));
}

bool pumpUntil(ke::HeadlessDriver& driver, const std::function<bool()>& done, double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition is tested before the deadline, so one that already holds returns true without
    // running a frame, even with zero seconds.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        driver.frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool toastShown()
{
    ke::Scene* scene = ke::Director::getInstance()->getRunningScene();
    if (!scene) return false;
    // Only direct children are looked at, and unlike mainLayer this doesn't step into a
    // transition's incoming scene.
    for (ke::Node* child : scene->getChildren())
        if (dynamic_cast<MyToast*>(child)) return true;
    return false;
}

std::vector<std::string> playedEffects()
{
    std::vector<std::string> files;
    if (const ke::NullAudioBackend* recorder = ke::Audio::getInstance().recorder()) {
        for (const ke::AudioCall& call : recorder->calls()) {
            if (call.op == "playEffect") {
                // rfind from position 0 is a prefix test: "raw/tap.ogg" becomes "tap.ogg", while
                // "a/raw/tap.ogg" stays whole.
                files.push_back(call.file.rfind("raw/", 0) == 0 ? call.file.substr(4) : call.file);
            }
        }
    }
    return files;
}

void clearPlayedSounds()
{
    if (ke::NullAudioBackend* recorder = ke::Audio::getInstance().recorder()) {
        recorder->clearCalls();
    }
}

} // namespace kt
