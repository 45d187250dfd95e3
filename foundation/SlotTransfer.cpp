// Save-slot export and import (see SlotTransfer.h).
#include "foundation/SlotTransfer.h"

#include "foundation/KelvaneApplication.h"
#include "foundation/KeyScheme.h"
#include "foundation/SecureUserDefaults.h"

#include "engine/base/Log.h"
#include "engine/io/UserDefault.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

using Ordered = nlohmann::ordered_json;

// The digest key of the whole file's guard (its value is the canonical text below).
constexpr const char* kFileGuardKey = "kelvane_save_slot_file";

// Entries are held in maps sorted by key, so canonicalText gives the same text whatever order they
// have in the file or the store.
struct Entry {
    std::string value;
    std::string guard;
};
using Entries = std::map<std::string, Entry>;

ke::UserDefault* rawStore()
{
    return ke::UserDefault::getInstance();
}

// guardKey of an empty key is the bare guard prefix, and rfind from position 0 matches only at the
// beginning, so this is a starts-with test.
bool isGuardKey(const std::string& key)
{
    return key.rfind(KeyScheme::guardKey(""), 0) == 0;
}

// The value when its guard matches (what the game reads); empty otherwise.
bool genuineEntry(const std::string& key, Entry& entry)
{
    ke::UserDefault* store = rawStore();
    if (!store->hasKey(key)) {
        return false;
    }
    entry.value = store->getStringForKey(key);
    entry.guard = store->getStringForKey(KeyScheme::guardKey(key));
    // An empty value is never genuine here, which fits the guarded write: it makes a guard only
    // for a non-empty value. The entry may be filled in even when the result is false, so callers
    // use it only on true.
    return !entry.value.empty() && entry.guard == SecureUserDefaults::guardDigest(key, entry.value);
}

// Every part of the file the import relies on, each with its length, so no two files share a text.
std::string canonicalText(int version, int slot, const Entries& keys, const Entries& shared)
{
    std::string text = std::string(SlotTransfer::kFormat) + "\n" + std::to_string(version) + "\n" +
                       std::to_string(slot) + "\n";
    auto add = [&text](const char* section, const Entries& entries) {
        text += section;
        text += " " + std::to_string(entries.size()) + "\n";
        for (const auto& [key, entry] : entries) {
            for (const std::string* part : {&key, &entry.value, &entry.guard}) {
                text += std::to_string(part->size()) + ":" + *part + "\n";
            }
        }
    };
    add("keys", keys);
    add("shared", shared);
    return text;
}

bool isGuardText(const std::string& text)
{
    return text.size() == 40 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// Reads a "keys" or "shared" object of the file into entries; false with `why` when any part of it
// is not as the export writes it.
bool readEntries(const nlohmann::json& section, const char* name, Entries& out, std::string& why)
{
    if (!section.is_object()) {
        why = std::string("\"") + name + "\" is not an object";
        return false;
    }
    for (const auto& [key, item] : section.items()) {
        // Requiring two text members here lets the get calls below convert without throwing. It
        // also refuses extra members, which no guard covers.
        if (!item.is_object() || item.size() != 2 || !item.contains("value") || !item.contains("guard") ||
            !item["value"].is_string() || !item["guard"].is_string()) {
            why = "entry \"" + key + "\" is not {\"value\": text, \"guard\": text}";
            return false;
        }
        Entry entry{item["value"].get<std::string>(), item["guard"].get<std::string>()};
        if (!isGuardText(entry.guard)) {
            why = "the guard of \"" + key + "\" is not 40 hex digits";
            return false;
        }
        if (entry.value.empty() || entry.value.find('\0') != std::string::npos) {
            why = "\"" + key + "\" has an empty value or a NUL byte";
            return false;
        }
        // The digest includes the key and the build's guard constant, so a value moved to another
        // key is refused here, as is an entry from a build with a different constant.
        if (entry.guard != SecureUserDefaults::guardDigest(key, entry.value)) {
            why = "the value of \"" + key + "\" does not match its guard";
            return false;
        }
        out.emplace(key, std::move(entry));
    }
    return true;
}

// Writes a neighbouring file and renames it over the target, so a failed write does not leave the
// target half written. The temporary file is in the same directory because a rename may not work
// across file systems.
bool writeFileAtomically(const std::string& file, const std::string& text, std::string& why)
{
    const std::string temp = file + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            why = "cannot write " + temp + ": " + std::strerror(errno);
            return false;
        }
        out << text;
        // Write errors may show only once the buffer is emptied, so the stream is flushed before
        // it is tested. The end of the inner block then closes the file before the rename.
        out.flush();
        if (!out) {
            why = "cannot write " + temp + ": " + std::strerror(errno);
            std::remove(temp.c_str());
            return false;
        }
    }
    if (std::rename(temp.c_str(), file.c_str()) != 0) {
        why = "cannot move " + temp + " to " + file + ": " + std::strerror(errno);
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

SlotTransfer::Result refused(const std::string& source, const std::string& why)
{
    SlotTransfer::Result result;
    result.message = source + " refused, nothing changed: " + why;
    ke::Log::warning("slot import: %s", result.message.c_str());
    return result;
}

} // namespace

