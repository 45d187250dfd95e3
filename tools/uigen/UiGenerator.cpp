// Runs every step of the UI resource generation into the application package folder.
#include "UiGenerator.h"

#include "ArtCatalog.h"
#include "AudioEncoder.h"
#include "ButterflyFigure.h"
#include "BitmapFontWriter.h"
#include "FontCatalog.h"
#include "MissionTable.h"
#include "OutputDir.h"
#include "PlistText.h"
#include "ResPackWriter.h"
#include "ResourceManifest.h"
#include "SheetWriter.h"
#include "SoundSynth.h"
#include "TextPainter.h"
#include "TextTables.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace {
namespace fs = std::filesystem;

// Checks the manifest and texts, turns the manifest entries into tasks for worker threads, then
// packs, cleans up and verifies what they made. A task's result goes to the package folder through
// OutputDir or into a map of packed files, which becomes RES_DATA and RES_INFO once the threads
// have joined. Cleaning up compares this run's file names with the list left by the previous run,
// so it has to follow the last write. Task failures come back as false and the others are counted;
// either makes the exit code 1.
std::string replaceExtension(const std::string& name, const std::string& ext) {
    const auto dot = name.rfind('.');
    return (dot == std::string::npos ? name : name.substr(0, dot)) + ext;
}

