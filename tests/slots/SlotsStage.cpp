// The headless stage of the save-slot tests (see SlotsStage.h).
#include "SlotsStage.h"

#include "support/StageSetup.h"

#include "app/ScreenRoutes.h"
#include "foundation/AppState.h"
#include "foundation/KeyScheme.h"
#include "foundation/SceneRouter.h"
#include "foundation/SecureUserDefaults.h"
#include "host/HostCallLog.h"
#include "slots/SaveDataScene.h"

#include "engine/base/NotificationCenter.h"
#include "engine/io/UserDefault.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/TableView.h"
#include "engine/ui/TableViewCell.h"


// Puts the whole process into the state of a first run and drives the save-slot screen by taps and
// frames. The constructor points the game at temporary folders, clears what earlier tests left in
// the shared singletons, then writes the slot keys to the store and the matching values to
// AppState. After that, open() shows a screen, press() works its buttons and snapshot() reads the
// store back. The destructor clears the shared objects again, since they outlive the stage.
SlotsStage::SlotsStage()
    : PackageStage("kelvane-slots")
{
    useGeneratedPackage(m_temp.file("writable"), m_temp.file("data"));
    HostCallLog::clear();
    SceneRouter::resetLastRoute();
    ScreenRoutes::install();

    // Start-up fills the game state once; every stage then writes the first run's slot keys.
    kt::startGameOnce();
    SecureUserDefaults* s = SecureUserDefaults::sharedUserDefault();
    s->setSecureBoolForKey(KeyScheme::kMusic, true);
    s->setSecureIntForKey(KeyScheme::kStartCundangIndex, 1);
    s->setSecureBoolForKey(KeyScheme::cundangInUse(1), true);
    s->setSecureIntForKey(KeyScheme::kStartCundangCount, 1);
    static constexpr int kStartTools[4] = {3, 3, 3, 1};
    // All three slots get the start tools, also 2 and 3, which are not in use.
    for (int slot = 1; slot <= 3; ++slot) {
        for (int tool = 0; tool < 4; ++tool) s->setSecureIntForKey(KeyScheme::toolNum(tool, slot), kStartTools[tool]);
    }
    AppState& st = AppState::shared();
    st.iCurMode = -1;
    st.cundangIndex = 1;
    // AppState holds the current slot's values in memory, so index and tool counts must match what
    // was stored for slot 1 above.
    st.toolNum = {3, 3, 3, 1};
    st.slotsDirty = false;
}

SlotsStage::~SlotsStage()
{
    ke::Director::getInstance()->reset();
    ke::NotificationCenter::getInstance()->clear();
    kt::releaseGameFiles();
    AppState::shared().cundangIndex = 1;
}

SaveDataScene* SlotsStage::open()
{
    ke::Scene* scene = SaveDataScene::scene();
    // The layer belongs to the scene, so the returned pointer is good only while that scene lives.
    // It is null if the first child is of another type.
    auto* layer = dynamic_cast<SaveDataScene*>(scene->getChildren().front());
    kt::showScene(scene);
    driver().frames(2);
    return layer;
}

ke::Node* SlotsStage::rowButton(SaveDataScene* screen, int row, int tag)
{
    auto* table = dynamic_cast<ke::TableView*>(screen->getChildByTag(SaveDataScene::kTableTag));
    if (!table) return nullptr;
    ke::TableViewCell* cell = table->cellAtIndex(static_cast<unsigned>(row));
    if (!cell) return nullptr;
    // Each row's menu has its own tag, the base plus the row number, so the row is needed here as
    // well as for the cell.
    ke::Node* menu = cell->getChildByTag(SaveDataScene::kFirstRowMenuTag + row);
    return menu ? menu->getChildByTag(tag) : nullptr;
}

void SlotsStage::press(ke::Node* node)
{
    if (!node) return;
    driver().tap(kt::centreOf(node));
    // The pop animation, then the action.
    driver().advance(0.5);
}

// The sorted map lets two snapshots be compared with ==, which covers added, removed and changed
// keys alike.
std::map<std::string, std::string> SlotsStage::snapshot()
{
    std::map<std::string, std::string> entries;
    ke::UserDefault* store = ke::UserDefault::getInstance();
    for (const std::string& key : store->keys()) entries[key] = store->getStringForKey(key);
    return entries;
}
