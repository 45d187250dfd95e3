// Builds the whole level content set (see ContentBuilder.h).
#include "tools/levelgen/ContentBuilder.h"

#include "tools/levelgen/ContentPlan.h"
#include "tools/levelgen/RecordPlist.h"
#include "tools/levelgen/ZipArchiveWriter.h"
#include "tools/levelkit/ContentLayout.h"
#include "tools/levelkit/FairnessRules.h"
#include "tools/levelkit/FileBytes.h"
#include "tools/levelkit/LevelFacts.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>

namespace fs = std::filesystem;
using levelkit::Bytes;
using levelkit::ContentLayout;
using levelkit::FairnessRules;
using levelkit::FileBytes;
using levelkit::LevelFacts;
using levelkit::PictureCodec;

namespace {

// Draws the content set and writes it out in one fixed order. run() lists a job for each level,
// lets worker threads fill one result slot per job, and takes the slots back in list order on the
// calling thread, which alone compares pictures, gathers records and facts, and writes files.
// Archives pass through writeZip(), which feeds the digest, then write(), which keeps the totals,
// then writeIfChanged(), which touches the disk. The version file is made from the digest, so it
// has to come after the last archive.
struct Job {
    LevelRecipe recipe;
    int mode;     // -1 for normal levels
    int picture;  // level number or race picture number
};

Bytes toBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

/** Times a level is drawn again from a new stream before its likeness to another is an error. */
constexpr int kRedraws = 12;

} // namespace

ContentBuilder::ContentBuilder(BuildOptions options) : m_options(std::move(options)) {}

// Compares with the whole old file first, so an equal file is not touched. A file that cannot be
// read counts as different and is written.
bool ContentBuilder::writeIfChanged(const std::string& path, const Bytes& data, bool* written) {
    if (written)
        *written = false;
    Bytes old;
    if (FileBytes::read(path, old) && old == data)
        return true;
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    // The bytes go to a neighbour file that is then renamed over the target, so a write that
    // breaks off leaves the old file whole. The inner block closes the stream before the rename.
    const std::string tmp = path + ".part";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        if (!out.flush()) {
            std::fprintf(stderr, "levelgen: cannot write %s\n", tmp.c_str());
            return false;
        }
    }
    fs::rename(tmp, path, ec);
    if (ec) {
        std::fprintf(stderr, "levelgen: cannot replace %s: %s\n", path.c_str(), ec.message().c_str());
        return false;
    }
    if (written)
        *written = true;
    return true;
}

bool ContentBuilder::write(const std::string& path, const Bytes& data, bool server) {
    bool written = false;
    if (!writeIfChanged(path, data, &written))
        return false;
    // The byte totals grow for unchanged files too, so they give the size of the set and not the
    // amount written.
    ++(written ? m_stats.filesWritten : m_stats.filesUnchanged);
    (server ? m_stats.serverBytes : m_stats.packageBytes) += data.size();
    return true;
}

// Builds the archive in a temporary file, reads it back and hands the bytes to write(), so an
// archive gets the same unchanged test as a plain file.
bool ContentBuilder::writeZip(const std::string& path, const std::string& folder,
                              const std::vector<std::pair<std::string, Bytes>>& files) {
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    const std::string tmp = path + ".zip-part";
    {
        ZipArchiveWriter zip(tmp);
        bool ok = zip.ok() && zip.addFolder(folder);
        for (const auto& [name, data] : files)
            ok = ok && zip.addFile(name, data);
        // close() stands first so that the archive is closed even when adding a file failed; with
        // the operands swapped, a false ok would skip it.
        if (!zip.close() || !ok) {
            std::fprintf(stderr, "levelgen: cannot write the archive %s\n", tmp.c_str());
            return false;
        }
    }
    Bytes bytes;
    const bool read = FileBytes::read(tmp, bytes);
    fs::remove(tmp, ec);
    if (!read) {
        std::fprintf(stderr, "levelgen: cannot read back %s\n", tmp.c_str());
        return false;
    }
    // Runs over unchanged archives as well, so the version does not depend on which files a
    // rebuild had to replace. Each step builds on the value before it, so the order of the
    // archives counts.
    for (std::uint8_t b : bytes)
        m_digest = (m_digest ^ b) * 0x100000001B3ull;
    return write(path, bytes, true);
}

