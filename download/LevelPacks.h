// Which picture pack each chapter of the normal game needs (from the pack catalogue), where packs
// live and when a pack folder counts as complete: one rule for every screen that checks a pack.
#pragma once

#include "platform/PackCatalog.h"

#include <string>

class LevelPacks final {
public:
    LevelPacks() = delete;

    using Pack = PackCatalog::Pack;

    /** The pack chapter `chapter` is played from, or nullptr for chapters 0..10. */
    static const Pack* packForChapter(int chapter) { return PackCatalog::forChapter(chapter); }
    /** The pack whose first chapter is `chapter` (where play checks for it), or nullptr. */
    static const Pack* packStartingAt(int chapter) { return PackCatalog::startingAt(chapter); }
    /** The pack that opens after chapter `chapter` is finished (offered by the result screen), or nullptr. */
    static const Pack* packAfterChapter(int chapter) { return PackCatalog::after(chapter); }
    /** The full address of a pack's archive on the resource server. */
    static std::string archiveUrl(const Pack& pack) { return resourceServer() + pack.archive; }

    /** The pack folder chapter `chapter` is played from, or "" for chapters 0..10 (shipped with the game). */
    static std::string folderForChapter(int chapter);
    /** The resource-server path of a pack folder's archive ("test" is "/quillbrook/text.zip"). */
    static std::string zipPathForFolder(const std::string& folder);
    /** Entries a complete folder lists for chapter `chapter` ("." and ".." counted): 160 above chapter 20, else 80. */
    static int entriesNeeded(int chapter);
    /** The download folder: the writable folder + "tmpDir" (no trailing slash). */
    static std::string downloadDir();
    /** Whether `folder` under the download folder is complete for chapter `chapter`. */
    static bool isComplete(const std::string& folder, int chapter);
    /** Counts the entries a listing of `path` yields ("." and ".." included); -1 when it cannot be opened. */
    static int countEntries(const std::string& path);
    /** Whether the folder `path` can be opened and lists at least `needed` entries: every pack's check. */
    static bool hasEntries(const std::string& path, int needed);
    /** Makes sure the download folder exists (made with mode 0755 when missing); false when it cannot be made. */
    static bool ensureDownloadDir();
    /** The localized progress text "bm_updown" filled with the percent (checked, see LocalizedFormat). */
    static std::string progressText(int percent);
    /** Base addresses of the resource server (packs) and the help server (the version file), as
     *  ServerAddress gives them (the build's, or the run's --server). */
    static std::string resourceServer();
    static std::string helpServer();
    /** Base addresses of the ranking server and the game-activity server. */
    static std::string rankServer();
    static std::string gameActivityServer();
    /** The help server's version file address. */
    static std::string versionFileUrl() { return helpServer() + "/kelvane/file.txt"; }
    /** Puts "tmpDir/" of the writable folder at the front of the search paths, when it is not there yet. */
    static void addDownloadSearchPath();
};
