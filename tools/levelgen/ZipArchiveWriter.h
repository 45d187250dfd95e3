// Writes zip archives through minizip, with fixed entry dates so the same content gives the same
// bytes, and entries stored as they are (the pictures are compressed already).
#pragma once

#include "tools/levelkit/PictureCodec.h"

#include <string>

class ZipArchiveWriter final {
public:
    explicit ZipArchiveWriter(const std::string& path);
    ~ZipArchiveWriter();
    ZipArchiveWriter(const ZipArchiveWriter&) = delete;
    ZipArchiveWriter& operator=(const ZipArchiveWriter&) = delete;

    bool ok() const { return m_zip != nullptr && m_ok; }
    /** A folder entry ("name/"); an archive must list a folder before the files in it. */
    bool addFolder(const std::string& name);
    bool addFile(const std::string& name, const levelkit::Bytes& data);
    /** Finishes the archive; false when anything failed on the way. */
    bool close();

private:
    bool addEntry(const std::string& name, const levelkit::Bytes* data);

    void* m_zip = nullptr;
    bool m_ok = true;
};
