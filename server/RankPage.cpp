// Ranking page rendering.
#include "server/RankPage.h"

#include <nlohmann/json.hpp>

namespace kserver {

// Renders one filled-in RankPage as JSON or as an HTML page. Both walk the entries in the order
// given, mark the row whose id equals the asking device, and use shownName() so that a long device
// id is cut. The HTML path also sends names through escape(), while JSON leaves quoting to the
// library. Nothing here sorts or counts: places, total and the asker's rank must be set
// beforehand.
std::string RankPage::escape(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string RankPage::shownName(const RankEntry& e)
{
    if (e.name != e.id) {
        return e.name;
    }
    // Lengths are in bytes, and the escaped bytes are a UTF-8 ellipsis: "device-123456" becomes
    // "player …123456".
    return e.id.size() <= 6 ? "player " + e.id : "player \xE2\x80\xA6" + e.id.substr(e.id.size() - 6);
}

std::string RankPage::json() const
{
    // The ordered type keeps keys as inserted; the plain json type would sort them by name.
    nlohmann::ordered_json j;
    j["game"] = game;
    j["difficulty"] = difficulty;
    j["players"] = players;
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const RankEntry& e : top) {
        nlohmann::ordered_json row;
        row["place"] = e.place;
        row["name"] = shownName(e);
        row["score"] = e.score;
        // Without the empty check, an entry with an empty id would be marked when no device asks.
        row["you"] = !asking.empty() && e.id == asking;
        list.push_back(row);
    }
    j["top"] = list;
    if (ranked) {
        j["you"] = {{"place", you.place}, {"score", you.score}};
    } else {
        j["you"] = nullptr;
    }
    // dump() throws on a string that is not valid UTF-8, so names must be valid before they get
    // here.
    return j.dump();
}

std::string RankPage::html() const
{
    const std::string board = difficulty == 0 ? "Levels" : "Weekly race";
    std::string out;
    out += "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
           "<title>Kelvane ranking: " + escape(board) + "</title>"
           "<style>body{font-family:sans-serif;margin:1em auto;max-width:40em}"
           "table{border-collapse:collapse;width:100%}td,th{padding:.3em .6em;border-bottom:1px solid #ddd}"
           "td.n{text-align:right}tr.you{background:#ffe9a8;font-weight:bold}</style></head><body>\n";
    out += "<h1>" + escape(board) + "</h1>\n";
    if (!asking.empty()) {
        // Addition binds tighter than the conditional, so the whole score sentence is one branch.
        out += ranked ? "<p class=\"place\">Your place: " + std::to_string(you.place) + " of " +
                            std::to_string(players) + ", score " + std::to_string(you.score) + "</p>\n"
                      : "<p class=\"place\">You have no score on this board yet.</p>\n";
    }
    if (top.empty()) {
        out += "<p>No scores yet.</p>\n";
    } else {
        out += "<table><tr><th>Place</th><th>Player</th><th>Score</th></tr>\n";
        for (const RankEntry& e : top) {
            const bool mine = !asking.empty() && e.id == asking;
            // The first std::string makes the additions string joins, since two literals cannot be
            // added. The asker's own row shows a fixed word, which needs no escaping.
            out += std::string(mine ? "<tr class=\"you\">" : "<tr>") + "<td class=\"n\">" + std::to_string(e.place) +
                   "</td><td>" + (mine ? std::string("you") : escape(shownName(e))) + "</td><td class=\"n\">" +
                   std::to_string(e.score) + "</td></tr>\n";
        }
        out += "</table>\n";
    }
    out += "<p>" + std::to_string(players) + " players</p>\n</body></html>\n";
    return out;
}

} // namespace kserver
