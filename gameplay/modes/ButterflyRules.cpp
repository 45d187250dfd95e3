// Butterfly mode's rules: placing the butterflies, their idle call and their flight.
#include "gameplay/modes/ButterflyRules.h"

#include "foundation/GameRandom.h"
#include "gameplay/PlayRound.h"
#include "gameplay/modes/ModeRandom.h"

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/input/Touch.h"
#include "engine/render/SkeletonData.h"
#include "engine/render/SkeletonNode.h"
#include "engine/render/Sprite.h"

// Seats five skeleton figures on the altered picture and sends a touched one elsewhere.
// levelLoaded collects the usable difference rectangles in m_places, and nextPlace takes one out
// for each starting place or flight until none is left; after that, places are random. The figures
// are children of the picture and are found by tag each time, so no pointers to them are kept.
// initView loads the skeleton data that levelLoaded later asks for by name.
void ButterflyRules::initView(PlayRound&)
{
    if (ke::SkeletonData::find(kFigure) == nullptr) {
        ke::SkeletonData::load(kFigureFile);
    }
}

ke::SkeletonNode* ButterflyRules::butterfly(const PlayRound& round, int i)
{
    ke::Sprite* picture = round.alteredPicture();
    return picture != nullptr ? dynamic_cast<ke::SkeletonNode*>(picture->getChildByTag(kFirstTag + i)) : nullptr;
}

ke::Vec2 ButterflyRules::nextPlace(const ke::Vec2& figureSize)
{
    if (!m_places.empty()) {
        const std::size_t pick = GameRandom::next() % m_places.size();
        // Rectangles count y from the top, nodes from the bottom: (100, 40, 140, 80) has its
        // centre at (120, 60) and gives (120, 280) in a picture 340 high. The entry is erased so
        // that no difference is handed out twice.
        const std::array<int, 4> r = m_places[pick];
        m_places.erase(m_places.begin() + static_cast<std::ptrdiff_t>(pick));
        return {static_cast<float>((r[0] + r[2]) / 2), PlayRound::kPictureHeight - static_cast<float>((r[1] + r[3]) / 2)};
    }
    return randomPlace(figureSize);
}

ke::Vec2 ButterflyRules::randomPlace(const ke::Vec2& figureSize)
{
    // In the picture's own units: the butterflies are its children, so its scale applies to them.
    const int bw = static_cast<int>(figureSize.x);
    const int bh = static_cast<int>(figureSize.y);
    const int width = static_cast<int>(PlayRound::kPictureWidth);
    const int height = static_cast<int>(PlayRound::kPictureHeight);
    // For a figure of 60 x 50 the bounds passed are 30 and 270 for x, 25 and 290 for y, in a
    // picture of 360 x 340. The picture's middle is the third argument.
    const int x = ModeRandom::within(bw / 2, width - bw - bw / 2, width / 2);
    const int y = ModeRandom::within(bh / 2, height - bh, height / 2);
    return {static_cast<float>(x), static_cast<float>(y)};
}

void ButterflyRules::levelLoaded(PlayRound& round)
{
    ke::Sprite* picture = round.alteredPicture();
    if (picture == nullptr) {
        return;
    }
    // The record's last difference stays free of butterflies.
    m_places.clear();
    // Five differences give indexes 0 to 3. With one or none the list stays empty, and nextPlace
    // falls back to random places.
    for (int i = 0; i + 1 < round.differenceCount(); ++i) {
        std::array<int, 4> r{};
        if (round.differenceRect(i, r[0], r[1], r[2], r[3])) {
            m_places.push_back(r);
        }
    }
    for (int i = 0; i < kButterflies; ++i) {
        ke::SkeletonNode* figure = ke::SkeletonNode::create(kFigure);
        if (figure == nullptr) {
            return;
        }
        const ke::Size size = figure->getContentSize();
        // The content size leaves out the figure's own scale, so it is multiplied in to get the
        // size in picture units.
        const ke::Vec2 figureSize(size.width * figure->getScaleX(), size.height * figure->getScaleY());
        figure->setPosition(i < kOnDifferences ? nextPlace(figureSize) : randomPlace(figureSize));
        picture->addChild(figure, 100, kFirstTag + i);
        figure->play("daiji");
    }
}

void ButterflyRules::roundStart(PlayRound& round)
{
    // The callback keeps `this` and a reference to the round, so both have to outlive this timer.
    round.stage().schedule([this, &round](float) { update_mhd(round); }, "update_mhd", 8.0f);
}

void ButterflyRules::update_mhd(PlayRound& round)
{
    for (int i = 0; i < kButterflies; ++i) {
        if (ke::SkeletonNode* figure = butterfly(round, i)) {
            // This also cuts off a flight: the figure idles at the point it has reached, and the
            // landing step from flyOff does not run.
            figure->stopAllActions();
            figure->play("daiji");
        }
    }
}

bool ButterflyRules::touchBegan(PlayRound& round, ke::Touch* touch)
{
    ke::Sprite* picture = round.alteredPicture();
    if (picture == nullptr) {
        return true;
    }
    const ke::Vec2 p = picture->convertToNodeSpace(touch->getLocation());
    for (int i = 0; i < kButterflies; ++i) {
        ke::SkeletonNode* figure = butterfly(round, i);
        if (figure != nullptr && PlayRound::isInside2(figure, p.x, p.y)) {
            // Only the first hit in tag order flies, so one touch moves one butterfly even where
            // two overlap.
            flyOff(figure);
            return false;
        }
    }
    return true;
}

void ButterflyRules::flyOff(ke::SkeletonNode* figure)
{
    const ke::Size size = figure->getContentSize();
    const ke::Vec2 target = nextPlace(ke::Vec2(size.width * figure->getScaleX(), size.height * figure->getScaleY()));
    ke::Log::debug("randx = %f      randy = %f", static_cast<double>(target.x), static_cast<double>(target.y));
    const ke::Vec2 from = figure->getPosition();
    ke::BezierConfig curve;
    // The curve leaves up and to the left and arrives from below right: from (100, 100) to (200,
    // 280) the control points are (50, 200) and (250, 180).
    curve.controlPoint1 = ke::Vec2(from.x - 50, from.y + 100);
    curve.controlPoint2 = ke::Vec2(target.x + 50, target.y - 100);
    curve.endPosition = target;
    // A butterfly touched in mid-flight starts a new curve from where it is; the old flight must
    // stop first, or both would move it and its landing step would break into the new one.
    figure->stopAllActions();
    figure->play("fei");
    figure->runAction(ke::Sequence::createWith(ke::BezierTo::create(2.0f, curve), ke::CallFuncN::create([](ke::Node* node) {
        if (auto* landed = dynamic_cast<ke::SkeletonNode*>(node)) {
            landed->stop();
            landed->play("jingzhi");
        }
    })));
}
