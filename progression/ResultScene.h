// The result screen shown after a round: it receives the outcome of the round from the play scene.
#pragma once

#include "engine/Layer.h"

namespace ke {
class Scene;
class Touch;
} // namespace ke

/**
 * Created with the outcome of a round. It shows the outcome (the win or loss picture and the
 * round value) and leaves on a tap.
 */
class ResultScene : public ke::Layer {
public:
    /** A new scene holding a new result layer with these five members set. */
    static ke::Scene* scene(bool isWin, int chapterIndex, int levelInChapter, int roundValue, bool toolUsed);
    static ResultScene* create(bool isWin, int chapterIndex, int levelInChapter, int roundValue, bool toolUsed);

    void onEnter() override;
    bool onTouchBegan(ke::Touch* touch) override;
    void onTouchEnded(ke::Touch* touch) override;
    /** Leaves the screen. */
    void goLevel();

    bool isWin = false;
    int chapterIndex = 0;
    int levelInChapter = 0;
    /** Won: countdown steps left; lost: differences found. */
    int roundValue = 0;
    bool toolUsed = false;
    /** 1 lost, 2 won inside the chapter, 3 chapter finished, 4 game cleared. */
    int resultKind = 1;
    bool leaving = false;

protected:
    ResultScene() = default;
    bool init();

private:
    void initSprite();
};
