// The race scene's fixed look: background and header strip, the race clock with its explanation,
// the race score, the header buttons, the action button (save or delete) and the tab bar.
#pragma once

#include <string>

namespace ke {
class MenuItemImage;
} // namespace ke

class WeekRaceScene;

/** Part of a WeekRaceScene: its nodes carry the scene's tags and its buttons call the scene's doMenu. */
class RaceHeader final {
public:
    explicit RaceHeader(WeekRaceScene& scene);

    /** Background, header strip, race clock, explanation and race score (the clock hidden). */
    void createBackground();
    /** The header buttons, the action button and the tab bar. */
    void createMenu();

    /** The selected tab's picture and caption font, and the selected tab over the other. */
    void selectTab(bool online);
    /** The action button as save or delete: its tag and its caption. */
    void setActionButton(bool save);
    /** The online look (race clock and explanation while the race runs, score, rank button) or the local one. */
    void showOnline(bool online, bool running);

    void updateTitleTimer(const std::string& text);
    void updateTitleScore(const std::string& text);

    ke::MenuItemImage* actionButton() const { return m_action; }

private:
    WeekRaceScene& m_scene;
    ke::MenuItemImage* m_onlineTab = nullptr;
    ke::MenuItemImage* m_localTab = nullptr;
    ke::MenuItemImage* m_action = nullptr;
    ke::MenuItemImage* m_rank = nullptr;
};
