// Checks generated level content as the game will meet it (see ContentChecker.h).
#include "tools/levelcheck/ContentChecker.h"

#include "tools/levelkit/ContentLayout.h"
#include "tools/levelkit/DifferenceRecord.h"
#include "tools/levelkit/FileBytes.h"
#include "tools/levelkit/LevelFacts.h"
#include "tools/levelkit/PackArchive.h"
#include "tools/levelkit/PictureCodec.h"

#include <pugixml.hpp>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

using levelkit::Bytes;
using levelkit::ContentLayout;
using levelkit::FileBytes;
using levelkit::DifferenceRecord;
using levelkit::Image;
using levelkit::LevelFacts;
using levelkit::PackArchive;
using levelkit::PictureCodec;
using levelkit::Rect;

namespace {

/** A record list: key to record text; false when the file is missing or not a property list. */
bool loadRecords(const std::string& path, std::map<std::string, std::string>& out, std::string& error) {
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_file(path.c_str());
    // A file that can't be opened and one that isn't well-formed XML both end here, before `out`
    // is touched.
    if (!parsed) {
        error = path + ": " + parsed.description();
        return false;
    }
    const pugi::xml_node dict = doc.child("plist").child("dict");
    if (!dict) {
        error = path + ": no dictionary at the root";
        return false;
    }
    // A property list puts each key before its value as a sibling, so the key has to be carried
    // over to the next element. A value with no key before it is passed over.
    std::string key;
    for (pugi::xml_node n : dict.children()) {
        const std::string tag = n.name();
        if (tag == "key") {
            key = n.text().get();
        } else if (!key.empty()) {
            // A value of another type doesn't end the load: its text is still stored and the
            // function still returns true. Callers therefore look at `error` as well as the
            // result. When several values are wrong, `error` names the last one.
            if (tag != "string")
                error = path + ": " + key + " is a <" + tag + ">, records are strings";
            // A repeated key replaces the earlier text, so the map's size counts distinct keys.
            // The record counts compared in `run()` rest on that.
            out[key] = n.text().get();
            key.clear();
        }
    }
    return true;
}

/** One picture set to check: four encoded pictures and the three records. */
struct PairTask {
    std::string place;             // where the pictures are, for the messages
    std::string name;              // "level 12", "qq picture 3"
    int mode = -1;
    // 0-based for normal levels, the picture number for race packs; the name made for messages is
    // what people see.
    int level = 0;
    std::string names[4];          // picture names
    // Not owned: these point into the files and archives that `run()` keeps alive until the
    // workers are done.
    const Bytes* data[4] = {};     // encoded pictures (nullptr: missing)
    bool masked = false;           // kpz pictures
    // Index v belongs to the altered picture `names[v + 1]`, because picture 0 is the base.
    std::vector<Rect> records[3];
    std::string recordKeys[3];
    // Stays false for a record that is missing or can't be parsed; the pair is then not compared,
    // as its problem is already reported.
    bool recordOk[3] = {};
    const std::vector<levelkit::DifferenceFacts>* facts[3] = {};
    int expected = 5;
};

} // namespace

ContentChecker::ContentChecker(CheckOptions options) : m_options(std::move(options)) {}

