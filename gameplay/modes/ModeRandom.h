// Random places for the special modes' sprites: a sprite's x inside the clipped view, offsets inside
// a span. A span that leaves no room (a sprite as wide as its view, or wider) gives a fixed place
// instead of a division by zero or a place off the view.
#pragma once

class ModeRandom final {
public:
    ModeRandom() = delete;

    /**
     * low + r mod range for a fresh random r, in whole units; `fallback` when range is 0 or below
     * (the sprite would not fit, or the modulo would divide by zero).
     */
    static int within(int low, int range, int fallback);

    /**
     * The x of a sprite `spriteWidth` wide in a view `viewWidth` wide:
     * (w / 2 - 5) + r mod ((W - w / 2 + 5) - (w / 2 - 5)), the view's centre when that range is 0
     * or below.
     */
    static int spriteX(int viewWidth, int spriteWidth);

    /** r mod range for a fresh random r; 0 when range is 0 or below. */
    static int offset(int range);
};
