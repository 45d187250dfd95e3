// The texture cache shares one texture per picture and drops only what no node holds.
#include "support/RenderHarness.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

#include <gtest/gtest.h>

TEST(TextureCache, DropsOnlyUnusedTextures)
{
    kt::RenderHarness h;
    ke::TextureCache* cache = ke::TextureCache::getInstance();
    ke::Image img(4, 4);
    img.savePNG(h.tempDir() + "/held.png");
    img.savePNG(h.tempDir() + "/loose.png");
    const std::string held = h.tempDir() + "/held.png", loose = h.tempDir() + "/loose.png";

    ke::Sprite* a = ke::Sprite::create(held);
    // Loading the same path twice must give the same texture object, so the pointers are compared.
    ke::Sprite* b = ke::Sprite::create(held);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getTexture(), b->getTexture()) << "one texture per picture";
    // Keeps the sprite, and with it the texture, alive through the drain below. The loose picture
    // has no sprite, so after the drain only the cache holds it.
    a->retain();
    ASSERT_NE(cache->addImage(loose), nullptr);
    ke::AutoreleasePool::current().drain(); // b goes; a stays held

    cache->removeUnusedTextures();
    EXPECT_NE(cache->getTextureForKey(held), nullptr);
    EXPECT_EQ(cache->getTextureForKey(loose), nullptr);
    // Gives back the only remaining reference to the sprite, so its texture becomes unused and the
    // next sweep drops it.
    a->release();
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureForKey(held), nullptr);
    EXPECT_EQ(cache->addImage(h.tempDir() + "/missing.png"), nullptr);
}
