// The pack-first file hook with the unmasking of "kpz" pictures.
#include "platform/PackFileLoader.h"

#include "platform/MaskedPicture.h"
#include "platform/ResPackMgr.h"

#include "engine/io/FileUtils.h"
#include "engine/base/Log.h"

// Routes the engine's file reads through one static hook: a pack hit returns at once, and other
// names are resolved, read and unmasked.
void PackFileLoader::install()
{
    ke::FileUtils::getInstance()->setFileDataHook(&PackFileLoader::readFileData);
}

void PackFileLoader::uninstall()
{
    ke::FileUtils::getInstance()->setFileDataHook(nullptr);
}

std::optional<std::vector<unsigned char>> PackFileLoader::readFileData(const std::string& name, const char* mode)
{
    if (name.empty() || mode == nullptr) {
        return std::nullopt;
    }
    // The pack manager's first use loads its index through this same hook; that nested read finds
    // no index yet and falls through to the search paths.
    if (std::optional<std::vector<unsigned char>> packed = ResPackMgr::sharedMgr()->getFileDataByFileName(name)) {
        return packed;
    }
    ke::FileUtils* files = ke::FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(name);
    std::optional<std::vector<unsigned char>> bytes = files->readFile(fullPath);
    if (!bytes || bytes->empty()) {
        const std::string text = "2 Get data from file(" + name + ") failed!";
        ke::Log::warning("%s", text.c_str());
        return std::nullopt;
    }
    // The suffix is judged on the requested name, the origin on the resolved path.
    MaskedPicture::unmaskFileBytes(name, !ke::FileUtils::isPackagePath(fullPath), *bytes);
    return bytes;
}
