// A menu item made of pictures by name (frame first, then file): normal, selected, disabled.
#pragma once

#include "engine/input/MenuItemSprite.h"

#include <string>

namespace ke {

class MenuItemImage : public MenuItemSprite {
public:
    /** Empty names leave that image out. nullptr (and a log line) when the normal picture is
     *  missing; a missing selected or disabled picture is logged and left out. */
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 const std::string& disabledImage = {}, Callback callback = {});
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage, Callback callback)
    {
        return create(normalImage, selectedImage, std::string(), std::move(callback));
    }
    template <typename T>
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage, T* target,
                                 void (T::*fn)(Ref*))
    {
        return create(normalImage, selectedImage, std::string(), bind(target, fn));
    }
    template <typename T>
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 const std::string& disabledImage, T* target, void (T::*fn)(Ref*))
    {
        return create(normalImage, selectedImage, disabledImage, bind(target, fn));
    }

protected:
    MenuItemImage() = default;
};

} // namespace ke
