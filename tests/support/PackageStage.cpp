// The common ground of the package stages (see PackageStage.h).
#include "PackageStage.h"

#include "StageSetup.h"

#include "foundation/SecureUserDefaults.h"

#include "engine/io/FileUtils.h"

#include <filesystem>

namespace kt {

// Ties the drawing harness, a scratch folder and the game's file set-up together for stages that
// run on the generated package. The harness member is built before the scratch folder and so
// outlives it. The setters and the getter are static and go straight to the shared settings store,
// so a stage calls useGeneratedPackage before it relies on them.
PackageStage::PackageStage(const std::string& tempPrefix, const ke::Size& visible)
    : m_harness(visible), m_temp(tempPrefix)
{
}

bool PackageStage::hasPackage() { return std::filesystem::exists(std::string(KELVANE_PACKAGE_DIR) + "/RES_INFO"); }

void PackageStage::useGeneratedPackage(const std::string& writableDir, const std::string& dataDir)
{
    // useGameFiles asks for the instance again, so the new paths land on a fresh object instead of
    // one an earlier stage has used.
    ke::FileUtils::destroyInstance();
    useGameFiles(KELVANE_PACKAGE_DIR, writableDir, dataDir);
}

std::string PackageStage::get(const std::string& key)
{
    return SecureUserDefaults::sharedUserDefault()->getSecureStringForKey(key);
}

void PackageStage::setInt(const std::string& key, int value)
{
    SecureUserDefaults::sharedUserDefault()->setSecureIntForKey(key, value);
}

void PackageStage::setBool(const std::string& key, bool value)
{
    SecureUserDefaults::sharedUserDefault()->setSecureBoolForKey(key, value);
}

void PackageStage::setString(const std::string& key, const std::string& value)
{
    SecureUserDefaults::sharedUserDefault()->setSecureStringForKey(key, value);
}

} // namespace kt