// Works in three stages: load everything on the calling thread, check the picture sets on workers,
// then compare the levels with each other. Only the middle stage needs locking. The count and the
// audit are reset first, so a second run doesn't add to the figures of the one before.
std::vector<std::string> ContentChecker::run() {
    std::vector<std::string> problems;
    m_pairs = 0;
    m_audit = FairnessAudit();
    const bool server = !m_options.serverDir.empty();
    // The generator's facts: without them the visibility of the changes cannot be proven.
    LevelFacts facts;
    {
        const std::string path =
            m_options.factsPath.empty() ? LevelFacts::besidePackage(m_options.packageDir) : m_options.factsPath;
        std::string error;
        // A failed load is reported but doesn't stop the run; the other checks still have
        // something to say.
        if (!facts.load(path, &error))
            problems.push_back("level facts: " + error);
    }
    const std::string resource = m_options.serverDir + "/" + ContentLayout::kResourceFolder + "/";

    // Everything the pair checks read, loaded first: record lists, packaged files, archives.
    std::map<std::string, std::string> normalRecords;
    {
        std::string error;
        const std::string path = m_options.packageDir + "/" + ContentLayout::kRecordPlist;
        if (!loadRecords(path, normalRecords, error))
            problems.push_back(error);
        else if (!error.empty())
            problems.push_back(error);
    }
    // Each file sits behind its own pointer, so its address holds while the vector grows. Tasks
    // keep raw pointers to these bytes.
    std::vector<std::unique_ptr<Bytes>> packaged;
    // One entry per zip, shared by all the levels in it, so a pack is loaded and its structure
    // checked once, however many tasks read from it.
    std::map<std::string, std::unique_ptr<PackArchive>> archives;
    auto archive = [&](const std::string& zipName, const std::string& folder, int needed) -> PackArchive* {
        auto it = archives.find(zipName);
        if (it != archives.end())
            return it->second.get();
        auto a = std::make_unique<PackArchive>();
        std::string error;
        if (!a->load(resource + zipName, &error)) {
            problems.push_back(error);
            a.reset();
        } else {
            for (const auto& p : a->checkStructure(folder, needed))
                problems.push_back(zipName + ": " + p);
        }
        // A failed load is stored as null. The next level of the same pack then finds the entry
        // and gets null back, without a second load or a repeated message.
        return (archives[zipName] = std::move(a)).get();
    };

    std::vector<PairTask> tasks;
    // Looks up the three variants of one picture. The facts are searched under the list's name as
    // well as the key, and they are looked up even if the record itself turns out to be missing.
    auto fillRecords = [&](PairTask& t, const std::map<std::string, std::string>& records, int picture,
                           const std::string& listName) {
        for (int v = 0; v < 3; ++v) {
            t.recordKeys[v] = ContentLayout::recordKey(picture, v);
            t.facts[v] = facts.find(listName, t.recordKeys[v]);
            auto it = records.find(t.recordKeys[v]);
            std::string error;
            if (it == records.end())
                problems.push_back(listName + ": no record " + t.recordKeys[v]);
            else if (!DifferenceRecord::parse(it->second, t.records[v], &error))
                problems.push_back(listName + ": " + t.recordKeys[v] + ": " + error);
            else
                t.recordOk[v] = true;
        }
    };

    // Limits the requested range to levels that exist. If the start lies after the end, the loop
    // below runs zero times.
    const int first = std::max(0, m_options.firstLevel);
    const int last = std::min(ContentLayout::kNormalLevels - 1, m_options.lastLevel);
    for (int l = first; l <= last; ++l) {
        // Null means the level ships in the package; otherwise it lives in a server pack and can
        // be checked only when a server tree was given.
        const levelkit::LevelPack* pack = ContentLayout::packForLevel(l);
        if (pack && !server)
            continue;
        PairTask t;
        t.place = pack ? pack->zipName : std::string("package");
        // Messages count from 1: l = 11 is reported as "level 12".
        t.name = "level " + std::to_string(l + 1);
        t.level = l;
        t.masked = pack != nullptr;
        t.expected = ContentLayout::differencesFor(-1);
        PackArchive* a = pack ? archive(pack->zipName, pack->folder, pack->entriesNeeded) : nullptr;
        for (int s = 0; s < 4; ++s) {
            t.names[s] = ContentLayout::normalPicture(l, s);
            if (pack) {
                // If the archive couldn't be loaded, all four pictures stay null and the worker
                // reports each as missing, next to the archive's own error.
                t.data[s] = a ? a->file(t.names[s]) : nullptr;
            } else {
                auto bytes = std::make_unique<Bytes>();
                // On a failed read the pointer stays null and the bytes are dropped; the worker
                // turns that into the "is missing" message.
                if (FileBytes::read(m_options.packageDir + "/" + t.names[s], *bytes))
                    t.data[s] = packaged.emplace_back(std::move(bytes)).get();
            }
        }
        fillRecords(t, normalRecords, l, ContentLayout::kRecordPlist);
        tasks.push_back(std::move(t));
    }
    // Every key of the full list belongs to a level and variant that exists.
    if (first == 0 && last == ContentLayout::kNormalLevels - 1 &&
        normalRecords.size() != static_cast<std::size_t>(ContentLayout::kNormalLevels * ContentLayout::kVariants))
        problems.push_back(std::string(ContentLayout::kRecordPlist) + " holds " + std::to_string(normalRecords.size()) +
                           " records, " + std::to_string(ContentLayout::kNormalLevels * ContentLayout::kVariants) +
                           " expected");

    if (server) {
        // A copy, because checking all races replaces the list and the options must stay as given.
        std::vector<std::pair<int, int>> races = m_options.races;
        if (m_options.checkAllRaces) {
            races.clear();
            for (const auto& p : ContentLayout::racePacks())
                races.push_back({p.mode, p.package});
        }
        std::map<int, std::map<std::string, std::string>> modeRecords;
        for (auto [mode, package] : races) {
            // Each mode's list is read once, at its first race. The entry is created by the load
            // call even if that fails, so a broken list is reported once and not for every pack of
            // the mode.
            if (!modeRecords.count(mode)) {
                std::string error;
                const std::string name = ContentLayout::racePlistName(mode);
                if (!loadRecords(resource + name, modeRecords[mode], error) || !error.empty())
                    problems.push_back(error);
                else if (m_options.checkAllRaces &&
                         modeRecords[mode].size() != static_cast<std::size_t>(ContentLayout::kRacePackages *
                                                                               ContentLayout::kLevelsPerRacePack *
                                                                               ContentLayout::kVariants))
                    problems.push_back(name + " holds " + std::to_string(modeRecords[mode].size()) + " records");
            }
            const levelkit::RacePack pack = ContentLayout::racePack(mode, package);
            PackArchive* a = archive(pack.zipName, pack.folder, pack.entriesNeeded);
            for (int k = 0; k < ContentLayout::kLevelsPerRacePack; ++k) {
                // Picture numbers run on from the pack's first one: with a first picture of 20, k
                // = 2 would be picture 22.
                const int n = pack.firstPicture + k;
                PairTask t;
                t.place = pack.zipName;
                t.name = std::string(ContentLayout::modeCode(mode)) + " picture " + std::to_string(n);
                t.mode = mode;
                t.level = n;
                t.masked = true;
                t.expected = ContentLayout::differencesFor(mode);
                for (int s = 0; s < 4; ++s) {
                    t.names[s] = ContentLayout::racePicture(pack, n, s);
                    t.data[s] = a ? a->file(t.names[s]) : nullptr;
                }
                fillRecords(t, modeRecords[mode], n, ContentLayout::racePlistName(mode));
                tasks.push_back(std::move(t));
            }
        }
        // The version file the downloader fetches before every download.
        Bytes version;
        // Tests only that the file can be read and holds something; its content isn't judged.
        if (!FileBytes::read(m_options.serverDir + "/" + ContentLayout::kVersionFile, version) || version.empty())
            problems.push_back(std::string(ContentLayout::kVersionFile) + " is missing or empty");
    }

    // The pair checks, on worker threads.
    std::mutex mutex;
    // Hands out task indexes, each to one worker. With 3 tasks and 2 workers, 0, 1 and 2 are given
    // out, then 3 and 4 end the two loops.
    std::atomic<std::size_t> next{0};
    std::atomic<int> pairs{0};
    // Tasks are only read here, and each worker collects into its own `found` and `sample`, so
    // decoding and checking run without a lock.
    auto work = [&] {
        for (std::size_t i = next++; i < tasks.size(); i = next++) {
            const PairTask& t = tasks[i];
            std::vector<std::string> found;
            LevelSample sample;
            sample.name = t.name;
            sample.place = t.place;
            sample.mode = t.mode;
            sample.level = t.level;
            sample.jpeg = !t.masked;
            sample.expected = t.expected;
            for (int s = 0; s < 4; ++s) {
                const std::string where = t.place + ": " + t.names[s];
                if (!t.data[s]) {
                    found.push_back(where + " is missing");
                    // The picture's ok flag stays false, which keeps the audit from comparing it;
                    // the other pictures of the set are still tried.
                    continue;
                }
                Bytes png;
                std::string error;
                // Points at the stored bytes, or after unmasking at `png`, which lives until the
                // end of this round and so outlasts the decoding.
                const Bytes* data = t.data[s];
                if (t.masked) {
                    if (!PictureCodec::unmaskKpz(*t.data[s], png, &error)) {
                        found.push_back(where + ": " + error);
                        continue;
                    }
                    data = &png;
                }
                // Picture 0 is the base; pictures 1 to 3 go to altered slots 0 to 2.
                Image& picture = s == 0 ? sample.base : sample.altered[static_cast<std::size_t>(s - 1)];
                if (!PictureCodec::decode(*data, picture, &error))
                    found.push_back(where + ": " + error);
                else if (s == 0)
                    sample.baseOk = true;
                else
                    sample.alteredOk[static_cast<std::size_t>(s - 1)] = true;
            }
            for (int v = 0; v < 3; ++v) {
                const auto sv = static_cast<std::size_t>(v);
                sample.pictureNames[sv] = t.names[v + 1];
                sample.recordOk[sv] = t.recordOk[v];
                sample.records[sv] = t.records[v];
                sample.recordKeys[sv] = t.recordKeys[v];
                sample.facts[sv] = t.facts[v];
            }
            LevelResult result = FairnessAudit::check(sample);
            found.insert(found.end(), result.problems.begin(), result.problems.end());
            pairs += result.pairs;
            // These texts are already copied into `found`. Clearing them spares the audit a second
            // copy, which it never reads.
            result.problems.clear();
            // Guards both the shared problem list and the audit, whose `add()` does no locking. It
            // is taken after the slow work, so workers seldom wait for each other.
            std::lock_guard<std::mutex> lock(mutex);
            problems.insert(problems.end(), found.begin(), found.end());
            m_audit.add(std::move(result));
        }
    };
    std::vector<std::thread> workers;
    // Counts from 1 because the calling thread works too: 4 jobs start 3 threads. With 0 or a
    // negative number, everything runs on the calling thread.
    for (int j = 1; j < std::max(1, m_options.jobs); ++j)
        workers.emplace_back(work);
    work();
    // Nothing may read the problems or the audit before all workers have ended; from here on no
    // lock is needed.
    for (auto& w : workers)
        w.join();
    m_pairs = pairs;
    // Must come after the last `add()`, since it compares the base pictures of all levels.
    const auto alike = m_audit.finish();
    problems.insert(problems.end(), alike.begin(), alike.end());
    // Workers finish in varying order; sorting gives the same report for the same content. The
    // order is by text, so "level 10" comes before "level 2".
    std::sort(problems.begin(), problems.end());
    return problems;
}