// exportText takes its shared section from this list and checkAll refuses shared entries outside
// it, so a key added here changes what both sides accept.
const std::vector<std::string>& SlotTransfer::sharedKeys()
{
    // The race entries of a slot are positions in the saved race packs ("race_model", "race_level",
    // whose package numbers also complete the slot's "_local" keys) and belong to the activity that
    // began at "beginTime".
    static const std::vector<std::string> keys = {KeyScheme::kRaceModel, KeyScheme::kRaceLevel,
                                                  KeyScheme::kBeginTime};
    return keys;
}

std::string SlotTransfer::exportText(int slot, std::string& error, int* keyCount)
{
    if (slot < 1 || slot > 3) {
        error = "there is no slot " + std::to_string(slot);
        return {};
    }
    // The flag is read through the guarded layer, so one whose guard does not match counts as not
    // in use, just as the game reads it.
    if (!SecureUserDefaults::sharedUserDefault()->getSecureBoolForKey(KeyScheme::cundangInUse(slot))) {
        error = "slot " + std::to_string(slot) + " is not in use";
        return {};
    }
    Entries keys;
    for (const std::string& key : rawStore()->keys()) {
        if (isGuardKey(key) || KeyScheme::slotOfKey(key) != slot) {
            continue;
        }
        Entry entry;
        if (genuineEntry(key, entry)) {
            keys.emplace(key, entry);
        } else if (!rawStore()->getStringForKey(key).empty()) {
            ke::Log::warning(
                "slot export: \"%s\" does not match its guard (the game reads it as empty), left out",
                key.c_str());
        }
    }
    Entries shared;
    for (const std::string& key : sharedKeys()) {
        Entry entry;
        if (genuineEntry(key, entry)) {
            shared.emplace(key, entry);
        }
    }

    Ordered doc;
    doc["format"] = kFormat;
    doc["version"] = kVersion;
    doc["slot"] = slot;
    for (const auto& [name, entries] :
         {std::pair<const char*, const Entries*>{"keys", &keys}, {"shared", &shared}}) {
        Ordered section = Ordered::object();
        for (const auto& [key, entry] : *entries) {
            section[key] = Ordered{{"value", entry.value}, {"guard", entry.guard}};
        }
        doc[name] = std::move(section);
    }
    // Computed from the same version, slot and maps that went into the document, because checkAll
    // rebuilds the text from what it reads there.
    doc["guard"] =
        SecureUserDefaults::guardDigest(kFileGuardKey, canonicalText(kVersion, slot, keys, shared));
    if (keyCount != nullptr) {
        *keyCount = static_cast<int>(keys.size());
    }
    return doc.dump(2) + "\n";
}

