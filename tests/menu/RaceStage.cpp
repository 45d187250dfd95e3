// The headless stage of the weekly-race tests (see RaceStage.h).
#include "RaceStage.h"

#include "support/StageSetup.h"

#include "foundation/AppState.h"
#include "foundation/SecureUserDefaults.h"
#include "host/HostEntry.h"
#include "menu/WeekRaceScene.h"

#include "engine/input/Menu.h"
#include "engine/render/LabelBMFont.h"
#include "engine/render/LabelTTF.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionScene.h"

#include <filesystem>
#include <fstream>

// Puts the weekly race on a headless stage and drives it. The static helpers write the shared
// AppState and the two stored save lists, showRace puts a scene up, and the tap helpers send
// touches through the menu stage and then wait out the animation. The race layer is not cached: it
// is looked up afresh through race(), and when no race is on stage the helpers return quietly or
// give a placeholder.
RaceStage::RaceStage() = default;

void RaceStage::setActivity(const std::vector<int>& modes, const std::vector<int>& packages, int leftTime)
{
    AppState& st = AppState::shared();
    st.modeCount = static_cast<int>(modes.size());
    // Copying stops at whichever list ends first; slots past the given modes keep what they held
    // before.
    for (std::size_t i = 0; i < modes.size() && i < st.mode_num_arr.size(); ++i) st.mode_num_arr[i] = modes[i];
    for (int m = 0; m < 9; ++m) {
        // Indexed by mode number, not by card position. With {2, 1}, modes 0 and 1 get packages 2
        // and 1, and modes 2 to 8 get 0.
        const int p = static_cast<std::size_t>(m) < packages.size() ? packages[static_cast<std::size_t>(m)] : 0;
        st.setModePackage(m, p);
        st.imodeBeginArr[static_cast<std::size_t>(m)] = p;
    }
    st.duringActivity = 1;
    st.isConnect = true;
    st.iWeekRaceSce = leftTime;
}

void RaceStage::setOffline()
{
    AppState& st = AppState::shared();
    st.duringActivity = 0;
    st.isConnect = false;
}

void RaceStage::setSaved(const std::string& modes, const std::string& packages)
{
    MenuStage::setString("race_model", modes);
    MenuStage::setString("race_level", packages);
}

WeekRaceScene* RaceStage::showRace()
{
    kt::showScene(WeekRaceScene::scene());
    // race() looks at the layer on stage, so frames have to run before the lookup.
    driver().frames(2);
    return race();
}

WeekRaceScene* RaceStage::race()
{
    // Gives nullptr both with no layer up and with another screen's layer up, which callers must
    // test for.
    return dynamic_cast<WeekRaceScene*>(kt::mainLayer());
}

void RaceStage::tapCard()
{
    WeekRaceScene* layer = race();
    if (layer == nullptr) return;
    // The card tapped is the one at iCurRace, so a test turns to another page first to tap another
    // card.
    m_menu.tapNode(layer->card(layer->iCurRace));
    // The card's pulse takes 0.8 s before it acts.
    wait(0.9);
}

void RaceStage::pressButton(int tag)
{
    WeekRaceScene* layer = race();
    ke::Node* menu = layer != nullptr ? layer->getChildByTag(WeekRaceScene::kMenuTag) : nullptr;
    if (menu == nullptr) return;
    // An unknown tag taps nothing and does not wait.
    if (ke::Node* item = menu->getChildByTag(tag)) {
        m_menu.tapNode(item);
        wait(0.4);
    }
}

void RaceStage::answerNetwork(bool up) { HostEntry::netWorkStateZS(up ? 1 : 0); }

void RaceStage::makePlist(const std::string& name) const
{
    std::filesystem::create_directories(tmpDir());
    // The temporary stream closes at the end of this statement, so the file is complete when the
    // method returns.
    std::ofstream(tmpDir() + "/" + name)
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>game_1_0</key>"
           "<string>10,20,30,40,50|10,20,30,40,50|30,40,50,60,70|30,40,50,60,70</string></dict></plist>\n";
}

std::string RaceStage::text(ke::Node* node)
{
    if (auto* bm = dynamic_cast<ke::LabelBMFont*>(node)) return bm->getString();
    if (auto* ttf = dynamic_cast<ke::LabelTTF*>(node)) return ttf->getString();
    return "";
}

std::string RaceStage::cardTitle(int index)
{
    WeekRaceScene* layer = race();
    ke::Sprite* c = layer != nullptr ? layer->card(index) : nullptr;
    return c != nullptr ? text(c->getChildByTag(WeekRaceScene::kTitleTag)) : "<no card>";
}

std::string RaceStage::cardTimer(int index)
{
    WeekRaceScene* layer = race();
    ke::Sprite* c = layer != nullptr ? layer->card(index) : nullptr;
    // Timer tags are offset by the card's index: card 2 is looked up at kTimerLabelTag + 2.
    return c != nullptr ? text(c->getChildByTag(WeekRaceScene::kTimerLabelTag + index)) : "<no card>";
}

bool RaceStage::cardLocked(int index)
{
    WeekRaceScene* layer = race();
    ke::Sprite* c = layer != nullptr ? layer->card(index) : nullptr;
    // A cover that exists but is hidden counts as unlocked, and so does a missing card.
    ke::Node* cover = c != nullptr ? c->getChildByTag(WeekRaceScene::kCoverTag + index) : nullptr;
    return cover != nullptr && cover->isVisible();
}
