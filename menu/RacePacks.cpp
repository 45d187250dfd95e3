// The weekly race's pack rules (see RacePacks.h).
#include "menu/RacePacks.h"

#include "download/LevelPacks.h"
#include "foundation/AppState.h"
#include "foundation/CommFunc.h"
#include "foundation/KeyScheme.h"
#include "foundation/SecureUserDefaults.h"
#include "foundation/ServerAddress.h"
#include "platform/PackCatalog.h"

#include "engine/base/Log.h"
#include "engine/io/PlistReader.h"

#include <cstdio>
#include <unistd.h>

namespace {

// Turns a race mode and package into file names, addresses and AppState fields, checks what is
// already unpacked on the device, and keeps a five-entry list of saved packs. Names come from
// PackCatalog, and the folder comes from LevelPacks. A Saved value works in memory alone: load
// parses the two stored texts, add and remove change the arrays, and the settings stay as they
// were until store is called. Used entries stay packed at the front, which remove relies on for
// its bounds.
SecureUserDefaults* secure() { return SecureUserDefaults::sharedUserDefault(); }

// A file name the game made itself: no folder part, nothing that leaves "tmpDir".
bool isPlainName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// Empty entries are written too, so positions survive: modes 3, 0 and three empty ones give
// "3-0-100-100-100".
std::string joined(const std::array<int, RacePacks::kSlots>& values)
{
    std::string text;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) text += "-";
        text += std::to_string(values[i]);
    }
    return text;
}

} // namespace

const char* RacePacks::modeCode(int mode) { return PackCatalog::modeCode(mode); }

std::string RacePacks::packName(int mode, int package) { return PackCatalog::racePackName(mode, package); }

std::string RacePacks::plistName(int mode) { return PackCatalog::racePlistName(mode); }

std::string RacePacks::packPath(int mode, int package) { return PackCatalog::racePackPath(mode, package); }

std::string RacePacks::plistPath(int mode) { return PackCatalog::racePlistPath(mode); }

void RacePacks::setPackFields(AppState& state, int mode, int package)
{
    // Checked before the first assignment, so a refused mode leaves the earlier fields whole, not
    // half replaced.
    if (mode < 0 || mode > 8) {
        ke::Log::warning("race: no pack for mode %d", mode);
        return;
    }
    const std::string server = ServerAddress::resourceServer();
    state.packName = packName(mode, 0);
    state.packZipUrl = server + "/quillbrook/" + state.packName + ".zip";
    state.plistName = plistName(mode);
    state.plistUrl = server + plistPath(mode);
    state.packDir = packName(mode, package);
    state.packUrl = server + packPath(mode, package);
}

std::string RacePacks::folder() { return LevelPacks::downloadDir(); }

bool RacePacks::isPresent(const std::string& pack)
{
    // An empty name would test the tmpDir folder itself, whose own entries could pass for those of
    // a pack.
    if (!isPlainName(pack)) return false;
    return LevelPacks::hasEntries(folder() + "/" + pack, kEntriesNeeded);
}

bool RacePacks::hasPlist(const std::string& plist)
{
    if (!isPlainName(plist)) return false;
    std::FILE* file = std::fopen((folder() + "/" + plist).c_str(), "rb");
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}

