// kelvane-pack's command line as a studio runs it: the pack, its archive and version file, the
// report and the contact sheets, and the exit status.
#include "../ToolFixtures.h"
#include "PhotoEdits.h"

#include "foundation/AppState.h"
#include "gameplay/CustomPack.h"
#include "gameplay/LevelRecords.h"
#include "gameplay/LevelSource.h"
#include "tools/levelkit/DifferenceRecord.h"
#include "tools/levelkit/PackArchive.h"
#include "tools/levelkit/PictureCodec.h"
#include "tools/pack/PackTool.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <regex>

namespace {

namespace fs = std::filesystem;

int runTool(std::vector<std::string> args) {
    args.insert(args.begin(), "kelvane-pack");
    std::vector<const char*> argv;
    for (const auto& a : args)
        argv.push_back(a.c_str());
    return pack::PackTool::run(static_cast<int>(argv.size()), argv.data());
}

void writeBytes(const std::string& path, const levelkit::Bytes& bytes) {
    writeText(path, std::string(bytes.begin(), bytes.end()));
}

// Two edited photographs: one pair as JPEG files, one as a PNG original with a JPEG change.
void writePairs(const ScratchDir& dir) {
    const auto photos = photo::editedPhotos();
    for (std::size_t i = 0; i < 2; ++i) {
        const levelkit::Image original = photo::load(photos[i].file);
        levelkit::Image edited = original;
        for (const auto& e : photos[i].edits)
            photo::apply(edited, e);
        const std::string name = dir.path("pairs/" + std::string(i == 0 ? "b_coffee" : "a_astronaut"));
        if (i == 0)
            writeBytes(name + "-a.jpg", levelkit::PictureCodec::encodeJpeg(original, 92));
        else
            writeBytes(name + "-a.png", levelkit::PictureCodec::encodePng(original));
        writeBytes(name + "-b.JPG", levelkit::PictureCodec::encodeJpeg(edited, 88));
    }
}

TEST(PackTool, WritesThePackItsArchiveReportAndSheets) {
    ScratchDir dir;
    writePairs(dir);
    ASSERT_EQ(runTool({"--pairs", dir.path("pairs"), "--out", dir.path("out"), "--report", dir.path("r.json")}), 0);

    // The pack folder: the accepted pairs in name order as levels, masked pictures and records.
    const std::string folder = dir.path("out/studio");
    EXPECT_EQ(readText(folder + "/levels.txt"), "# level pair\n1 a_astronaut\n2 b_coffee\n");
    for (int level = 0; level < 2; ++level)
        for (int suffix = 0; suffix < 2; ++suffix) {
            levelkit::Bytes png;
            levelkit::Image img;
            const std::string text = readText(folder + "/zc_" + std::to_string(level) + "_" + std::to_string(suffix) + ".kpz");
            ASSERT_TRUE(levelkit::PictureCodec::unmaskKpz(levelkit::Bytes(text.begin(), text.end()), png));
            ASSERT_TRUE(levelkit::PictureCodec::decode(png, img));
            EXPECT_EQ(img.width, 360);
            EXPECT_EQ(img.height, 340);
        }
    const std::string plist = readText(folder + "/game.plist");
    for (int level = 0; level < 2; ++level) {
        std::smatch m;
        ASSERT_TRUE(std::regex_search(plist, m, std::regex("<key>game_" + std::to_string(level) + "_0</key>\\s*<string>([^<]*)</string>")));
        std::vector<levelkit::Rect> rects;
        ASSERT_TRUE(levelkit::DifferenceRecord::parse(m[1].str(), rects));
        EXPECT_EQ(rects.size(), 5u);
        for (const auto& r : rects) {
            EXPECT_GE(r.x0, 0);
            EXPECT_LE(r.x1, 360);
            EXPECT_LE(r.y1, 340);
        }
    }

    // The archive holds the same folder in the order the downloader needs.
    levelkit::PackArchive archive;
    ASSERT_TRUE(archive.load(dir.path("out/server/quillbrook/studio.zip")));
    EXPECT_TRUE(archive.checkStructure("studio", 2 * 2 + 2 + 2).empty());
    EXPECT_EQ(archive.names().front(), "studio/");
    EXPECT_TRUE(std::regex_match(readText(dir.path("out/server/kelvane/file.txt")), std::regex("1\\.4\\.0\\+[0-9a-f]{8}")));

    // The report: every pair, its verdict and rectangles in the source picture's pixels.
    const auto report = nlohmann::json::parse(readText(dir.path("r.json")));
    ASSERT_EQ(report["pairs"].size(), 2u);
    EXPECT_EQ(report["pairs"][0]["name"], "a_astronaut");
    EXPECT_EQ(report["pairs"][0]["verdict"], "ok");
    EXPECT_TRUE(report["pairs"][0]["reasons"].empty());
    ASSERT_EQ(report["pairs"][1]["differences"].size(), 5u);
    // The coffee cup's handle, recoloured at 196,232-250,300 of the 600 x 400 photograph.
    bool handle = false;
    for (const auto& d : report["pairs"][1]["differences"])
        handle = handle || (d["x0"] <= 196 && d["y0"] <= 232 && d["x1"] >= 250 && d["y1"] >= 300 && d["x1"] <= 262);
    EXPECT_TRUE(handle) << report.dump();
    EXPECT_TRUE(fs::exists(dir.path("out/sheets/a_astronaut.png")));
    EXPECT_TRUE(fs::exists(dir.path("out/sheets/b_coffee.png")));
}

TEST(PackTool, ARefusedPairFailsTheRunAndTheOthersAreStillWritten) {
    ScratchDir dir;
    writePairs(dir);
    // A pair without its changed picture, and one asked for six differences where it holds five.
    writeText(dir.path("pairs/c_lonely-a.png"), "");
    ASSERT_EQ(runTool({"--pairs", dir.path("pairs"), "--out", dir.path("out"), "--differences", "5"}), 1);
    const auto report = nlohmann::json::parse(readText(dir.path("out/report.json")));
    ASSERT_EQ(report["pairs"].size(), 3u);
    EXPECT_EQ(report["pairs"][2]["verdict"], "refused");
    EXPECT_NE(report["pairs"][2]["reasons"][0].get<std::string>().find("no changed picture"), std::string::npos);
    EXPECT_EQ(readText(dir.path("out/studio/levels.txt")), "# level pair\n1 a_astronaut\n2 b_coffee\n");
    EXPECT_TRUE(fs::exists(dir.path("out/sheets/c_lonely.png")));

    EXPECT_EQ(runTool({"--pairs", dir.path("pairs"), "--out", dir.path("out6"), "--differences", "6", "--name", "six"}), 1);
    EXPECT_EQ(readText(dir.path("out6/six/levels.txt")), "# level pair\n");
}

TEST(PackTool, BadOptionsExitWithTwo) {
    ScratchDir dir;
    fs::create_directories(dir.path("pairs"));
    const std::vector<std::vector<std::string>> cases = {
        {"--out", dir.path("out")},                                                  // no --pairs
        {"--pairs", dir.path("pairs")},                                              // no --out
        {"--pairs", dir.path("missing"), "--out", dir.path("out")},                  // no such folder
        {"--pairs", dir.path("pairs"), "--out", dir.path("out"), "--differences", "0"},
        {"--pairs", dir.path("pairs"), "--out", dir.path("out"), "--differences", "five"},
        {"--pairs", dir.path("pairs"), "--out", dir.path("out"), "--name", "../up"},
        {"--pairs", dir.path("pairs"), "--out", dir.path("out"), "--frobnicate"},
    };
    for (const auto& args : cases) {
        std::string line;
        for (const auto& a : args)
            line += a + " ";
        EXPECT_EQ(runTool(args), 2) << line;
    }
    EXPECT_FALSE(fs::exists(dir.path("out")));
}

// The game's side of a written pack: the level source and the records read it as it was written.
// With KELVANE_CUSTOM_PACK_OUT set the pack stays there for the program's own run (tests.cmake).
TEST(PackToolGame, TheGameReadsThePackAsWritten) {
    ScratchDir scratch;
    const char* keep = std::getenv("KELVANE_CUSTOM_PACK_OUT");
    const std::string root = keep ? std::string(keep) : scratch.path("kept");
    fs::remove_all(root);
    fs::create_directories(root + "/pairs");
    ScratchDir& dir = scratch;
    writePairs(dir);
    for (const auto& e : fs::directory_iterator(dir.path("pairs")))
        fs::copy_file(e.path(), root + "/pairs/" + e.path().filename().string());
    ASSERT_EQ(runTool({"--pairs", root + "/pairs", "--out", root + "/out"}), 0);
    const std::string folder = fs::absolute(root + "/out/studio").string() + "/";

    std::string why;
    EXPECT_FALSE(CustomPack::open(root + "/out/studio", 3, &why));
    EXPECT_EQ(why, "\"" + root + "/out/studio\" holds levels 1 to 2, not 3");
    EXPECT_FALSE(CustomPack::active());
    ASSERT_TRUE(CustomPack::open(root + "/out/studio", 2, &why)) << why;
    EXPECT_EQ(CustomPack::levels(), 2);
    const AppState& state = AppState::shared();
    // Level 2 is index 1; every variant shows the pack's one changed picture and reads its one record.
    for (int variant = 0; variant < 3; ++variant) {
        EXPECT_EQ(LevelSource::pictureFile(-1, 1, 0, state), folder + "zc_1_0.kpz");
        EXPECT_EQ(LevelSource::pictureFile(-1, 1, variant + 1, state), folder + "zc_1_1.kpz");
        EXPECT_EQ(LevelSource::recordKey(-1, 1, variant, state), "game_1_0");
    }
    EXPECT_EQ(LevelSource::recordFile(-1, state), folder + "game.plist");
    // The special modes keep their race packs.
    EXPECT_EQ(LevelSource::recordKey(0, 1, 2, state).rfind("game_", 0), 0u);
    EXPECT_NE(LevelSource::pictureFile(0, 1, 1, state).find("zc_qq_"), std::string::npos);

    // The record the round reads is the coffee pair's five rectangles.
    std::vector<levelkit::Rect> rects;
    ASSERT_TRUE(levelkit::DifferenceRecord::parse(LevelRecords::record(folder + "game.plist", "game_1_0"), rects));
    EXPECT_EQ(rects.size(), 5u);
    CustomPack::close();
    EXPECT_EQ(LevelSource::recordFile(-1, state), "data/game.plist");
}

TEST(PackToolGame, AnIncompletePackIsRefused) {
    ScratchDir dir;
    writePairs(dir);
    ASSERT_EQ(runTool({"--pairs", dir.path("pairs"), "--out", dir.path("out")}), 0);
    const std::string folder = dir.path("out/studio");
    fs::remove(folder + "/zc_1_1.kpz");
    std::string why;
    // The first level is whole, the second is gone with its changed picture.
    EXPECT_FALSE(CustomPack::open(folder, 2, &why));
    EXPECT_NE(why.find("holds levels 1 to 1"), std::string::npos) << why;
    fs::remove(folder + "/game.plist");
    EXPECT_FALSE(CustomPack::open(folder, 1, &why));
    EXPECT_NE(why.find("has no game.plist"), std::string::npos) << why;
    EXPECT_FALSE(CustomPack::open(dir.path("nowhere"), 1, &why));
    EXPECT_FALSE(CustomPack::active());
}

} // namespace
