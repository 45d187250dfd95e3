// The main menu's small items around the big buttons: music, collection (with its badge),
// missions, the weekly race, rating, share, lucky draw (with its glow), video and save slots, and
// the hidden "more" and gift items.
#pragma once

#include <string>

namespace ke {
class Menu;
class MenuItem;
class MenuItemImage;
class Node;
} // namespace ke

class StartScene;

/** Part of a StartScene: the items carry the scene's tags and call its doMenu. */
class StartItems final {
public:
    explicit StartItems(StartScene& scene);

    /** The menu holding the items, at the origin of the scene. */
    ke::Menu* createMenu();
    /** Every small item in its place, and the collection badge showing the scene's count. */
    void addSmallItems(float width, float height);
    /** The lucky draw's glow while a draw is to be had. */
    void addBlessGlow();
    /** A caption inside the item, or under it kept inside the window. */
    void addCaption(ke::MenuItem* item, ke::Node* caption, bool inside);

private:
    ke::MenuItemImage* addItem(const std::string& normal, const std::string& selected, int tag);

    StartScene& m_scene;
    ke::Menu* m_menu = nullptr;
};