bool RacePacks::writePlist(const std::string& plist, const std::string& body)
{
    if (!isPlainName(plist)) {
        ke::Log::error("race: difference list name \"%s\" refused", plist.c_str());
        return false;
    }
    // The parse result serves only as a yes or no; the bytes written below are the reply's own.
    if (body.empty() || !ke::PlistReader::dictionaryFromBuffer(body.data(), body.size())) {
        ke::Log::warning("race: the reply for %s is no difference list (%zu bytes); nothing written", plist.c_str(),
                         body.size());
        return false;
    }
    const std::string path = folder() + "/" + plist;
    // Placed beside the target because a rename replaces a file in one step only within one file
    // system.
    const std::string temp = path + ".part";
    std::FILE* file = std::fopen(temp.c_str(), "wb");
    if (file == nullptr) {
        ke::Log::error("race: cannot write %s", temp.c_str());
        return false;
    }
    const bool written = std::fwrite(body.data(), 1, body.size(), file) == body.size();
    // Closing flushes the buffer, so a full disk may show only here; a separate statement closes
    // the file even after a short write.
    const bool closed = std::fclose(file) == 0;
    // The rename comes last in the chain, so a failed write or close leaves an earlier list
    // untouched.
    if (!written || !closed || std::rename(temp.c_str(), path.c_str()) != 0) {
        ke::Log::error("race: cannot write %s", path.c_str());
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

// ---- saved packs ------------------------------------------------------------------------------

int RacePacks::Saved::count() const
{
    // Counts by mode, since package 0 is a real package as well as the empty value.
    int used = 0;
    for (int m : mode) {
        if (m != kEmptyMode) ++used;
    }
    return used;
}

int RacePacks::Saved::find(int m, int p) const
{
    for (int i = 0; i < kSlots; ++i) {
        if (mode[static_cast<std::size_t>(i)] == m && package[static_cast<std::size_t>(i)] == p) return i;
    }
    return -1;
}

std::string RacePacks::Saved::modeText() const { return joined(mode); }

std::string RacePacks::Saved::packageText() const { return joined(package); }

RacePacks::Saved RacePacks::Saved::parse(const std::string& modes, const std::string& packages)
{
    // Fields are split at every "-" with empty ones kept, so a field keeps its position.
    const auto fields = [](const std::string& text) {
        std::array<std::string, kSlots> out;
        std::size_t field = 0;
        for (char c : text) {
            if (c == '-') {
                // The fifth separator ends the loop before the index is used, so out is not
                // written past its last field.
                if (++field >= kSlots) break;
            } else {
                out[field] += c;
            }
        }
        return out;
    };
    const auto modeFields = fields(modes);
    const auto packageFields = fields(packages);
    Saved saved;
    std::size_t next = 0;
    // i reads and next writes, so dropped entries leave no gap: modes "3-100-7" with packages
    // "1-2-4" give (3, 1) and (7, 4).
    for (std::size_t i = 0; i < kSlots; ++i) {
        const std::string& m = modeFields[i];
        const bool digits = !m.empty() && m.find_first_not_of("0123456789") == std::string::npos;
        // "100" and "07" fail on length; "9" passes here and falls to the range test below.
        const int mode = digits && m.size() == 1 ? m[0] - '0' : kEmptyMode;
        if (mode < 0 || mode > 8) continue;
        const std::string& p = packageFields[i];
        // Nine digits at most fit a 32-bit int, so std::stoi cannot throw for range.
        const bool number = !p.empty() && p.size() <= 9 && p.find_first_not_of("0123456789") == std::string::npos;
        saved.mode[next] = mode;
        saved.package[next] = number ? std::stoi(p) : kEmptyPackage;
        ++next;
    }
    return saved;
}

RacePacks::Saved RacePacks::Saved::load()
{
    return parse(secure()->getSecureStringForKey(KeyScheme::kRaceModel),
                 secure()->getSecureStringForKey(KeyScheme::kRaceLevel));
}

void RacePacks::Saved::store() const
{
    // The texts are paired by position, so both must be written together.
    secure()->setSecureStringForKey(KeyScheme::kRaceModel, modeText());
    secure()->setSecureStringForKey(KeyScheme::kRaceLevel, packageText());
}

bool RacePacks::Saved::add(int m, int p)
{
    if (m < 0 || m > 8 || find(m, p) >= 0) return false;
    // Runs from the back so that each entry is copied before it is overwritten.
    for (int i = kSlots - 1; i > 0; --i) {
        mode[static_cast<std::size_t>(i)] = mode[static_cast<std::size_t>(i - 1)];
        package[static_cast<std::size_t>(i)] = package[static_cast<std::size_t>(i - 1)];
    }
    mode[0] = m;
    package[0] = p < 0 ? kEmptyPackage : p;
    return true;
}

bool RacePacks::Saved::remove(int index)
{
    if (index < 0 || index >= count()) return false;
    // Closes the gap: removing index 1 from modes 3, 5, 7, 1, 4 gives 3, 7, 1, 4, and the last
    // slot is then cleared.
    for (int i = index; i + 1 < kSlots; ++i) {
        mode[static_cast<std::size_t>(i)] = mode[static_cast<std::size_t>(i + 1)];
        package[static_cast<std::size_t>(i)] = package[static_cast<std::size_t>(i + 1)];
    }
    mode[kSlots - 1] = kEmptyMode;
    package[kSlots - 1] = kEmptyPackage;
    return true;
}
