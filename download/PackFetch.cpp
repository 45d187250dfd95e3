// One pack arriving (see PackFetch.h).
#include "download/PackFetch.h"

#include "download/LevelPacks.h"
#include "foundation/AppState.h"
#include "host/MyShare.h"
#include "platform/PackCatalog.h"

#include "engine/base/Log.h"

PackFetch::PackFetch(PackFetchListener& listener, int netCheckCode, Slot* shared)
    : m_listener(listener), m_netCheckCode(netCheckCode), m_slot(shared != nullptr ? shared : &m_ownSlot)
{
}

PackFetch::~PackFetch()
{
    // A shared downloader outlives this fetch: nothing of its run may reach it afterwards.
    stop();
}

PackFetch::Pack PackFetch::chapterPack(const std::string& folder, const std::string& archiveUrl, int chapter)
{
    Pack pack{folder, archiveUrl, LevelPacks::entriesNeeded(chapter)};
    const std::string own = PackCatalog::folderOfArchive(archiveUrl);
    if (!own.empty() && own != folder) pack.alsoInstalls.push_back(own);
    return pack;
}

std::string PackFetch::prepareFolder()
{
    LevelPacks::ensureDownloadDir();
    return LevelPacks::downloadDir();
}

bool PackFetch::isComplete() const
{
    if (m_pack.folder.empty()) return true;
    // A folder name of the game's own: nothing outside the download folder is looked at.
    if (m_pack.folder == "." || m_pack.folder == ".." || m_pack.folder.find('/') != std::string::npos) return false;
    return LevelPacks::hasEntries(LevelPacks::downloadDir() + "/" + m_pack.folder, m_pack.entriesNeeded);
}

void PackFetch::askNetwork()
{
    MyShare::takeNetState();
    m_waitedSeconds = 0.0f;
    MyShare::doTransReactive(m_netCheckCode);
}

std::optional<bool> PackFetch::updateNet(float dt)
{
    const std::optional<bool> report = MyShare::takeNetState();
    if (!waitingForNetwork()) return report;
    if (!report) {
        // A host that does not answer within the wait leaves the player offline, not stuck.
        if (m_answerSeconds <= 0.0f) return std::nullopt;
        m_waitedSeconds += dt;
        if (m_waitedSeconds < m_answerSeconds) return std::nullopt;
        ke::Log::warning("download: no network report within %.0f s, taken as offline", m_answerSeconds);
    }
    const bool online = report.value_or(false);
    m_waitedSeconds = -1.0f;
    AppState::shared().isConnectNetWork = online;
    m_listener.onNetworkReport(online);
    return std::nullopt;
}

MyAssetsManager* PackFetch::downloader(bool fresh)
{
    std::unique_ptr<MyAssetsManager>& manager = slot().m_manager;
    if (!manager || fresh) {
        // The old downloader (if any) is stopped and joined before the new one exists.
        manager.reset();
        manager = std::make_unique<MyAssetsManager>(m_pack.archiveUrl, LevelPacks::versionFileUrl(),
                                                    LevelPacks::downloadDir());
        manager->setConnectionTimeout(kConnectSeconds);
        // The archive installs the pack's folder (and what the pack names besides), nothing else.
        if (!m_pack.folder.empty()) {
            std::vector<std::string> names{m_pack.folder};
            names.insert(names.end(), m_pack.alsoInstalls.begin(), m_pack.alsoInstalls.end());
            manager->setInstallOnly(std::move(names));
        }
    }
    manager->setDelegate(this);
    return manager.get();
}

void PackFetch::start()
{
    cancelNetworkWait();
    downloader(true)->update();
}

bool PackFetch::ownsRun() const
{
    const MyAssetsManager* manager = slot().get();
    return manager != nullptr && manager->getDelegate() == this;
}

void PackFetch::stop()
{
    m_waitedSeconds = -1.0f;
    MyAssetsManager* manager = slot().get();
    // A run another fetch started (a screen that followed this one) is that fetch's to stop.
    if (manager == nullptr || (manager->getDelegate() != nullptr && manager->getDelegate() != this)) return;
    manager->removeHelperUpdate();
    manager->setDelegate(nullptr);
}

void PackFetch::onProgress(int percent) { m_listener.onProgress(percent); }

void PackFetch::onError(ErrorCode code)
{
    ke::Log::warning("download: %s failed with error %d", m_pack.archiveUrl.c_str(), static_cast<int>(code));
    m_listener.onError(code);
}

void PackFetch::onSuccess()
{
    if (isComplete()) {
        m_listener.onSuccess();
        return;
    }
    ke::Log::warning("download: %s is still not complete after the download of %s", m_pack.folder.c_str(),
                     m_pack.archiveUrl.c_str());
    m_listener.onIncomplete();
}
