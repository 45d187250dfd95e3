// Helpers of the content tool tests: a scratch folder removed after the test, file copies, and
// small synthetic pictures.
#pragma once

#include "tools/levelkit/Image.h"
#include "tools/levelkit/PictureCodec.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

/** A fresh folder under the system's temporary folder, removed with everything in it at the end. */
class ScratchDir {
public:
    ScratchDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_path = std::filesystem::temp_directory_path() /
                 ("kelvane_" + std::string(info ? info->name() : "test") + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    std::string path(const std::string& relative = "") const { return (m_path / relative).string(); }

private:
    std::filesystem::path m_path;
};

inline void writeText(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/** A 360 x 340 picture of one grey level. */
inline levelkit::Image flatPicture(std::uint32_t colour = 0x808080) {
    levelkit::Image img(360, 340);
    for (auto& p : img.pixels)
        p = colour;
    return img;
}

/** Paints the rectangle [x0, x1) x [y0, y1) of img with colour. */
inline void paint(levelkit::Image& img, int x0, int y0, int x1, int y1, std::uint32_t colour) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            img.pixels[static_cast<std::size_t>(y) * img.width + x] = colour;
}

/** Whether the build generated content (tests that read it skip without). */
inline bool contentPresent() {
    return std::filesystem::exists(std::string(KELVANE_PACKAGE_DIR) + "/data/game.plist") &&
           std::filesystem::exists(std::string(KELVANE_SERVER_DIR) + "/quillbrook/text.zip");
}
