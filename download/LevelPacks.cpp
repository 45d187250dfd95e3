// The pack table of the normal game and the completeness rule.
#include "download/LevelPacks.h"

#include "foundation/CommFunc.h"
#include "foundation/ServerAddress.h"
#include "foundation/ServerProtocol.h"

#include "engine/io/FileUtils.h"

#include <dirent.h>

#include <algorithm>

// Turns a chapter into the name of its pack folder and archive, and judges from the folder's
// listing whether the pack is there. Callers get the name from folderForChapter and pass it on
// with the same chapter to isComplete, because the number of entries needed depends on the
// chapter. No state is kept, so each check reads the disk anew.
std::string LevelPacks::folderForChapter(int chapter)
{
    if (chapter <= 10) return "";
    if (chapter <= 12) return "test";
    if (chapter <= 20) {
        // Two chapters of ten levels per pack: 13-14 png_120_140 ... 19-20 png_180_200.
        const int first = 120 + (chapter - 13) / 2 * 20;
        // Chapter 16: (16 - 13) / 2 is 1 in whole numbers, so first is 140 and the name
        // png_140_160.
        return "png_" + std::to_string(first) + "_" + std::to_string(first + 20);
    }
    // Caps the formula below, which would give png_600_640 for chapter 61.
    if (chapter >= 57) return "png_560_600";
    // Four chapters per pack from chapter 21: 21-24 png_200_240 ... 53-56 png_520_560.
    const int first = 200 + (chapter - 21) / 4 * 40;
    return "png_" + std::to_string(first) + "_" + std::to_string(first + 40);
}

// Needs a real folder name: the empty one of the early chapters would yield "/quillbrook/.zip".
std::string LevelPacks::zipPathForFolder(const std::string& folder)
{
    return folder == "test" ? "/quillbrook/text.zip" : "/quillbrook/" + folder + ".zip";
}

int LevelPacks::entriesNeeded(int chapter) { return chapter > 20 ? 160 : 80; }

std::string LevelPacks::downloadDir() { return ke::FileUtils::getInstance()->getWritablePath() + "tmpDir"; }

int LevelPacks::countEntries(const std::string& path)
{
    DIR* dir = ::opendir(path.c_str());
    // Below every needed count, so a missing folder is incomplete without a test of its own.
    if (!dir) return -1;
    int count = 0;
    while (::readdir(dir) != nullptr) ++count;
    ::closedir(dir);
    return count;
}

bool LevelPacks::isComplete(const std::string& folder, int chapter)
{
    if (folder.empty()) return true;
    // A minimum, not an exact match: chapter 25 needs 160, which 158 files plus "." and ".." just
    // reach. Only names are counted; contents are not read.
    return countEntries(downloadDir() + "/" + folder) >= entriesNeeded(chapter);
}

void LevelPacks::addDownloadSearchPath()
{
    ke::FileUtils* files = ke::FileUtils::getInstance();
    const std::string base = files->getWritablePath() + "tmpDir/";
    const auto& paths = files->getSearchPaths();
    // Compares exact text, so the trailing slash in base matters; without this test repeated
    // visits would pile up the same path.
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
