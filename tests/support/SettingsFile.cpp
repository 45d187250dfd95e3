// Reads a settings file the way the game stores it: plain entries and their guards side by side.
#include "support/SettingsFile.h"

#include "foundation/KeyScheme.h"
#include "foundation/SecureUserDefaults.h"

#include "engine/io/UserDefault.h"

namespace kt {

std::map<std::string, std::string> settingsOf(const std::string& dataDir)
{
    ke::UserDefault store(dataDir + "/settings.plist");
    std::map<std::string, std::string> out;
    for (const std::string& key : store.keys())
        out[key] = store.getStringForKey(key);
    return out;
}

bool genuine(const std::map<std::string, std::string>& settings, const std::string& key)
{
    auto value = settings.find(key);
    auto guard = settings.find(KeyScheme::guardKey(key));
    return value != settings.end() && guard != settings.end() &&
           guard->second == SecureUserDefaults::guardDigest(key, value->second);
}

} // namespace kt