// "fonts/a.fnt" gives "a.fnt"; a name without a slash comes back unchanged.
std::string baseName(const std::string& name) {
    const auto slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// Compares each field of TextStyle. A field added there must be added here too, or fonts that
// differ in it alone would share one rendering.
bool sameLook(const TextStyle& a, const TextStyle& b) {
    auto same = [](const Rgba& x, const Rgba& y) { return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a; };
    return a.size == b.size && a.kind == b.kind && a.outlineWidth == b.outlineWidth && a.shadowDy == b.shadowDy &&
           same(a.fillTop, b.fillTop) && same(a.fillBottom, b.fillBottom) && same(a.outline, b.outline) &&
           same(a.shadow, b.shadow);
}

std::vector<std::uint8_t> bytesOf(const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// An empty file counts as read: the result is true and out is empty.
bool readFile(const std::string& path, std::vector<std::uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// The name serves the timing output. The run functions hold references to locals of
// UiGenerator::run, so they must finish before it returns.
struct Task {
    std::string name;
    std::function<bool()> run;
};

/** Runs the tasks on `jobs` threads; each task reports its own errors and returns false on failure. */
bool runAll(const std::vector<Task>& tasks, int jobs, bool verbose) {
    // Shared by the threads as the index of the next task to hand out.
    std::atomic<std::size_t> next{0};
    std::atomic<bool> ok{true};
    std::vector<std::thread> threads;
    for (int i = 0; i < jobs; ++i)
        threads.emplace_back([&] {
            // Fetching and incrementing is one atomic step, so no task runs twice. With three
            // tasks on two threads, they take 0 and 1, whoever finishes first takes 2, and indexes
            // 3 and 4 end the loops.
            for (std::size_t k; (k = next++) < tasks.size();) {
                const auto start = std::chrono::steady_clock::now();
                // A failure is remembered but does not stop the remaining tasks, so one run
                // reports as many errors as it can.
                if (!tasks[k].run()) ok = false;
                if (verbose)
                    std::printf("uigen: %-32s %6.0f ms\n", tasks[k].name.c_str(),
                                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            }
        });
    // After the joins the caller can read what the tasks stored without locking.
    for (auto& t : threads) t.join();
    return ok;
}

} // namespace

UiGenerator::UiGenerator(Options options)
    : m_options(std::move(options)) {}

// Returns 0 on success and 1 on failure. Bad inputs end the run before the output folder is set
// up; later failures still let the pack and the file list be written.
int UiGenerator::run() {
    const auto started = std::chrono::steady_clock::now();
    ResourceManifest manifest;
    std::string error;
    if (!manifest.load(m_options.source + "/manifest.txt", error)) {
        std::fprintf(stderr, "uigen: %s\n", error.c_str());
        return 1;
    }
    TextTables texts;
    if (!texts.load(m_options.source + "/texts.tsv", error)) {
        std::fprintf(stderr, "uigen: %s\n", error.c_str());
        return 1;
    }
    // Problems are counted instead of ending the run at the first, so they are reported together.
    int failures = 0;
    for (const auto& bad : texts.conversionMismatches()) {
        std::fprintf(stderr, "uigen: texts.tsv: %s takes other conversions than its English text\n", bad.c_str());
        ++failures;
    }
    // Checking the English text is enough here, since the loop above has compared the other
    // languages with it.
    for (const auto& e : manifest.ofKind("text")) {
        if (texts.text("en", e.name).empty()) {
            std::fprintf(stderr, "uigen: manifest.txt:%d: text key %s has no text\n", e.line, e.name.c_str());
            ++failures;
        } else if (TextTables::conversions(texts.text("en", e.name)) != e.conversions) {
            std::fprintf(stderr, "uigen: manifest.txt:%d: %s must take the conversions of the manifest\n", e.line,
                         e.name.c_str());
            ++failures;
        }
    }
    if (failures) return 1;

    // Has to precede the worker threads, whose painters open these files on first use.
    TextPainter::setFontFiles(m_options.fontLatin, m_options.fontLatinRegular, m_options.fontCjk);
    const ArtCatalog& art = ArtCatalog::instance();
    OutputDir out(m_options.package);
    // Guards packed while tasks run on several threads; the loops after runAll read it without the
    // lock.
    std::mutex packMutex;
    std::map<std::string, std::vector<std::uint8_t>> packed; // name -> bytes, served from RES_DATA
    auto pack = [&](const std::string& name, std::vector<std::uint8_t> bytes) {
        std::lock_guard<std::mutex> lock(packMutex);
        packed[name] = std::move(bytes);
    };
    // Returns false so that a task can report and fail in one statement.
    auto report = [](const std::string& what) {
        std::fprintf(stderr, "uigen: %s\n", what.c_str());
        return false;
    };
    // The caller chooses the last recipe argument, which lets a sheet frame differ from the loose
    // picture of the same entry. An empty image counts as a failure.
    auto draw = [&](const ResourceManifest::Entry& e, const std::string& lang, Image& img) {
        const Recipe* recipe = art.find(e.pattern);
        if (!recipe) return report("no picture recipe for " + e.pattern + " (manifest line " + std::to_string(e.line) + ")");
        img = (*recipe)(ArtArgs{e.name, e.arg, lang});
        if (img.empty()) return report("the recipe of " + e.name + " drew nothing");
        return true;
    };

    std::vector<Task> tasks;
    // Sound files take longest (the musics): queue them first.
    for (const auto& e : manifest.ofKind("sound")) {
        // The entry is copied because the loop variable is gone when the task runs; what is
        // captured by reference outlives runAll.
        tasks.push_back({e.name, [&, e] {
            SoundSynth::Sound sound;
            if (!SoundSynth::make(e.name, sound)) return report("no sound recipe for " + e.name);
            std::string err;
            // The suffix picks the encoder: a name ending in ".ogg" is encoded as Ogg, any other
            // as MP3. Either encoder signals failure by returning no bytes.
            const bool isOgg = e.name.size() > 4 && e.name.compare(e.name.size() - 4, 4, ".ogg") == 0;
            auto bytes = isOgg ? AudioEncoder::ogg(sound.pcm, sound.channels, sound.rate, err)
                               : AudioEncoder::mp3(sound.pcm, sound.channels, sound.rate, err);
            if (bytes.empty()) return report(e.name + ": " + err);
            return out.write(e.name, bytes);
        }});
    }
    // Bitmap fonts. Fonts of the same look (the Japanese variants share the looks of the others)
    // are rendered once and written under each name.
    const std::set<char32_t> charset = texts.charset();
    // Each look with the fonts that use it, in manifest order; the first name stands for the group
    // in messages.
    std::vector<std::pair<TextStyle, std::vector<std::string>>> looks;
    for (const auto& e : manifest.ofKind("font")) {
        TextStyle style;
        if (!FontCatalog::style(e.name, style)) {
            report("no font style for " + e.name);
            // Outside a task nothing collects the false from report, so the failure is counted by
            // hand.
            ++failures;
            continue;
        }
        auto same = std::find_if(looks.begin(), looks.end(), [&](const auto& l) { return sameLook(l.first, style); });
        if (same == looks.end()) looks.push_back({style, {e.name}});
        else same->second.push_back(e.name);
    }
    for (const auto& [style, names] : looks) {
        // The copies are spelled out because a C++17 lambda cannot capture structured bindings by
        // name. They also outlive the loop.
        tasks.push_back({names.front(), [&, style = style, names = names] {
                             // Fonts of one look differ only in the face name and the names of the pages.
                             BitmapFontWriter::Result font;
                             std::string err;
                             if (!BitmapFontWriter::write(style, charset, font, err))
                                 return report(names.front() + ": " + err);
                             // One missing glyph fails the font: with 2000 characters and 1998
                             // glyphs the message speaks of 2.
                             if (font.glyphs != static_cast<int>(charset.size()))
                                 return report(
                                     names.front() + ": " +
                                     std::to_string(charset.size() - static_cast<std::size_t>(font.glyphs)) +
                                     " characters have no glyph in the bundled fonts");
                             for (const auto& name : names) {
                                 // For "fonts/a.fnt" the stem is "fonts/a": the page pictures are
                                 // written loose under that path, while the packed description
                                 // receives the bare "a".
                                 const std::string stem = replaceExtension(name, "");
                                 pack(name, bytesOf(font.fnt(baseName(stem), baseName(stem))));
                                 for (std::size_t id = 0; id < font.pages.size(); ++id)
                                     if (!out.write(BitmapFontWriter::pageFile(stem, id), font.pages[id].png))
                                         return false;
                             }
                             return true;
                         }});
    }
    // Sprite sheets: every frame of a sheet is drawn, packed on one page, the property list packed.
    for (const auto& sheet : manifest.ofKind("sheet")) {
        // Goes through the frames of the whole manifest and keeps those naming this sheet, so
        // frames need not stand next to their sheet.
        tasks.push_back({sheet.name, [&, sheet] {
            std::vector<SheetWriter::Frame> frames;
            std::set<std::string> seen;
            for (const auto& e : manifest.ofKind("frame")) {
                if (e.sheet != sheet.name) continue;
                // insert reports false in second when the name is already in the set.
                if (!seen.insert(e.name).second) return report(sheet.name + ": frame " + e.name + " listed twice");
                SheetWriter::Frame f;
                f.name = e.name;
                // A frame's sheetArg, when given, takes the place of its ordinary argument.
                if (!draw(e, e.sheetArg.empty() ? e.arg : e.sheetArg, f.image)) return false;
                frames.push_back(std::move(f));
            }
            // "a/b.plist" gets the texture "a/b.png", written loose beside the name of the packed
            // property list, which is handed just "b.png".
            const std::string texture = replaceExtension(sheet.name, ".png");
            SheetWriter::Result result;
            std::string err;
            if (!SheetWriter::write(frames, baseName(texture), result, err)) return report(sheet.name + ": " + err);
            pack(sheet.name, bytesOf(result.plist));
            return out.write(texture, result.png);
        }});
    }
    // Loose pictures.
    for (const auto& e : manifest.ofKind("file")) {
        tasks.push_back({e.name, [&, e] {
            Image img;
            if (!draw(e, e.arg, img)) return false;
            return out.write(e.name, img.png());
        }});
    }
    // Tables, the butterfly figure, and the TrueType files behind the system-font names: the
    // engine opens the package file of a label's font name plus ".ttf" (DejaVu Sans Bold stands in
    // for the display face, DejaVu Sans for the plain one).
    tasks.push_back({"tables, figure, TrueType files", [&] {
        for (const auto& lang : TextTables::languages()) pack("data/Localizable_" + lang + ".plist", bytesOf(texts.plist(lang)));
        pack("data/mission.plist", bytesOf(MissionTable::plist()));
        pack("zsgame/hudie.ExportJson", bytesOf(ButterflyFigure::json()));
        // The display face of the titles gets the bold font, every other name the regular one.
        const std::map<std::string, std::string> faces = {{"fonts/Impact", m_options.fontLatin},
                                                          {"Arial", m_options.fontLatinRegular}};
        for (const auto& e : manifest.ofKind("sysfont")) {
            const auto face = faces.find(e.name);
            // A name missing from the map falls back to the regular font, so a new sysfont entry
            // works without a change here.
            const std::string& from = face != faces.end() ? face->second : m_options.fontLatinRegular;
            std::vector<std::uint8_t> bytes;
            if (!readFile(from, bytes)) return report("cannot read " + from);
            if (!out.write(e.name + ".ttf", bytes)) return false;
        }
        return true;
    }});

    // Zero or negative jobs would start no thread, and runAll would then report success with
    // nothing done.
    const int jobs = std::max(1, m_options.jobs);
    // The result is kept for the exit code instead of returning here, so the steps below run even
    // after a failed task.
    const bool ok = runAll(tasks, jobs, m_options.verbose);

    // The resource pack, in name order so that identical inputs give identical files.
    ResPackWriter writer;
    // The map is sorted by name, so the order in which threads finished leaves no trace in the
    // pack.
    for (const auto& [name, bytes] : packed) writer.add(name, bytes);
    out.write("RES_DATA", writer.data());
    out.write("RES_INFO", writer.info());

    // Files of earlier runs that are no longer made (or now live in the pack) are removed; files of
    // other tools in the package are never touched.
    const fs::path listPath = fs::path(m_options.work) / "uigen-files.txt";
    // A missing list reads as empty, so a first run finds nothing stale here.
    std::set<std::string> previous;
    {
        std::ifstream in(listPath);
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) previous.insert(line);
    }
    // Taken after the two pack files are written, so that they count as current.
    const auto current = out.names();
    const std::set<std::string> now(current.begin(), current.end());
    int removed = 0;
    // With a.png and b.png in the old list and just a.png made now, b.png is removed.
    for (const auto& name : previous)
        if (!now.count(name)) {
            out.removeStale(name);
            ++removed;
        }
    // A loose file under a packed name is removed even when the old list does not mention it.
    for (const auto& [name, bytes] : packed)
        if (fs::exists(fs::path(m_options.package) / name)) {
            out.removeStale(name);
            ++removed;
        }
    // The overload with an error code does not throw when the folder cannot be made.
    std::error_code ec;
    fs::create_directories(m_options.work, ec);
    {
        // Replaces the old list, so the next run compares against this one alone.
        std::ofstream list(listPath, std::ios::trunc);
        for (const auto& name : current) list << name << "\n";
    }

    // Every data entry of the manifest must now exist, loose or packed.
    for (const auto& e : manifest.ofKind("data"))
        if (!packed.count(e.name) && !now.count(e.name)) {
            std::fprintf(stderr, "uigen: %s was not produced\n", e.name.c_str());
            ++failures;
        }

    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("uigen: %d files written, %d unchanged, %zu packed in RES_DATA (%zu bytes), %d stale removed, "
                "%zu glyphs per font, %zu recipes, %.2f s on %d threads\n",
                out.writtenCount(), out.unchangedCount(), writer.fileCount(), writer.data().size(), removed,
                charset.size(), art.size(), seconds, jobs);
    // By now failures holds missing font styles and data entries that were not produced; ok covers
    // the tasks.
    return ok && failures == 0 ? 0 : 1;
}
