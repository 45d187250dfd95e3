// The resource pack: many small files shipped concatenated in "RES_DATA" with a Base64 property-list
// index "RES_INFO"; a name found in the index is served from the pack before any search path.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class ResPackMgr final {
public:
    /**
     * The process's pack, created by the first call: the instance is published before init runs,
     * so the file reads init makes itself find a pack without an index and go to the file system.
     * Safe to call from any thread (a second thread waits until init has finished).
     */
    static ResPackMgr* sharedMgr();

    /** Drops the process's pack so the next sharedMgr() builds a new one (tests; no reads in flight). */
    static void purge();

    ResPackMgr() = default;
    ~ResPackMgr();
    ResPackMgr(const ResPackMgr&) = delete;
    ResPackMgr& operator=(const ResPackMgr&) = delete;

    /**
     * Loads the index from "RES_INFO" of the package (Base64 text of an XML property-list
     * dictionary: name -> "offset+length") and brings the copy of "RES_DATA" in the writable
     * folder up to date. Without a readable index every lookup falls through to the search paths.
     */
    void init();

    /**
     * The packed content of a name (at most its length; fewer bytes when the data ends earlier),
     * or nothing when the name is not in the index, its entry is not "offset+length" or the data
     * file cannot be read.
     */
    std::optional<std::vector<unsigned char>> getFileDataByFileName(const std::string& name) const;

    /**
     * Copies the named package file to the writable folder unless the copy there already has the
     * same size and the same content (a SHA-1 digest of the package file is kept beside the copy
     * as name + ".sha1", and the copy's own bytes must match it too, so a copy damaged in place is
     * replaced). The copy is written to a temporary file (name + ".part"; a folder of that name is
     * moved aside) renamed into place, so an interrupted copy is never taken for a whole one.
     */
    void copyData(const std::string& name);

    /** Splits at any of the separator characters; empty pieces are dropped. */
    static std::vector<std::string> stringSplit(const std::string& text, const std::string& separators);

    /** Offset and length of an index value "offset+length" (decimal), or nothing. */
    struct Entry {
        std::uint64_t offset = 0;
        std::uint64_t length = 0;
    };
    static std::optional<Entry> parseEntry(const std::string& value);

    bool hasIndex() const { return m_hasIndex; }
    std::size_t indexSize() const { return m_index.size(); }
    /** Full path of the copy of "RES_DATA" in the writable folder (opened by init, kept open). */
    const std::string& getPath() const { return m_path; }

private:
    bool loadIndex();
    void openData();
    void closeData();

    std::string m_path;
    bool m_hasIndex = false;
    std::unordered_map<std::string, std::string> m_index;
    // The copy of the data file, opened once by init and read with pread.
    int m_dataFd = -1;
    std::uint64_t m_dataSize = 0;
};
