// The rewarded video's tool (see VideoReward.h).
#include "menu/VideoReward.h"

#include "foundation/AppState.h"
#include "foundation/KeyScheme.h"
#include "foundation/SecureUserDefaults.h"

#include <string>

// Takes one reward off the stored counter, whose value picks the tool and the toast, then raises
// that tool's stock for the current save slot in the store and mirrors the new number in AppState.
const char* VideoReward::grant()
{
    SecureUserDefaults* secure = SecureUserDefaults::sharedUserDefault();
    const int left = secure->getSecureIntForKey(KeyScheme::kAdNum);
    int tool = 0;
    const char* text = nullptr;
    if (left == 1) {
        secure->setSecureIntForKey(KeyScheme::kAdNum, 0);
        tool = 2;
        text = "gotreword2";
    } else if (left >= 2 && left <= 5) {
        // Starting from 5, four calls leave 4, 3, 2 and 1; the fifth takes the branch above and
        // leaves 0.
        secure->setSecureIntForKey(KeyScheme::kAdNum, left - 1);
        tool = 0;
        text = "gotreword";
    } else {
        // Zero, negative counts and counts above 5 end here, before any write.
        return "noItem";
    }
    AppState& st = AppState::shared();
    const std::string key = KeyScheme::toolNum(tool, st.cundangIndex);
    const int stock = secure->getSecureIntForKey(key) + 1;
    secure->setSecureIntForKey(key, stock);
    // The play scene reads the slot's tools from here.
    st.toolNum[static_cast<std::size_t>(tool)] = stock;
    return text;
}