SlotTransfer::Result SlotTransfer::exportSlot(int slot, const std::string& file)
{
    Result result;
    std::string why;
    const std::string text = exportText(slot, why, &result.keys);
    // An empty text skips the writing, so a refused slot leaves an existing file alone; why holds
    // the reason from whichever step failed.
    if (text.empty() || !writeFileAtomically(file, text, why)) {
        result.message = "slot " + std::to_string(slot) + " not exported: " + why;
        ke::Log::warning("slot export: %s", result.message.c_str());
        return result;
    }
    result.ok = true;
    result.message =
        "slot " + std::to_string(slot) + ": " + std::to_string(result.keys) + " keys written to " + file;
    ke::Log::info("slot export: %s", result.message.c_str());
    return result;
}

SlotTransfer::Result SlotTransfer::importSlot(int slot, const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return refused(file, std::string("cannot be read: ") + std::strerror(errno));
    }
    std::string text;
    char buffer[65536];
    // The last read usually comes up short and sets the fail state, so gcount decides whether its
    // bytes still count: 70000 bytes arrive as 65536 and 4464, and the third pass reads 0 and ends
    // the loop. The size is tested after each block, which bounds the memory an oversized file can
    // take.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (text.size() > kMaxFileSize) {
            return refused(file, "larger than " + std::to_string(kMaxFileSize) + " bytes");
        }
    }
    return importText(slot, text, file);
}

namespace {

// Every check of an import; the refusal, or ok with the slot's entries and the slot they came from.
SlotTransfer::Result checkAll(const std::string& text, const std::string& source, Entries& keys, int& from)
{
    constexpr const char* kFormat = SlotTransfer::kFormat;
    constexpr int kVersion = SlotTransfer::kVersion;
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        return refused(source, "not JSON (damaged or cut short)");
    }
    if (!doc.is_object()) {
        return refused(source, "not a save slot file (no JSON object)");
    }
    // The contains test has to come first: reading a missing member of a const JSON object with []
    // is undefined.
    if (!doc.contains("format") || doc["format"] != kFormat) {
        return refused(source, "not a save slot file (\"format\" is not \"" + std::string(kFormat) + "\")");
    }
    if (!doc.contains("version") || !doc["version"].is_number_integer()) {
        return refused(source, "it has no format version");
    }
    // The version is judged before the field names, so that a file of another version is refused
    // for its version and not for a field this build does not know.
    if (doc["version"] != kVersion) {
        return refused(source, "unknown format version " + doc["version"].dump() + " (this build reads " +
                                   std::to_string(kVersion) + ")");
    }
    static const std::set<std::string> kFields = {"format", "version", "slot", "keys", "shared", "guard"};
    for (const auto& [field, value] : doc.items()) {
        if (kFields.count(field) == 0) {
            return refused(source, "unknown field \"" + field + "\"");
        }
    }
    for (const char* field : {"slot", "keys", "shared", "guard"}) {
        if (!doc.contains(field)) {
            return refused(source, std::string("the field \"") + field + "\" is missing");
        }
    }
    // The range is compared on the JSON number itself, so a huge value is refused before get could
    // narrow it to an int.
    if (!doc["slot"].is_number_integer() || doc["slot"] < 1 || doc["slot"] > 3) {
        return refused(source, "\"slot\" is not a slot number from 1 to 3");
    }
    from = doc["slot"].get<int>();
    if (!doc["guard"].is_string() || !isGuardText(doc["guard"].get<std::string>())) {
        return refused(source, "the file's guard is not 40 hex digits");
    }

    Entries shared;
    std::string why;
    if (!readEntries(doc["keys"], "keys", keys, why) || !readEntries(doc["shared"], "shared", shared, why)) {
        return refused(source, why);
    }
    for (const auto& [key, entry] : keys) {
        if (KeyScheme::slotOfKey(key) != from) {
            return refused(source, "\"" + key + "\" is no key of slot " + std::to_string(from));
        }
    }
    const std::vector<std::string>& allowed = SlotTransfer::sharedKeys();
    for (const auto& [key, entry] : shared) {
        if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) {
            return refused(source, "\"" + key + "\" is no shared key of a slot");
        }
    }
    // An entry's own guard says nothing about its neighbours, so this digest is what ties the set
    // together. The text is built from the parsed entries, so indentation and field order in the
    // file do not matter.
    if (doc["guard"].get<std::string>() !=
        SecureUserDefaults::guardDigest(kFileGuardKey, canonicalText(kVersion, from, keys, shared))) {
        return refused(source,
                       "the file's guard does not match its content (a key was added, taken out or renamed)");
    }
    if (keys.count(KeyScheme::cundangInUse(from)) == 0) {
        return refused(source, "slot " + std::to_string(from) + " was not in use when it was exported");
    }
    SlotTransfer::Result result;
    result.ok = true;
    result.keys = static_cast<int>(keys.size());
    return result;
}

} // namespace

