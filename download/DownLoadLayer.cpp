// The level pack download screen (see DownLoadLayer.h).
#include "download/DownLoadLayer.h"

#include "download/LevelPacks.h"
#include "foundation/AppState.h"
#include "foundation/Assists.h"
#include "foundation/CommFunc.h"
#include "foundation/KeyScheme.h"
#include "foundation/MyToast.h"
#include "foundation/SecureUserDefaults.h"
#include "foundation/SoundManager.h"
#include "host/HostCodes.h"
#include "host/MyShare.h"

#include "engine/base/Log.h"
#include "engine/input/Menu.h"
#include "engine/input/MenuItemImage.h"
#include "engine/io/FileUtils.h"
#include "engine/render/LabelBMFont.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"

DownLoadLayer::DownLoadLayer() : m_fetch(*this, HostCodes::kNetCheckDownload) {}

// Takes one pack from button press to closing screen. A press runs through doMenu to menuCallBack,
// which asks the host about the network; updateNet polls for the answer while the screen is on
// stage, and doUpDown then starts a new downloader. Its worker's results come back through the
// scheduler as onProgress, onError and onSuccess, so members here are touched on the game thread
// and need no lock. m_downloading blocks a second start until a failed try clears it, while
// m_closed is never reset and stops further presses.
DownLoadLayer* DownLoadLayer::create()
{
    auto* layer = new DownLoadLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// The downloader goes with the screen's fetch: its worker is stopped and joined, and no message of
// it reaches this screen afterwards.
DownLoadLayer::~DownLoadLayer() = default;

bool DownLoadLayer::init()
{
    const ke::Size win = ke::Director::getInstance()->getWinSize();
    MyShare::doReactive(HostCodes::kShowAd);
    addChild(CommFunc::createBackgroundTarget());
    if (ke::Sprite* bg = CommFunc::getBgSprite("bg/bg.png")) addChild(bg);
    initDownloadDir();

    auto* title = ke::LabelBMFont::create(CommFunc::getLocalizable("tip_add_level"), "fonts/font_3.fnt");
    title->setPosition(ke::Vec2(win.width / 2, win.height / 2 + 50));
    addChild(title, 1);

    auto* download = ke::MenuItemImage::create("savedata/btn_cundang_share.png", "savedata/btn_cundang_share1.png",
                                               this, &DownLoadLayer::doMenu);
    m_back = ke::MenuItemImage::create("bless/btn_back.png", "bless/btn_back_clicked.png", this, &DownLoadLayer::doMenu);
    // Both images are needed: if one fails to load there is no menu and no status label, and
    // m_status stays null, hence the null tests in the later callbacks.
    if (download && m_back) {
        m_download = download;
        download->setTag(kDownloadTag);
        const float titleBottom = title->getPositionY() - title->getContentSize().height / 2;
        // With a title centred at y 370 and 40 high, titleBottom is 350; a button 60 high then
        // lands at y 290, which leaves a gap of 30 between them.
        download->setPosition(
            ke::Vec2(win.width / 2, titleBottom - 30 - download->getContentSize().height / 2));
        auto* caption = ke::LabelBMFont::create(CommFunc::getLocalizable("btn_updown"), CommFunc::getLocalizableFont());
        caption->setScale(0.8f);
        caption->setPosition(
            ke::Vec2(download->getContentSize().width / 2, download->getContentSize().height / 2));
        download->addChild(caption, 1);
        m_back->setTag(kBackTag);
        m_back->setPosition(ke::Vec2(win.width - m_back->getContentSize().width / 2 - 10,
                                     win.height - m_back->getContentSize().height / 2 - 2));
        ke::Menu* menu = ke::Menu::createWith(download, m_back);
        // At the origin, the item positions set above are screen positions too.
        menu->setPosition(ke::Vec2(0, 0));
        addChild(menu, 1);

        m_status = ke::LabelBMFont::create("", "fonts/font_3.fnt");
        m_status->setScale(0.8f);
        // Anchored at its left middle, the text grows to the right and keeps its start 10 past the
        // button as the percent gets longer.
        m_status->setAnchorPoint(ke::Vec2(0, 0.5f));
        m_status->setPosition(ke::Vec2(download->getPositionX() + download->getContentSize().width / 2 + 10,
                                       download->getPositionY()));
        addChild(m_status, 1, kStatusTag);
    }

    LevelPacks::addDownloadSearchPath();
    // Chapter and folder are fixed here for the life of the screen, so onSuccess tests the same
    // pair as the check below even if the current slot changes meanwhile.
    m_chapter = SecureUserDefaults::sharedUserDefault()->getSecureIntForKey(
        KeyScheme::slotProgress(KeyScheme::Family::iStart, AppState::shared().cundangIndex));
    m_folder = LevelPacks::folderForChapter(m_chapter);
    // A report the host gave before this screen existed answers nobody's question here.
    MyShare::takeNetState();
    // Also true for an empty folder name, so a chapter that needs no pack closes the screen as
    // well. m_closed is set at once, which drops presses made before the scheduled removal runs.
    if (LevelPacks::isComplete(m_folder, m_chapter)) {
        ke::Log::info("有资源");
        m_closed = true;
        // The opener adds the screen right after building it: close once it is on stage.
        scheduleOnce([this](float) { removeToself(); }, 0.0f, "close-at-once");
    }
    return true;
}

void DownLoadLayer::onEnter()
{
    ke::Layer::onEnter();
    schedule(&DownLoadLayer::updateNet);
}

void DownLoadLayer::onExit()
{
    unschedule(&DownLoadLayer::updateNet);
    ke::Layer::onExit();
}

void DownLoadLayer::initDownloadDir() { m_storagePath = m_fetch.prepareFolder(); }

void DownLoadLayer::removeToself()
{
    MyShare::doReactive(HostCodes::kScreenShown);
    m_closed = true;
    // Nothing of a download may outlive the screen: a running one is aborted and its worker joined
    // (its staging folder goes, nothing is recorded as installed).
    m_fetch.stop();
    if (getParent()) removeFromParentAndCleanup(true);
}

MyAssetsManager* DownLoadLayer::getAssetManager(bool fresh)
{
    // The archive is whatever the opener left in AppState when the download starts; the check is
    // that of the chapter this screen looked at.
    m_fetch.setPack(PackFetch::chapterPack(m_folder, AppState::shared().packZipUrl, m_chapter));
    return m_fetch.downloader(fresh);
}

void DownLoadLayer::doMenu(ke::Ref* sender)
{
    auto* button = dynamic_cast<ke::Node*>(sender);
    if (!button || m_closed) return;
    SoundManager::sharedSoundManager()->playSound("snd_skip.mp3");
    CommFunc::doTanAnim(button, this, &DownLoadLayer::menuCallBack);
}

void DownLoadLayer::menuCallBack(ke::Node* sender)
{
    sender->stopAllActions();
    if (m_closed) return;
    if (sender->getTag() == kDownloadTag) {
        if (m_downloading) return;
        m_downloading = true;
        m_fetch.askNetwork();
    } else if (sender->getTag() == kBackTag) {
        // Back leaves at any moment; a download under way is cancelled with the screen.
        if (m_downloading) ke::Log::info("download: left by the back button, the download is cancelled");
        removeToself();
    }
}

void DownLoadLayer::backKey()
{
    if (m_closed) return;
    if (m_downloading) ke::Log::info("download: left by the back key, the download is cancelled");
    removeToself();
}

void DownLoadLayer::updateNet(float dt)
{
    if (!m_downloading || m_closed) return;
    m_fetch.updateNet(dt);
}

void DownLoadLayer::onNetworkReport(bool)
{
    ke::Log::info("到了吗？====dddd===");
    doUpDown();
}

void DownLoadLayer::doUpDown()
{
    if (AppState::shared().isConnectNetWork) {
        // The back button stays a way out while the pack downloads (it cancels the download).
        if (m_status) m_status->setString("");
        getAssetManager(true);
        m_fetch.start();
    } else {
        m_downloading = false;
        MyToast::createWithText("need_net");
    }
}

void DownLoadLayer::onProgress(int percent)
{
    if (!m_status) return;
    // At 100 only the transfer is over. Unpacking still runs, so the back button stays disabled
    // until onSuccess or onError.
    if (percent >= 100) {
        m_status->setString("");
        return;
    }
    m_status->setString(LevelPacks::progressText(percent));
}

void DownLoadLayer::onError(ErrorCode code)
{
    if (m_status) {
        // Classic names only a network failure; otherwise every failure says what went wrong.
        static constexpr const char* kTexts[4] = {"file err", "network err", "no new version", "unzip err"};
        const int number = static_cast<int>(code);
        if (code == ErrorCode::NETWORK)
            m_status->setString("network err");
        else if (Assists::on())
            m_status->setString(number >= 0 && number < 4 ? kTexts[number] : "download err");
    }
    m_downloading = false;
}

void DownLoadLayer::onSuccess()
{
    MyShare::doReactive(HostCodes::kScreenShown);
    if (m_status) m_status->setString("");
    m_closed = true;
    removeToself();
}

void DownLoadLayer::onIncomplete()
{
    MyShare::doReactive(HostCodes::kScreenShown);
    // The pack checked at the start is still not whole (the archive was another pack or lacked
    // pictures): stay, and outside classic say so as an unpack failure.
    if (m_status) m_status->setString(Assists::on() ? "unzip err" : "");
    m_downloading = false;
}
