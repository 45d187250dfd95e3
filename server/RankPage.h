// The ranking page of one game and difficulty: the best players with their places and the asking
// device's own place, as HTML for a browser or JSON for programs.
#pragma once

#include "server/store/Store.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kserver {

struct RankPage {
    std::string game;
    int difficulty = 0;
    std::string asking;         // the device that asks ("" when none)
    std::vector<RankEntry> top; // best first
    int64_t players = 0;
    RankEntry you;
    bool ranked = false;        // `you` holds the asking device's place

    std::string html() const;
    std::string json() const;

    /**
     * The name shown for an entry. The game posts its device id as the name too; ids are not shown to
     * other players (anyone knowing one could post scores for that device), only their last 6 characters.
     */
    static std::string shownName(const RankEntry& e);
    /** `text` with &, <, >, " and ' escaped for HTML. */
    static std::string escape(const std::string& text);
};

} // namespace kserver
