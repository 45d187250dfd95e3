// The pack table of the normal game and the completeness rule.
#include "download/LevelPacks.h"

#include "foundation/CommFunc.h"
#include "foundation/ServerAddress.h"
#include "foundation/ServerProtocol.h"

#include "platform/PackCatalog.h"

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"

#include <algorithm>

std::string LevelPacks::folderForChapter(int chapter)
{
    const PackCatalog::Pack* pack = PackCatalog::forChapter(chapter);
    // An empty name stands for "no pack needed", and isComplete() relies on it to pass such
    // chapters.
    return pack != nullptr ? pack->folder : "";
}

std::string LevelPacks::zipPathForFolder(const std::string& folder)
{
    // The catalogue is asked first because an archive's name need not match its folder's; only a
    // folder it doesn't list gets the derived path, so "abc" gives "/quillbrook/abc.zip".
    if (const PackCatalog::Pack* pack = PackCatalog::byFolder(folder)) return pack->archive;
    return "/quillbrook/" + folder + ".zip";
}

int LevelPacks::entriesNeeded(int chapter) { return PackCatalog::entriesNeeded(chapter); }

std::string LevelPacks::downloadDir() { return ke::FileUtils::getInstance()->getWritablePath() + "tmpDir"; }

bool LevelPacks::ensureDownloadDir()
{
    const std::string dir = downloadDir();
    if (ke::FileUtils::getInstance()->isDirectoryExist(dir)) return true;
    if (ke::FileUtils::createDirectory(dir, 0755)) return true;
    ke::Log::warning("download: cannot create %s", dir.c_str());
    return false;
}

int LevelPacks::countEntries(const std::string& path)
{
    const auto names = ke::FileUtils::listDirectory(path);
    return names ? static_cast<int>(names->size()) : -1;
}

// Only the number of entries is compared, not their names or sizes. A folder that cannot be listed
// counts as -1 and so fails for any `needed` of 0 or more.
bool LevelPacks::hasEntries(const std::string& path, int needed) { return countEntries(path) >= needed; }

bool LevelPacks::isComplete(const std::string& folder, int chapter)
{
    // Without this return the path below would be the download folder itself, and its own entries
    // would be counted.
    if (folder.empty()) return true;
    // For chapter 21, which needs 160, 158 files plus "." and ".." pass, while 157 files do not.
    return hasEntries(downloadDir() + "/" + folder, entriesNeeded(chapter));
}

void LevelPacks::addDownloadSearchPath()
{
    ke::FileUtils* files = ke::FileUtils::getInstance();
    const std::string base = files->getWritablePath() + "tmpDir/";
    const auto& paths = files->getSearchPaths();
    // The comparison is on the exact string, so `base` needs its trailing slash to match an
    // earlier entry. A path already listed keeps its position.
    if (std::find(paths.begin(), paths.end(), base) == paths.end()) files->addSearchPath(base, true);
}

std::string LevelPacks::resourceServer() { return ServerAddress::resourceServer(); }

std::string LevelPacks::helpServer() { return ServerAddress::helpServer(); }

std::string LevelPacks::progressText(int percent)
{
    return CommFunc::getLocalizableFormat("bm_updown", {percent});
}

std::string LevelPacks::rankServer() { return ServerAddress::rankServer(); }

std::string LevelPacks::gameActivityServer()
{
    return ServerProtocol::baseAddress(ServerProtocol::Server::GameActivity);
}
