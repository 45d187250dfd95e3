// The headless stage of the main-menu tests (see MenuStage.h).
#include "MenuStage.h"

#include "support/AnsweringHost.h"
#include "support/StageSetup.h"
#include "support/UnusedPort.h"

#include "app/ScreenRoutes.h"
#include "foundation/AppState.h"
#include "foundation/MyToast.h"
#include "foundation/SceneRouter.h"
#include "foundation/ServerAddress.h"
#include "foundation/ServerProtocol.h"
#include "foundation/updateNode.h"
#include "host/HostCallLog.h"
#include "host/HostEntry.h"
#include "host/MyShare.h"
#include "menu/StartScene.h"
#include "progression/MissionRecord.h"

#include "engine/base/NotificationCenter.h"
#include "engine/net/HttpClient.h"
#include "engine/render/LabelBMFont.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionScene.h"

#include <filesystem>
#include <fstream>

// Builds the surroundings first (files, host, routes, server), then starts the game and puts the
// shared state back to known values. Much of what it sets is global, so two stages must not
// overlap.
MenuStage::MenuStage()
    : PackageStage("kelvane-menu")
{
    m_writable = m_temp.file("writable");
    useGeneratedPackage(m_writable, m_temp.file("data"));
    HostCallLog::clear();
    // Consumes a quit request that an earlier test may have left pending.
    HostEntry::takeQuitRequest();
    MyShare::setHost(std::make_shared<kt::AnsweringHost>(kAppKey, kDeviceId));
    SceneRouter::resetLastRoute();
    ScreenRoutes::install();

    // The server has to exist before its URL can be set as the override. Its callback uses this
    // object, so the destructor stops the server before the members go.
    m_server = std::make_unique<LoopbackHttpServer>([this](const LoopbackHttpServer::Request& r) { return answer(r); });
    ServerAddress::setOverride(m_server->url(""));

    kt::startGameOnce();
    setBool("music", true);
    kt::resetStartState();
    // AppState outlives the stage, so values left by an earlier test are cleared here field by
    // field, including the packages of modes 0 to 8.
    AppState& st = AppState::shared();
    st.useTestApi = false;
    st.videoFinished = false;
    st.videoLoadFail = false;
    st.toolNum = {};
    st.blessLimitTime = 0;
    st.modeCount = 0;
    st.mode_num_arr = {};
    st.raceLvTime = {};
    st.iWeekRaceSce = 0;
    st.duringActivity = 0;
    for (int m = 0; m < 9; ++m) st.setModePackage(m, 0);
    st.imodeBeginArr = {};

    m_timer = updateNode::create();
    // The timer is in no scene, so the stage holds the reference and calls onEnter() itself. The
    // destructor matches both with onExit() and release().
    m_timer->retain();
    m_timer->onEnter();
    st.setTimeNode(m_timer);
}

MenuStage::~MenuStage()
{
    // Replies still on their way belong to this stage's menu and store: drop them unhandled.
    ke::HttpClient::destroyInstance();
    ke::Director::getInstance()->reset();
    ke::NotificationCenter::getInstance()->clear();
    // Cleared before the release below so that AppState does not keep a pointer to a destroyed
    // timer.
    AppState::shared().setTimeNode(nullptr);
    m_timer->onExit();
    m_timer->release();
    m_server.reset();
    ServerAddress::setOverride("");
    MyShare::setHost(nullptr);
    MissionRecord::useTableFile("");
    kt::releaseGameFiles();
    AppState::shared().iCurMode = -1;
    AppState::shared().useTestApi = false;
}

void MenuStage::serve(LoopbackHttpServer::Handler handler)
{
    // The handler can be replaced while the server is answering, so it is written and read under
    // the same mutex.
    std::lock_guard<std::mutex> lock(m_handlerMutex);
    m_handler = std::move(handler);
}

LoopbackHttpServer::Reply MenuStage::answer(const LoopbackHttpServer::Request& request)
{
    LoopbackHttpServer::Handler handler;
    {
        // Only the copy is made under the lock. The handler then runs without it, so a slow reply
        // does not hold up serve(). Without a handler, every request gets a 404.
        std::lock_guard<std::mutex> lock(m_handlerMutex);
        handler = m_handler;
    }
    if (handler) return handler(request);
    LoopbackHttpServer::Reply reply;
    reply.status = 404;
    reply.body = "not here";
    return reply;
}

void MenuStage::useUnreachableServer()
{
    // Replaces the stage's own server address with a port nobody listens on. The destructor clears
    // the override again.
    ServerAddress::setOverride("http://127.0.0.1:" + std::to_string(kt::unusedLoopbackPort()));
}

StartScene* MenuStage::showMenu()
{
    kt::showScene(StartScene::scene());
    driver().frames(2);
    return menu();
}

StartScene* MenuStage::menu()
{
    // Null when there is no main layer or when it is another screen, so callers can use it to ask
    // whether the menu is showing.
    return dynamic_cast<StartScene*>(kt::mainLayer());
}

std::string MenuStage::sceneName()
{
    const ke::Node* layer = kt::mainLayer();
    if (layer == nullptr) return "";
    // Dereferencing the pointer makes typeid report the layer's actual class instead of ke::Node.
    std::string name = typeid(*layer).name();
    // Strip the length prefix of the mangled name ("10StartScene").
    std::size_t i = 0;
    while (i < name.size() && std::isdigit(static_cast<unsigned char>(name[i]))) ++i;
    return name.substr(i);
}

bool MenuStage::pumpUntil(const std::function<bool()>& done, double seconds)
{
    return kt::pumpUntil(driver(), done, seconds);
}

void MenuStage::tapNode(ke::Node* node)
{
    // A missing node is ignored, so the failure shows up in whatever the test expects the tap to
    // do.
    if (node == nullptr) return;
    driver().tap(kt::centreOf(node));
}

ke::Node* MenuStage::item(int tag)
{
    StartScene* layer = menu();
    ke::Node* items = layer != nullptr ? layer->getChildByTag(StartScene::kMenuTag) : nullptr;
    return items != nullptr ? items->getChildByTag(tag) : nullptr;
}

void MenuStage::makePackFolder(const std::string& folder, int count) const
{
    const std::filesystem::path dir = std::filesystem::path(m_writable) / "tmpDir" / folder;
    std::filesystem::create_directories(dir);
    // Writes one-byte files, pic_0.kpz to pic_2.kpz for a count of 3. They serve tests that look
    // at names and numbers, not at picture content.
    for (int i = 0; i < count; ++i) std::ofstream(dir / ("pic_" + std::to_string(i) + ".kpz")) << "x";
}

std::string MenuStage::toastText()
{
    ke::Scene* scene = ke::Director::getInstance()->getRunningScene();
    if (scene == nullptr) return "";
    std::string text;
    // With several toasts on the scene, the last child that has a label wins. Without any, the
    // text stays empty.
    for (ke::Node* child : scene->getChildren()) {
        if (dynamic_cast<MyToast*>(child) == nullptr) continue;
        if (ke::Node* label = child->getChildByTag(MyToast::kLabelTag)) text = label->getString();
    }
    return text;
}
