// The level pack download screen: asks the player to download the picture pack of the chapter
// about to be played, runs the download and closes itself once the pack is in place.
#pragma once

#include "download/PackFetch.h"

#include "engine/scene/Layer.h"

#include <string>

namespace ke {
class LabelBMFont;
class MenuItemImage;
class Node;
class Ref;
} // namespace ke

/**
 * Added by its opener at z-order 100 under kMenuTag (main menu) or kLevelTag (level select). The
 * opener sets AppState::packZipUrl to the pack it checked before opening it. While on stage it
 * checks for the host's network report every frame.
 */
class DownLoadLayer : public ke::Layer, public PackFetchListener {
public:
    static constexpr int kMenuTag = 323112;
    static constexpr int kLevelTag = 2000;
    static constexpr int kDownloadTag = 1000;
    static constexpr int kBackTag = 1001;
    static constexpr int kStatusTag = 1002;

    static DownLoadLayer* create();
    ~DownLoadLayer() override;

    void onEnter() override;
    void onExit() override;

    /** Sends host action 2001 and removes the screen from its parent. */
    void removeToself();
    /** The screen's downloader (its own), made anew when there is none or `fresh` is set. */
    MyAssetsManager* getAssetManager(bool fresh);
    void initDownloadDir();
    void doUpDown();
    void updateNet(float dt);
    void doMenu(ke::Ref* sender);
    void menuCallBack(ke::Node* sender);
    /** The device's back key (through the opener): leaves at any moment, cancelling a download. */
    void backKey();

    void onNetworkReport(bool online) override;
    void onError(ErrorCode code) override;
    void onProgress(int percent) override;
    void onSuccess() override;
    /** The archive did not complete the checked pack: the screen stays, idle ("unzip err" outside classic). */
    void onIncomplete() override;

    bool isDownloading() const { return m_downloading; }
    ke::MenuItemImage* downloadButton() const { return m_download; }
    ke::MenuItemImage* backButton() const { return m_back; }
    const std::string& storagePath() const { return m_storagePath; }
    /** The pack folder this screen checked ("" when the chapter needs none). */
    const std::string& packFolder() const { return m_folder; }

protected:
    DownLoadLayer();
    bool init();

private:
    bool m_downloading = false;
    bool m_closed = false;
    ke::LabelBMFont* m_status = nullptr;
    ke::MenuItemImage* m_download = nullptr;
    ke::MenuItemImage* m_back = nullptr;
    std::string m_storagePath;
    std::string m_folder;
    int m_chapter = 0;
    /** The screen's pack fetch, with a downloader of its own. */
    PackFetch m_fetch;
};
