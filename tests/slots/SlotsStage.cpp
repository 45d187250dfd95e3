// The headless stage of the save-slot tests (see SlotsStage.h).
#include "SlotsStage.h"

#include "app/ScreenRoutes.h"
#include "foundation/AppState.h"
#include "foundation/KelvaneApplication.h"
#include "foundation/KeyScheme.h"
#include "foundation/SceneRouter.h"
#include "foundation/SecureUserDefaults.h"
#include "host/HostCallLog.h"
#include "platform/PackFileLoader.h"
#include "platform/ResPackMgr.h"
#include "slots/SaveDataScene.h"

#include "engine/audio/Audio.h"
#include "engine/base/Device.h"
#include "engine/base/NotificationCenter.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/TableView.h"
#include "engine/ui/TableViewCell.h"

#include <filesystem>

bool SlotsStage::hasPackage() { return std::filesystem::exists(std::string(KELVANE_PACKAGE_DIR) + "/RES_INFO"); }

SlotsStage::SlotsStage()
{
    ke::FileUtils::destroyInstance();
    ke::FileUtils* files = ke::FileUtils::getInstance();
    files->setPackagePath(KELVANE_PACKAGE_DIR);
    files->setWritablePath(m_temp.file("writable"));
    ke::UserDefault::setDataDirectory(m_temp.file("data"));
    ke::Audio::getInstance().useNullBackend();
    ke::Device::setLanguageOverride(ke::LanguageType::Other);
    ResPackMgr::purge();
    PackFileLoader::install();
    HostCallLog::clear();
    SceneRouter::resetLastRoute();
    ScreenRoutes::install();

    // Start-up fills the game state once; every stage then writes the first run's slot keys.
    static const bool started = [] {
        KelvaneApplication::initSystem();
        return true;
    }();
    (void)started;
    SecureUserDefaults* s = SecureUserDefaults::sharedUserDefault();
    s->setSecureBoolForKey(KeyScheme::kMusic, true);
    s->setSecureIntForKey(KeyScheme::kStartCundangIndex, 1);
    s->setSecureBoolForKey(KeyScheme::cundangInUse(1), true);
    s->setSecureIntForKey(KeyScheme::kStartCundangCount, 1);
    static constexpr int kStartTools[4] = {3, 3, 3, 1};
    for (int slot = 1; slot <= 3; ++slot) {
        for (int tool = 0; tool < 4; ++tool) s->setSecureIntForKey(KeyScheme::toolNum(tool, slot), kStartTools[tool]);
    }
    AppState& st = AppState::shared();
    st.iCurMode = -1;
    st.cundangIndex = 1;
    st.toolNum = {3, 3, 3, 1};
    st.slotsDirty = false;
}

SlotsStage::~SlotsStage()
{
    ke::Director::getInstance()->reset();
    ke::NotificationCenter::getInstance()->clear();
    PackFileLoader::uninstall();
    ResPackMgr::purge();
    ke::Device::setLanguageOverride(std::nullopt);
    ke::UserDefault::destroyInstance();
    ke::FileUtils::destroyInstance();
    ke::Audio::getInstance().useNullBackend();
    AppState::shared().cundangIndex = 1;
}

SaveDataScene* SlotsStage::open()
{
    ke::Scene* scene = SaveDataScene::scene();
    auto* layer = dynamic_cast<SaveDataScene*>(scene->getChildren().front());
    ke::Director* director = ke::Director::getInstance();
    if (director->getRunningScene()) {
        director->replaceScene(scene);
    } else {
        director->runWithScene(scene);
    }
    driver().frames(2);
    return layer;
}

ke::Node* SlotsStage::rowButton(SaveDataScene* screen, int row, int tag)
{
    auto* table = dynamic_cast<ke::TableView*>(screen->getChildByTag(SaveDataScene::kTableTag));
    if (!table) return nullptr;
    ke::TableViewCell* cell = table->cellAtIndex(static_cast<unsigned>(row));
    if (!cell) return nullptr;
    ke::Node* menu = cell->getChildByTag(SaveDataScene::kFirstRowMenuTag + row);
    return menu ? menu->getChildByTag(tag) : nullptr;
}

void SlotsStage::press(ke::Node* node)
{
    if (!node) return;
    const ke::Size size = node->getContentSize();
    driver().tap(node->convertToWorldSpace(ke::Vec2(size.width / 2, size.height / 2)));
    // The pop animation, then the action.
    driver().advance(0.5);
}

std::map<std::string, std::string> SlotsStage::snapshot()
{
    std::map<std::string, std::string> entries;
    ke::UserDefault* store = ke::UserDefault::getInstance();
    for (const std::string& key : store->keys()) entries[key] = store->getStringForKey(key);
    return entries;
}

std::string SlotsStage::get(const std::string& key)
{
    return SecureUserDefaults::sharedUserDefault()->getSecureStringForKey(key);
}

void SlotsStage::setInt(const std::string& key, int value)
{
    SecureUserDefaults::sharedUserDefault()->setSecureIntForKey(key, value);
}

void SlotsStage::setBool(const std::string& key, bool value)
{
    SecureUserDefaults::sharedUserDefault()->setSecureBoolForKey(key, value);
}

void SlotsStage::setString(const std::string& key, const std::string& value)
{
    SecureUserDefaults::sharedUserDefault()->setSecureStringForKey(key, value);
}
