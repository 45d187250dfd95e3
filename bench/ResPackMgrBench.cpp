// Resource pack timings: init with an index of 5,000 entries, and 10,000 lookups.
#include "platform/PackFileLoader.h"
#include "platform/ResPackMgr.h"

#include "engine/io/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/io/PlistWriter.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

constexpr int kEntries = 5000;
constexpr int kLookups = 10000;
constexpr std::size_t kFileSize = 200;

// Used both to build the index and to look entries up, so the two agree on the keys.
std::string entryName(int i)
{
    return "sheets/part_" + std::to_string(i) + ".plist";
}

// A package with RES_INFO / RES_DATA of kEntries files of kFileSize bytes, and a writable folder.
class PackFolders {
public:
    PackFolders()
    {
        // A writable array rather than a literal, because mkdtemp replaces the X characters in
        // place.
        char tmpl[] = "/tmp/kelvane-bench-XXXXXX";
        m_root = ::mkdtemp(tmpl);
        std::filesystem::create_directories(m_root + "/pkg");
        std::filesystem::create_directories(m_root + "/wr");
        std::map<std::string, std::string> index;
        std::string data;
        for (int i = 0; i < kEntries; ++i) {
            // An index value is offset+size, and the offset is the length of data before this
            // entry is appended. Entry 3 gets "600+200" and is filled with the letter d.
            index[entryName(i)] = std::to_string(data.size()) + "+" + std::to_string(kFileSize);
            data.append(kFileSize, static_cast<char>('a' + i % 26));
        }
        const std::string xml = ke::PlistWriter::toXml(index);
        // Base64 needs 4 characters for every 3 bytes begun, and EVP_EncodeBlock adds a
        // terminating NUL, hence the extra 1. For 10 bytes the buffer is 17 long; the call returns
        // 16, and the resize drops the NUL.
        std::string b64(4 * ((xml.size() + 2) / 3) + 1, '\0');
        b64.resize(static_cast<std::size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(b64.data()),
                                                            reinterpret_cast<const unsigned char*>(xml.data()),
                                                            static_cast<int>(xml.size()))));
        // Each temporary stream closes at the end of its statement, so both files are complete
        // before FileUtils is pointed at the folder.
        std::ofstream(m_root + "/pkg/RES_INFO", std::ios::binary) << b64;
        std::ofstream(m_root + "/pkg/RES_DATA", std::ios::binary) << data;
        ke::Log::setLevel(ke::Log::Level::Warning);
        ke::FileUtils::destroyInstance();
        ke::FileUtils::getInstance()->setPackagePath(m_root + "/pkg");
        ke::FileUtils::getInstance()->setWritablePath(m_root + "/wr");
    }
    ~PackFolders()
    {
        // The instance whose paths lie in this folder goes before the folder does.
        ke::FileUtils::destroyInstance();
        std::filesystem::remove_all(m_root);
    }

private:
    std::string m_root;
};

void BM_ResPackInit5000(benchmark::State& state)
{
    PackFolders folders;
    for (auto _ : state) {
        // A new manager for every pass, so each one builds its index from nothing; its destruction
        // is timed as well.
        ResPackMgr mgr;
        mgr.init();
        benchmark::DoNotOptimize(mgr.indexSize());
    }
}
BENCHMARK(BM_ResPackInit5000)->Unit(benchmark::kMillisecond);

void BM_ResPack10000Lookups(benchmark::State& state)
{
    PackFolders folders;
    ResPackMgr mgr;
    mgr.init();
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (int i = 0; i < kLookups; ++i) {
            // 7919 shares no factor with 5000, so 10,000 steps reach every entry exactly twice, in
            // scattered order: 0, 2919, 838 and so on. The largest product, 79,182,081, fits an
            // int.
            bytes += mgr.getFileDataByFileName(entryName((i * 7919) % kEntries))->size();
        }
    }
    benchmark::DoNotOptimize(bytes);
}
BENCHMARK(BM_ResPack10000Lookups)->Unit(benchmark::kMillisecond);

// The same lookups as the game makes them: through the engine's file loader and its hook.
void BM_ResPack10000LoaderReads(benchmark::State& state)
{
    PackFolders folders;
    ResPackMgr::purge();
    PackFileLoader::install();
    // Fetched after PackFolders has replaced the instance, so the pointer holds for the whole
    // loop.
    ke::FileUtils* files = ke::FileUtils::getInstance();
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (int i = 0; i < kLookups; ++i) {
            bytes += files->readAll(entryName((i * 7919) % kEntries)).size();
        }
    }
    benchmark::DoNotOptimize(bytes);
    // The hook and the shared pack manager are cleared here, before the destructor of folders
    // removes the files beneath them.
    PackFileLoader::uninstall();
    ResPackMgr::purge();
}
BENCHMARK(BM_ResPack10000LoaderReads)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
