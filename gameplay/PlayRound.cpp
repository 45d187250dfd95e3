// The box tests a round's modes share: the band of the pictures and the touch boxes of sprites.
#include "gameplay/PlayRound.h"

#include "foundation/AppState.h"
#include "foundation/ScreenShape.h"

#include "engine/scene/Director.h"
#include "engine/scene/Node.h"

#include <cmath>

bool PlayRound::inPictureBand(float ty)
{
    // The band starts at the pictures' bottom edge and is as tall as the pictures are drawn (340 points
    // times the one picture scale), so on any window size every point of a picture
    // takes taps.
    const float bottom = ke::Director::getInstance()->getWinSize().height / 2 - 192 * ScreenShape::fitScale();
    return ty >= bottom && ty <= bottom + kPictureHeight * AppState::shared().scaleY;
}

bool PlayRound::isInside(ke::Node* node, float x, float y)
{
    const float w = node->getContentSize().width * node->getScaleX();
    const float h = node->getContentSize().height * node->getScaleY();
    return std::abs(x - node->getPositionX()) <= w / 2 && std::abs(y - node->getPositionY()) <= h / 2;
}

bool PlayRound::isInside2(ke::Node* node, float x, float y)
{
    const float w = node->getContentSize().width * node->getScaleX();
    const float h = node->getContentSize().height * node->getScaleY();
    return std::abs(x - node->getPositionX()) <= w / 2 && std::abs(y - node->getPositionY()) <= h / 2 + 10;
}

bool PlayRound::isInsideNode(ke::Node* node, float x, float y)
{
    return std::abs(x - node->getPositionX()) <= 100 && std::abs(y - node->getPositionY()) <= 100;
}
