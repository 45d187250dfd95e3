// The collection badge's count (see CollectionCount.h).
#include "menu/CollectionCount.h"

#include "foundation/KeyScheme.h"
#include "foundation/SecureUserDefaults.h"

#include <algorithm>

// Takes a picture count from the level, lets the slot's saved chapter override it, then counts the
// missing flags below that limit.
int CollectionCount::uncollected(int slot, int levelNo)
{
    SecureUserDefaults* secure = SecureUserDefaults::sharedUserDefault();
    // Level 10 gives 0 and level 11 gives 1; from level 131 the clamp holds the result at 12.
    int unlocked = std::clamp((levelNo - 1) / 10, 0, kPictures);
    const int chapter = secure->getSecureIntForKey(KeyScheme::slotProgress(KeyScheme::Family::iStart, slot));
    if (chapter > 12) {
        unlocked = kPictures;
    } else if (chapter == 10 && secure->getSecureBoolForKey(KeyScheme::packManguan(100, slot))) {
        // Replaces the level's figure even when that was higher.
        unlocked = 10;
    }
    int count = 0;
    for (int i = 0; i < unlocked; ++i) {
        if (!secure->getSecureBoolForKey(KeyScheme::collected(slot, i))) ++count;
    }
    return count;
}
