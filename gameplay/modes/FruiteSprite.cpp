// The fruit mode's fruit.
#include "gameplay/modes/FruiteSprite.h"

#include "gameplay/modes/SpecialModeRules.h"

#include <cstdio>
#include <string>

namespace {
// Makes a fruit whose kind indexes two parallel tables, one of picture name formats and one of
// burst names, so both must keep the same order. create stores the kind and its format before
// loading frame 0, because frameName builds the name from them.
const char* const kFormats[FruiteSprite::kKinds] = {"xigua%d.png", "lanmei%d.png", "chengzi%d.png", "apple%d.png"};
const char* const kBursts[FruiteSprite::kKinds] = {"xiguabao", "lanmeibao", "chengzibao", "applebao"};
} // namespace

FruiteSprite* FruiteSprite::create(int kind)
{
    auto* fruit = new FruiteSprite();
    // Folds any number into 0 to 3: 5 becomes 1 and -1 becomes 3. This fits only while there are
    // four kinds.
    fruit->m_kind = kind & 3;
    fruit->m_frameFormat = kFormats[fruit->m_kind];
    if (!fruit->initWithFile(fruit->frameName(0))) {
        delete fruit;
        return nullptr;
    }
    fruit->autorelease();
    return fruit;
}

const char* FruiteSprite::frameFormatOf(int kind)
{
    return kFormats[kind & 3];
}

const char* FruiteSprite::burstNameOf(int kind)
{
    return kBursts[kind & 3];
}

std::string FruiteSprite::frameName(int number) const
{
    char name[64];
    std::snprintf(name, sizeof name, m_frameFormat.c_str(), number);
    return name;
}

ke::Animation* FruiteSprite::burstAnimation() const
{
    // Frames 1 to 3 of the burst: the splash growing to its widest and fading.
    const std::string format = std::string(kBursts[m_kind]) + "%d.png";
    // The burst name doubles as the animation's name, and its frames are "xiguabao1.png" to
    // "xiguabao3.png" for kind 0.
    return SpecialModeRules::frameAnimation(kBursts[m_kind], format.c_str(), 1, 3, 0.2f);
}
