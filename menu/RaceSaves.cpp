// The saved-pack operations of the weekly race (see RaceSaves.h).
#include "menu/RaceSaves.h"

#include "menu/RacePacks.h"

#include "foundation/AppState.h"

#include "engine/base/Log.h"

// Changes the saved race packs by loading the list, editing that copy and storing it back, so an
// early return leaves the settings as they were.
RaceSaves::Saved RaceSaves::save(int mode, int package, bool& listMissing)
{
    AppState& st = AppState::shared();
    listMissing = false;
    RacePacks::Saved saved = RacePacks::Saved::load();
    RacePacks::setPackFields(st, mode, package);
    if (!saved.add(mode, package)) return Saved::Repeat;
    if (!RacePacks::isPresent(st.packDir)) return Saved::NotDownloaded;
    // A missing difference list does not stop the save; the flag leaves the fetching to the
    // caller.
    listMissing = !RacePacks::hasPlist(st.plistName);
    saved.store();
    return Saved::Done;
}

bool RaceSaves::remove(int index)
{
    RacePacks::Saved saved = RacePacks::Saved::load();
    if (!saved.remove(index)) {
        ke::Log::warning("race: no saved pack %d to delete", index);
        return false;
    }
    saved.store();
    return true;
}
