// The headless stage of the main-menu tests (see MenuStage.h).
#include "MenuStage.h"

#include "support/UnusedPort.h"

#include "app/ScreenRoutes.h"
#include "foundation/AppState.h"
#include "foundation/KelvaneApplication.h"
#include "foundation/MyToast.h"
#include "foundation/SceneRouter.h"
#include "foundation/SecureUserDefaults.h"
#include "foundation/ServerAddress.h"
#include "foundation/ServerProtocol.h"
#include "foundation/updateNode.h"
#include "host/HostBridge.h"
#include "host/HostCallLog.h"
#include "host/HostEntry.h"
#include "host/MyShare.h"
#include "menu/StartScene.h"
#include "platform/PackFileLoader.h"
#include "platform/ResPackMgr.h"
#include "progression/MissionRecord.h"

#include "engine/audio/Audio.h"
#include "engine/base/Device.h"
#include "engine/base/NotificationCenter.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "engine/net/HttpClient.h"
#include "engine/render/LabelBMFont.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionScene.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

// Answers like a host that has an app key and a device id; records nothing itself (MyShare's call
// log does).
class TestHost final : public HostBridge {
public:
    void showShare(int) override {}
    void doRanking(int, int) override {}
    void doOpenUrl(int) override {}
    void doReactive(int) override {}
    void transDoReactive(int) override {}
    void umStatistics(int) override {}
    void resultInfo(const std::string&) override {}
    void toQuitGame() override {}
    void doOpenMark() override {}
    std::string getAPPKEY() override { return MenuStage::kAppKey; }
    std::string getUDID() override { return MenuStage::kDeviceId; }
    int getGooglePay() override { return 1; }
};

} // namespace

bool MenuStage::hasPackage() { return std::filesystem::exists(std::string(KELVANE_PACKAGE_DIR) + "/RES_INFO"); }

MenuStage::MenuStage()
{
    m_writable = m_temp.file("writable");
    ke::FileUtils::destroyInstance();
    ke::FileUtils* files = ke::FileUtils::getInstance();
    files->setPackagePath(KELVANE_PACKAGE_DIR);
    files->setWritablePath(m_writable);
    ke::UserDefault::setDataDirectory(m_temp.file("data"));
    ke::Audio::getInstance().useNullBackend();
    ke::Device::setLanguageOverride(ke::LanguageType::Other);
    ResPackMgr::purge();
    PackFileLoader::install();
    HostCallLog::clear();
    HostEntry::takeQuitRequest();
    MyShare::setHost(std::make_shared<TestHost>());
    SceneRouter::resetLastRoute();
    ScreenRoutes::install();

    m_server = std::make_unique<LoopbackHttpServer>([this](const LoopbackHttpServer::Request& r) { return answer(r); });
    ServerAddress::setOverride(m_server->url(""));

    static const bool started = [] {
        KelvaneApplication::initSystem();
        return true;
    }();
    (void)started;
    setBool("music", true);
    AppState& st = AppState::shared();
    st.iCurMode = -1;
    st.cundangIndex = 1;
    st.isConnect = true;
    st.isConnectNetWork = false;
    st.levelNum = 0;
    st.updownSuccess = false;
    st.hasMission = false;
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
    st.packZipUrl.clear();
    for (int m = 0; m < 9; ++m) st.setModePackage(m, 0);
    st.imodeBeginArr = {};

    m_timer = updateNode::create();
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
    AppState::shared().setTimeNode(nullptr);
    m_timer->onExit();
    m_timer->release();
    m_server.reset();
    ServerAddress::setOverride("");
    MyShare::setHost(nullptr);
    MissionRecord::useTableFile("");
    PackFileLoader::uninstall();
    ResPackMgr::purge();
    ke::Device::setLanguageOverride(std::nullopt);
    ke::UserDefault::destroyInstance();
    ke::FileUtils::destroyInstance();
    ke::Audio::getInstance().useNullBackend();
    AppState::shared().iCurMode = -1;
    AppState::shared().useTestApi = false;
}

void MenuStage::serve(LoopbackHttpServer::Handler handler)
{
    std::lock_guard<std::mutex> lock(m_handlerMutex);
    m_handler = std::move(handler);
}

LoopbackHttpServer::Reply MenuStage::answer(const LoopbackHttpServer::Request& request)
{
    LoopbackHttpServer::Handler handler;
    {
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
    ServerAddress::setOverride("http://127.0.0.1:" + std::to_string(kt::unusedLoopbackPort()));
}

StartScene* MenuStage::showMenu()
{
    ke::Scene* scene = StartScene::scene();
    ke::Director* director = ke::Director::getInstance();
    if (director->getRunningScene()) {
        director->replaceScene(scene);
    } else {
        director->runWithScene(scene);
    }
    driver().frames(2);
    return menu();
}

StartScene* MenuStage::menu()
{
    ke::Scene* scene = ke::Director::getInstance()->getRunningScene();
    if (auto* transition = dynamic_cast<ke::TransitionScene*>(scene)) scene = transition->getInScene();
    if (scene == nullptr || scene->getChildren().empty()) return nullptr;
    return dynamic_cast<StartScene*>(scene->getChildren().front());
}

std::string MenuStage::sceneName()
{
    ke::Scene* scene = ke::Director::getInstance()->getRunningScene();
    if (auto* transition = dynamic_cast<ke::TransitionScene*>(scene)) scene = transition->getInScene();
    if (scene == nullptr || scene->getChildren().empty()) return "";
    const ke::Node* layer = scene->getChildren().front();
    std::string name = typeid(*layer).name();
    // Strip the length prefix of the mangled name ("10StartScene").
    std::size_t i = 0;
    while (i < name.size() && std::isdigit(static_cast<unsigned char>(name[i]))) ++i;
    return name.substr(i);
}

bool MenuStage::pumpUntil(const std::function<bool()>& done, double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        driver().frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void MenuStage::tapNode(ke::Node* node)
{
    if (node == nullptr) return;
    const ke::Size size = node->getContentSize();
    driver().tap(node->convertToWorldSpace(ke::Vec2(size.width / 2, size.height / 2)));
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
    for (int i = 0; i < count; ++i) std::ofstream(dir / ("pic_" + std::to_string(i) + ".kpz")) << "x";
}

std::string MenuStage::get(const std::string& key)
{
    return SecureUserDefaults::sharedUserDefault()->getSecureStringForKey(key);
}

void MenuStage::setInt(const std::string& key, int value)
{
    SecureUserDefaults::sharedUserDefault()->setSecureIntForKey(key, value);
}

void MenuStage::setBool(const std::string& key, bool value)
{
    SecureUserDefaults::sharedUserDefault()->setSecureBoolForKey(key, value);
}

void MenuStage::setString(const std::string& key, const std::string& value)
{
    SecureUserDefaults::sharedUserDefault()->setSecureStringForKey(key, value);
}

std::string MenuStage::toastText()
{
    ke::Scene* scene = ke::Director::getInstance()->getRunningScene();
    if (scene == nullptr) return "";
    std::string text;
    for (ke::Node* child : scene->getChildren()) {
        if (dynamic_cast<MyToast*>(child) == nullptr) continue;
        if (ke::Node* label = child->getChildByTag(MyToast::kLabelTag)) text = label->getString();
    }
    return text;
}