bool ContentBuilder::run() {
    const std::uint64_t seed = m_options.seed;
    // The order of this list is a contract with the writing code below, which walks packaged
    // levels, level packs and race packs with one running index and expects jobs[i] to be the
    // level it is about to write.
    std::vector<Job> jobs;
    for (int l = 0; l < ContentLayout::kNormalLevels; ++l)
        jobs.push_back({ContentPlan::normalLevel(seed, l), -1, l});
    for (const auto& pack : ContentLayout::racePacks())
        for (int i = 0; i < ContentLayout::kLevelsPerRacePack; ++i)
            jobs.push_back({ContentPlan::racePicture(seed, pack.mode, pack.firstPicture + i), pack.mode,
                            pack.firstPicture + i});

    // Workers draw levels in job order; this thread writes each group as soon as it is complete.
    std::vector<std::optional<GeneratedLevel>> results(jobs.size());
    // Guards the slots while workers fill them. The vector has its full size from the start, so
    // pointers into it stay valid.
    std::mutex mutex;
    std::condition_variable ready;
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> workers;
    // A job count of zero or less still gives one worker; with none, take() would wait forever.
    for (int t = 0; t < std::max(1, m_options.jobs); ++t)
        workers.emplace_back([&] {
            // next++ hands each index to one worker. stop is looked at between levels, so after a
            // failure a worker still finishes the level it is drawing.
            for (std::size_t i = next++; i < jobs.size() && !stop; i = next++) {
                GeneratedLevel level = LevelGenerator::generate(jobs[i].recipe);
                std::lock_guard<std::mutex> lock(mutex);
                results[i] = std::move(level);
                ready.notify_all();
            }
        });
    // Levels are taken in job order, so which of two alike levels is drawn again does not depend
    // on the threads.
    std::vector<std::pair<std::size_t, levelkit::Thumbnail>> thumbnails;
    // Returns the first accepted level that is too alike, or null. The pointer leads into
    // thumbnails and holds until the next one is added. A likeness of exactly the limit passes.
    auto likeness = [&](const GeneratedLevel& level) -> const std::pair<std::size_t, levelkit::Thumbnail>* {
        for (const auto& t : thumbnails)
            if (level.thumbnail.similarity(t.second) > FairnessRules::kMaxBaseSimilarity)
                return &t;
        return nullptr;
    };
    // Waits for level i, draws it again on this thread while it resembles an accepted one, and
    // returns its slot. Callers must go through i in rising order and check ok. Normal levels and
    // race pictures share one list of thumbnails, so they are compared with each other too.
    auto take = [&](std::size_t i) -> GeneratedLevel* {
        GeneratedLevel* level = nullptr;
        {
            std::unique_lock<std::mutex> lock(mutex);
            ready.wait(lock, [&] { return results[i].has_value(); });
            // The worker is done with a slot once it holds a value, so the level can be used after
            // the lock is released.
            level = &*results[i];
        }
        if (!level->ok)
            return level;
        for (int redraw = 1; likeness(*level); ++redraw) {
            // Allows the first drawing and twelve more; a level still alike when redraw reaches 13
            // becomes a failure that names the other one.
            if (redraw > kRedraws) {
                const auto* other = likeness(*level);
                level->ok = false;
                level->error = "its base picture stays like that of " +
                               std::string(jobs[other->first].mode < 0 ? "level " : "race picture ") +
                               std::to_string(jobs[other->first].picture);
                return level;
            }
            LevelRecipe recipe = jobs[i].recipe;
            // Mixed from the job's own seed and the attempt number, not from the last attempt, so
            // each attempt has a stream that can be repeated.
            recipe.seed = Rng::mix(recipe.seed, 0xD1FF, static_cast<std::uint64_t>(redraw));
            *level = LevelGenerator::generate(recipe);
            ++m_stats.redrawn;
            if (!level->ok)
                return level;
        }
        thumbnails.emplace_back(i, level->thumbnail);
        return level;
    };
    // Each return after the workers have started has to pass through here: destroying a
    // std::thread that is still joinable ends the program.
    auto finish = [&](bool ok) {
        stop = !ok;
        for (auto& w : workers)
            w.join();
        return ok;
    };
    auto failed = [&](std::size_t i) {
        const Job& j = jobs[i];
        std::fprintf(stderr, "levelgen: %s %d failed: %s\n", j.mode < 0 ? "level" : ContentLayout::modeCode(j.mode),
                     j.picture, results[i]->error.c_str());
        return finish(false);
    };

    const std::string package = m_options.packageDir + "/";
    const std::string server = m_options.serverDir + "/";
    const std::string resource = server + ContentLayout::kResourceFolder + "/";
    RecordPlist records;
    LevelFacts facts;
    auto addFacts = [&facts](const std::string& list, int picture, const GeneratedLevel& level) {
        for (int v = 0; v < 3; ++v)
            facts.add(list, ContentLayout::recordKey(picture, v), level.facts[static_cast<std::size_t>(v)]);
    };
    std::size_t i = 0;

    // Levels that ship with the application.
    for (; i < static_cast<std::size_t>(ContentLayout::kPackagedLevels); ++i) {
        GeneratedLevel* level = take(i);
        if (!level->ok)
            return failed(i);
        for (int s = 0; s < 4; ++s)
            if (!write(package + ContentLayout::normalPicture(jobs[i].picture, s), level->pictures[s], false))
                return finish(false);
        for (int v = 0; v < 3; ++v)
            records.add(jobs[i].picture, v, level->records[v]);
        // Facts are copied out before the slot is emptied. Emptying it drops the pictures, so the
        // whole set is not held until the end.
        addFacts(ContentLayout::kRecordPlist, jobs[i].picture, *level);
        *level = {};
    }
    // The level packs.
    for (const auto& pack : ContentLayout::levelPacks()) {
        std::vector<std::pair<std::string, Bytes>> files;
        for (int l = pack.firstLevel; l < pack.endLevel; ++l, ++i) {
            GeneratedLevel* level = take(i);
            if (!level->ok)
                return failed(i);
            for (int s = 0; s < 4; ++s)
                files.emplace_back(ContentLayout::normalPicture(l, s), PictureCodec::maskKpz(level->pictures[s]));
            for (int v = 0; v < 3; ++v)
                records.add(l, v, level->records[v]);
            addFacts(ContentLayout::kRecordPlist, l, *level);
            *level = {};
        }
        if (!writeZip(resource + pack.zipName, pack.folder, files))
            return finish(false);
        if (!m_options.quiet)
            std::printf("levelgen: %s\n", pack.zipName.c_str());
    }
    // Held back until here because packaged and packed levels share this one list.
    if (!write(package + ContentLayout::kRecordPlist, toBytes(records.text()), false))
        return finish(false);

    // The race packs, one record list per mode.
    for (int m = 0; m < ContentLayout::kModes; ++m) {
        // A fresh list for each mode, as every mode numbers its pictures on its own.
        RecordPlist modeRecords;
        for (int p = 0; p < ContentLayout::kRacePackages; ++p) {
            const auto pack = ContentLayout::racePack(m, p);
            std::vector<std::pair<std::string, Bytes>> files;
            for (int k = 0; k < ContentLayout::kLevelsPerRacePack; ++k, ++i) {
                GeneratedLevel* level = take(i);
                if (!level->ok)
                    return failed(i);
                const int n = pack.firstPicture + k;
                for (int s = 0; s < 4; ++s)
                    files.emplace_back(ContentLayout::racePicture(pack, n, s), PictureCodec::maskKpz(level->pictures[s]));
                for (int v = 0; v < 3; ++v)
                    modeRecords.add(n, v, level->records[v]);
                addFacts(ContentLayout::racePlistName(m), n, *level);
                *level = {};
            }
            if (!writeZip(resource + pack.zipName, pack.folder, files))
                return finish(false);
            // The game's first default address of a race pack points at the help server.
            if (m == 0 && p == 0) {
                // Read back from disk because writeZip() keeps no bytes. Going through write()
                // leaves the digest as it was.
                Bytes copy;
                if (!FileBytes::read(resource + pack.zipName, copy) ||
                    !write(server + ContentLayout::kHelpFolder + "/" + pack.zipName, copy, true))
                    return finish(false);
            }
        }
        if (!write(resource + ContentLayout::racePlistName(m), toBytes(modeRecords.text()), true))
            return finish(false);
        if (!m_options.quiet)
            std::printf("levelgen: race packs of mode %s\n", ContentLayout::modeCode(m));
    }

    // The version file names this content set, so a package fetched from an older set is never
    // taken for one of this set.
    char version[32];
    // Folds 64 bits into 32 by combining both halves with XOR: a digest of 0x1234567800000001
    // gives 1.4.0+12345679.
    std::snprintf(version, sizeof version, "1.4.0+%08x", static_cast<unsigned>(m_digest ^ (m_digest >> 32)));
    if (!write(server + ContentLayout::kVersionFile, toBytes(version), true))
        return finish(false);

    // The facts lie beside the package and the server tree: neither the game nor the servers read them.
    std::string factsPath = m_options.factsPath;
    if (factsPath.empty())
        factsPath = LevelFacts::besidePackage(m_options.packageDir);
    bool written = false;
    // Bypasses write(), so the file is counted but its bytes enter neither total.
    if (!writeIfChanged(factsPath, toBytes(facts.text()), &written))
        return finish(false);
    ++(written ? m_stats.filesWritten : m_stats.filesUnchanged);
    return finish(true);
}
