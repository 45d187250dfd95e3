// A menu item shown by node images.
#include "engine/input/MenuItemSprite.h"

namespace ke {

namespace {
// Tags of the images among the item's children, so scripts can find them.
constexpr int kNormalTag = 0x1;
constexpr int kSelectedTag = 0x2;
constexpr int kDisabledTag = 0x3;
} // namespace

MenuItemSprite* MenuItemSprite::create(Node* normalImage, Node* selectedImage, Node* disabledImage,
                                       Callback callback)
{
    auto* item = new MenuItemSprite();
    item->initWithImages(normalImage, selectedImage, disabledImage, std::move(callback));
    item->autorelease();
    return item;
}

void MenuItemSprite::initWithImages(Node* normalImage, Node* selectedImage, Node* disabledImage,
                                    Callback callback)
{
    // Any image may be null here; each setter below refreshes the visibility, so the item is
    // consistent after the last one.
    m_callback = std::move(callback);
    setNormalImage(normalImage);
    setSelectedImage(selectedImage);
    setDisabledImage(disabledImage);
}

// `slot` is a reference to one of the three image members, so this one routine both swaps the
// child and updates the member.
void MenuItemSprite::replaceImage(Node*& slot, Node* image, int tag)
{
    // Setting the same node again must not go on: it would be removed with cleanup, perhaps losing
    // its last owner, before being added back.
    if (slot == image) {
        return;
    }
    if (slot) {
        removeChild(slot, true);
    }
    slot = image;
    if (image) {
        image->setAnchorPoint(Vec2());
        image->setPosition(Vec2());
        addChild(image, 0, tag);
    }
}

void MenuItemSprite::setNormalImage(Node* image)
{
    replaceImage(m_normalImage, image, kNormalTag);
    // Clearing the normal image keeps the previous content size, and with it the touch area.
    if (image) {
        setContentSize(image->getContentSize());
    }
    updateImagesVisibility();
}

void MenuItemSprite::setSelectedImage(Node* image)
{
    replaceImage(m_selectedImage, image, kSelectedTag);
    updateImagesVisibility();
}

void MenuItemSprite::setDisabledImage(Node* image)
{
    replaceImage(m_disabledImage, image, kDisabledTag);
    updateImagesVisibility();
}

std::string MenuItemSprite::getPictureName() const
{
    // At most one image is normally visible, so the order matters only if visibility was changed
    // from outside.
    for (Node* image : {m_selectedImage, m_disabledImage, m_normalImage}) {
        if (image && image->isVisible())
            return image->getPictureName();
    }
    return m_normalImage ? m_normalImage->getPictureName() : std::string();
}

void MenuItemSprite::selected()
{
    // The base call sets the flag that updateImagesVisibility() reads, so it must come first; the
    // same holds in unselected() and setEnabled().
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemSprite::unselected()
{
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool enabled)
{
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

void MenuItemSprite::updateImagesVisibility()
{
    // Disabled wins over selected. A disabled item that is also selected but has no disabled image
    // shows the normal one, not the selected one.
    Node* shown = m_normalImage;
    if (!m_enabled && m_disabledImage) {
        shown = m_disabledImage;
    } else if (m_enabled && m_selected && m_selectedImage) {
        shown = m_selectedImage;
    }
    for (Node* image : {m_normalImage, m_selectedImage, m_disabledImage}) {
        if (image) {
            image->setVisible(image == shown);
        }
    }
}

} // namespace ke
