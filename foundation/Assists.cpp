// The assists' switches over the guarded store.
#include "foundation/Assists.h"

#include "foundation/KeyScheme.h"
#include "foundation/SecureUserDefaults.h"

namespace {

// Kept in memory only, so --classic lasts for this process and leaves the stored switch as it was.
bool g_classicRun = false;

SecureUserDefaults* store()
{
    return SecureUserDefaults::sharedUserDefault();
}

} // namespace

bool Assists::classic()
{
    // Either source is enough: with the run's flag set, storing false does not bring the assists
    // back until the flag is cleared.
    return g_classicRun || storedClassic();
}

bool Assists::tapSlack()
{
    // Classic wins: a stored slack switch has no effect while on() is false.
    return on() && storedTapSlack();
}

void Assists::setClassicRun(bool classic)
{
    g_classicRun = classic;
}

bool Assists::classicRun()
{
    return g_classicRun;
}

bool Assists::storedClassic()
{
    return store()->getSecureBoolForKey(KeyScheme::kAssistsClassic);
}

void Assists::setStoredClassic(bool classic)
{
    store()->setSecureBoolForKey(KeyScheme::kAssistsClassic, classic);
}

bool Assists::storedTapSlack()
{
    return store()->getSecureBoolForKey(KeyScheme::kAssistTapSlack);
}

void Assists::setStoredTapSlack(bool on)
{
    store()->setSecureBoolForKey(KeyScheme::kAssistTapSlack, on);
}
