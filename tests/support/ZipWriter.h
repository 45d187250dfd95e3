// Zip archives written by a test: a pack folder of small files, with whatever else the test wants
// beside it (stray folders, loose files), for stand-in servers that hand out odd packs.
#pragma once

#include <string>
#include <vector>

namespace kt {

struct ZipEntry {
    std::string name; // a name ending in "/" is a folder
    std::string data;
};

/** Writes the entries in order into a zip archive at `path` and returns the archive's bytes. */
std::string writeZip(const std::string& path, const std::vector<ZipEntry>& entries);

/** A pack folder "<folder>/" followed by `files` small files in it. */
std::vector<ZipEntry> packEntries(const std::string& folder, int files);

} // namespace kt