// Runs the same checks as an import without touching the store. The contents are optional and are
// filled only on success, with plain values and no guards.
SlotTransfer::Result SlotTransfer::checkText(const std::string& text, const std::string& source, Contents* contents)
{
    Entries keys;
    int from = 0;
    Result result = checkAll(text, source, keys, from);
    if (result.ok && contents != nullptr) {
        contents->from = from;
        contents->values.clear();
        for (const auto& [key, entry] : keys) {
            contents->values.emplace(key, entry.value);
        }
    }
    return result;
}

SlotTransfer::Result SlotTransfer::importText(int slot, const std::string& text, const std::string& source)
{
    if (slot < 1 || slot > 3) {
        return refused(source, "there is no slot " + std::to_string(slot));
    }
    Entries keys;
    int from = 0;
    // No store access comes before this point, which is what lets a refusal say that nothing
    // changed.
    if (Result checked = checkAll(text, source, keys, from); !checked.ok) {
        return checked;
    }

    // Everything holds: replace the slot in memory, then in one write of the settings file.
    SecureUserDefaults* secure = SecureUserDefaults::sharedUserDefault();
    ke::UserDefault* store = rawStore();
    // The defaults are written before the slot is cleared and filled, so that they cannot
    // overwrite an imported value.
    if (!secure->getSecureBoolForKey(KeyScheme::kFirst)) {
        ke::Log::info("slot import: this data folder never ran the game; the first-run defaults come first");
        KelvaneApplication::writeFirstRunDefaults();
    }
    // The slot is emptied first because the file may have fewer keys: a slot with 10 keys that
    // takes a file with 7 would otherwise keep old ones. Value and guard go together, since a
    // guard without a value counts as damage when the store is loaded.
    for (const std::string& key : store->keys()) {
        if (!isGuardKey(key) && KeyScheme::slotOfKey(key) == slot) {
            store->deleteValueForKey(key);
            store->deleteValueForKey(KeyScheme::guardKey(key));
        }
    }
    for (const auto& [key, entry] : keys) {
        // The file's guard cannot be carried over to another slot, because the digest includes the
        // key; the guarded write makes a new one for the key that withSlot returns.
        secure->setSecureStringForKey(KeyScheme::withSlot(key, slot), entry.value);
    }
    secure->setSecureBoolForKey(KeyScheme::cundangInUse(slot), true);
    // Counted after the flag is set, so the target is included: with slots 1 and 3 in use, an
    // import into slot 2 gives 3 and one over slot 1 gives 2.
    int inUse = 0;
    for (int s = 1; s <= 3; ++s) {
        inUse += secure->getSecureBoolForKey(KeyScheme::cundangInUse(s)) ? 1 : 0;
    }
    secure->setSecureIntForKey(KeyScheme::kStartCundangCount, inUse);
    Result result;
    result.keys = static_cast<int>(keys.size());
    // Flushed at once instead of at the frame's end, because the result has to say whether the
    // file was written. On failure the store in memory already holds the imported slot.
    if (!store->flush()) {
        result.message =
            "slot " + std::to_string(slot) + ": the settings file could not be written (see the log)";
        return result;
    }
    result.ok = true;
    result.message = "slot " + std::to_string(slot) + " replaced by slot " + std::to_string(from) + " of " +
                     source + ": " + std::to_string(result.keys) + " keys";
    ke::Log::info("slot import: %s", result.message.c_str());
    return result;
}
