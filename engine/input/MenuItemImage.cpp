// Image menu items: sprites by name for the three states.
#include "engine/input/MenuItemImage.h"

#include "engine/base/Log.h"
#include "engine/render/Sprite.h"

namespace ke {

// Loads up to three sprites by name and hands them to initWithImages. The normal one is checked
// first because the item takes its size from it; without it no item is made.
MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     const std::string& disabledImage, Callback callback)
{
    Sprite* normal = Sprite::create(normalImage);
    if (!normal) {
        Log::warning("menu item: normal picture \"%s\" missing", normalImage.c_str());
        return nullptr;
    }
    // Null means no such image, whether the name was empty or the sprite could not be created.
    Sprite* selected = selectedImage.empty() ? nullptr : Sprite::create(selectedImage);
    Sprite* disabled = disabledImage.empty() ? nullptr : Sprite::create(disabledImage);
    auto* item = new MenuItemImage();
    item->initWithImages(normal, selected, disabled, std::move(callback));
    item->autorelease();
    return item;
}

} // namespace ke
