// Writes zip archives through minizip (see ZipArchiveWriter.h).
#include "tools/levelgen/ZipArchiveWriter.h"

#include <minizip/zip.h>

#include <cstring>

// Opens a zip for writing and appends stored folder and file entries, both through addEntry, until
// close or the destructor finishes it. The first failed step clears m_ok for good, so later adds
// return false and close reports it. Call close to learn the result, since the destructor drops
// it.
ZipArchiveWriter::ZipArchiveWriter(const std::string& path) {
    m_zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
}

ZipArchiveWriter::~ZipArchiveWriter() { close(); }

bool ZipArchiveWriter::addEntry(const std::string& name, const levelkit::Bytes* data) {
    if (!m_zip || !m_ok)
        return false;
    zip_fileinfo info;
    // With dosDate left at zero, minizip takes the time stamp from tmz_date.
    std::memset(&info, 0, sizeof info);
    info.tmz_date.tm_year = 2024;
    info.tmz_date.tm_mon = 0;
    info.tmz_date.tm_mday = 1;
    info.tmz_date.tm_hour = 12;
    // MS-DOS directory attribute for folders.
    info.external_fa = data ? 0 : 0x10;
    if (zipOpenNewFileInZip64(static_cast<zipFile>(m_zip), name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0,
                              0) != ZIP_OK) {
        m_ok = false;
        return false;
    }
    if (data && !data->empty() &&
        zipWriteInFileInZip(static_cast<zipFile>(m_zip), data->data(), static_cast<unsigned>(data->size())) != ZIP_OK)
        m_ok = false;
    // An opened entry is closed even after a failed write.
    if (zipCloseFileInZip(static_cast<zipFile>(m_zip)) != ZIP_OK)
        m_ok = false;
    return m_ok;
}

bool ZipArchiveWriter::addFolder(const std::string& name) {
    return addEntry(name.empty() || name.back() != '/' ? name + "/" : name, nullptr);
}

bool ZipArchiveWriter::addFile(const std::string& name, const levelkit::Bytes& data) { return addEntry(name, &data); }

bool ZipArchiveWriter::close() {
    if (!m_zip)
        return false;
    if (zipClose(static_cast<zipFile>(m_zip), nullptr) != ZIP_OK)
        m_ok = false;
    // Cleared even on failure, so the destructor cannot close the same handle twice.
    m_zip = nullptr;
    return m_ok;
}
