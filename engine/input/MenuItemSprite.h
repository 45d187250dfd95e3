// A menu item shown by node images: normal, selected (while pressed) and disabled.
#pragma once

#include "engine/input/MenuItem.h"

namespace ke {

/**
 * The item takes the content size of its normal image; the images are its children, anchored at
 * their bottom-left corner at the item's origin. Only one image shows at a time: the selected one
 * while pressed (the normal one if there is none), the disabled one while disabled (likewise).
 */
class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normalImage, Node* selectedImage, Node* disabledImage = nullptr,
                                  Callback callback = {});
    static MenuItemSprite* create(Node* normalImage, Node* selectedImage, Callback callback)
    {
        return create(normalImage, selectedImage, nullptr, std::move(callback));
    }
    template <typename T>
    static MenuItemSprite* create(Node* normalImage, Node* selectedImage, T* target, void (T::*fn)(Ref*))
    {
        return create(normalImage, selectedImage, nullptr, bind(target, fn));
    }

    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    Node* getNormalImage() const { return m_normalImage; }
    Node* getSelectedImage() const { return m_selectedImage; }
    Node* getDisabledImage() const { return m_disabledImage; }
    /** True for the item's own image nodes (normal, selected, disabled). */
    bool isImage(const Node* node) const
    {
        return node && (node == m_normalImage || node == m_selectedImage || node == m_disabledImage);
    }
    /** The picture of the image shown now (the normal one when none shows). */
    std::string getPictureName() const override;

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

protected:
    MenuItemSprite() = default;
    /** Sets up the three images (the drawing layer's image items call this from their create()). */
    void initWithImages(Node* normalImage, Node* selectedImage, Node* disabledImage, Callback callback);

private:
    void replaceImage(Node*& slot, Node* image, int z);
    void updateImagesVisibility();
    Node* m_normalImage = nullptr;
    Node* m_selectedImage = nullptr;
    Node* m_disabledImage = nullptr;
};

} // namespace ke
