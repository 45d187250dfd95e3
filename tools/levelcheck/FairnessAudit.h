// The fairness and variety audit of the level content: checks every picture set against its
// records and the generator's facts (each difference fair, the variants of a level sharing at most
// one rectangle), then the base pictures against each other (no two alike), and sums the figures up
// per chapter band.
#pragma once

#include "tools/levelkit/DifferenceRecord.h"
#include "tools/levelkit/FairnessRules.h"
#include "tools/levelkit/Image.h"
#include "tools/levelkit/LevelFacts.h"

#include <array>
#include <string>
#include <vector>

/** One level's (or race picture's) decoded pictures and records, as the checks meet them. */
struct LevelSample {
    /** "level 12", "qq picture 3": how problems name it. */
    std::string name;
    /** Where its files lie, for the messages ("package", "png_120_140.zip"). */
    std::string place;
    int mode = -1;       // -1 normal levels, 0..8 special modes
    int level = 0;       // normal level L or race picture number n
    bool jpeg = false;
    bool baseOk = false;
    levelkit::Image base;
    std::array<bool, 3> alteredOk{};
    std::array<levelkit::Image, 3> altered;
    std::array<std::string, 3> pictureNames;  // altered pictures' names
    std::array<bool, 3> recordOk{};
    std::array<std::vector<levelkit::Rect>, 3> records;
    std::array<std::string, 3> recordKeys;
    /** The generator's facts of each record, or null when there are none. */
    std::array<const std::vector<levelkit::DifferenceFacts>*, 3> facts{};
    int expected = 5;
};

/** What one level contributes to the figures. */
struct LevelResult {
    std::string name;
    int mode = -1;
    int level = 0;
    int band = 0;
    std::vector<levelkit::DifferenceFigures> figures;
    int shared = 0;
    levelkit::Thumbnail thumbnail;
    int pairs = 0;
    std::vector<std::string> problems;
};

/** The figures of one chapter band. */
struct BandSummary {
    std::string name;
    int levels = 0;
    int differences = 0;
    std::vector<int> changedPixels;
    std::vector<int> shortSide;
    std::array<std::vector<double>, levelkit::Lightness::kVisions> lightness;
    std::vector<double> visibleShare;
    /** The highest thumbnail correlation of one of the band's base pictures with any other one. */
    double maxSimilarity = 0;
    /** Base pictures of the band too like another one. */
    int similarBases = 0;
    int maxShared = 0;
    int levelsSharing = 0;
};

class FairnessAudit final {
public:
    /** Bands: the packaged levels 1-100, then every further 100 levels, then the race packs. */
    static constexpr int kBands = 7;
    static int bandOf(int mode, int level);
    static std::string bandName(int band);

    /** Checks one level on its own (safe to call from several threads at once). */
    static LevelResult check(const LevelSample& sample);
    /** Takes a checked level into the figures. */
    void add(LevelResult result);
    /** Compares every base picture with every other one and sums up the bands; returns the problems. */
    std::vector<std::string> finish();

    const std::vector<BandSummary>& bands() const { return m_bands; }
    /** Pairs of base pictures that correlate above the rule's limit. */
    int similarPairs() const { return m_similarPairs; }
    /** The figures as a Markdown table: one column per band, one row per figure, the rules beside. */
    std::string table() const;

private:
    std::vector<LevelResult> m_levels;
    std::vector<BandSummary> m_bands;
    int m_similarPairs = 0;
};
