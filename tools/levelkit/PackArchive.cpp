// A downloaded pack as the game receives it (see PackArchive.h).
#include "tools/levelkit/PackArchive.h"

#include <minizip/unzip.h>

#include <set>

namespace levelkit {

// Reads a whole zip archive into memory and checks that its entries are laid out as the downloader
// needs them. load walks the archive once, keeping all entry names in archive order and the
// contents of files by name. file looks up contents, while listingSize and checkStructure work on
// the names alone, where order matters. Call load first and use the result only if it returned
// true.
bool PackArchive::load(const std::string& path, std::string* error) {
    m_names.clear();
    m_files.clear();
    unzFile zip = unzOpen64(path.c_str());
    if (!zip) {
        if (error)
            *error = "cannot open the archive " + path;
        return false;
    }
    // Failures after the archive is open must leave through here, so that the handle is closed.
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why + " in " + path;
        unzClose(zip);
        return false;
    };
    int rc = unzGoToFirstFile(zip);
    while (rc == UNZ_OK) {
        char name[513];
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
            return fail("cannot read an entry header");
        const std::string entry = name;
        m_names.push_back(entry);
        // A name ending in '/' is a folder: it stays in m_names for the structure checks but gets
        // no contents, so file returns null for it.
        if (!entry.empty() && entry.back() != '/') {
            if (unzOpenCurrentFile(zip) != UNZ_OK)
                return fail("cannot open the entry " + entry);
            Bytes data(static_cast<std::size_t>(info.uncompressed_size));
            const int read = data.empty() ? 0 : unzReadCurrentFile(zip, data.data(), static_cast<unsigned>(data.size()));
            const int closed = unzCloseCurrentFile(zip);
            // Both results matter: a short or failed read shows in the byte count, while minizip
            // reports a checksum mismatch only when the entry is closed.
            if (read != static_cast<int>(data.size()) || closed != UNZ_OK)
                return fail("damaged entry " + entry);
            m_files[entry] = std::move(data);
        }
        rc = unzGoToNextFile(zip);
    }
    // Reaching the end of the list is the one normal way out of the loop; another code means the
    // walk broke off early.
    if (rc != UNZ_END_OF_LIST_OF_FILE)
        return fail("cannot read the entry list");
    unzClose(zip);
    return true;
}

const Bytes* PackArchive::file(const std::string& name) const {
    auto it = m_files.find(name);
    return it == m_files.end() ? nullptr : &it->second;
}

// Counts distinct direct children, plus 2 for "." and "..". With "pack/", "pack/a.jpg",
// "pack/sub/" and "pack/sub/b.jpg" the children are "a.jpg" and "sub", so the result is 4. The
// folder's own entry is skipped, and an unknown folder gives 2.
int PackArchive::listingSize(const std::string& folder) const {
    const std::string prefix = folder + "/";
    std::set<std::string> children;
    for (const auto& n : m_names) {
        if (n.size() <= prefix.size() || n.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string rest = n.substr(prefix.size());
        children.insert(rest.substr(0, rest.find('/')));
    }
    return static_cast<int>(children.size()) + 2;
}

std::vector<std::string> PackArchive::checkStructure(const std::string& folder, int entriesNeeded) const {
    std::vector<std::string> problems;
    const std::string prefix = folder + "/";
    if (m_names.empty() || m_names.front() != prefix)
        problems.push_back("the first entry is \"" + (m_names.empty() ? std::string() : m_names.front()) +
                           "\", the pack's folder \"" + prefix + "\" must come first");
    // The downloader creates folders only when they are listed, before anything inside them.
    std::set<std::string> folders;
    for (const auto& n : m_names) {
        if (n.compare(0, prefix.size(), prefix) != 0)
            problems.push_back("entry \"" + n + "\" lies outside the folder " + prefix);
        // Visits each parent folder in the name, outermost first: "pack/sub/b.jpg" needs "pack/"
        // and then "pack/sub/". The slash + 1 test leaves out a folder entry's own final slash, so
        // it need not precede itself.
        for (std::size_t slash = n.find('/'); slash != std::string::npos && slash + 1 < n.size();
             slash = n.find('/', slash + 1))
            if (!folders.count(n.substr(0, slash + 1))) {
                problems.push_back("entry \"" + n + "\" comes before its folder \"" + n.substr(0, slash + 1) + "\"");
                // Deeper parents would mostly repeat the same complaint, so an entry reports just
                // its first missing folder.
                break;
            }
        // Added only after the entry's own check, so folders holds exactly the folders listed so
        // far.
        if (!n.empty() && n.back() == '/')
            folders.insert(n);
    }
    const int listed = listingSize(folder);
    if (listed < entriesNeeded)
        problems.push_back("a listing of " + folder + " gives " + std::to_string(listed) + " entries (\".\" and \"..\" "
                           "included), the presence test needs " + std::to_string(entriesNeeded));
    return problems;
}

} // namespace levelkit
