// Many clients posting rank updates at once against one or more server processes, remembering
// what each player was sent and what was confirmed, so the database can be checked afterwards.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kserver {

class RankLoad final {
public:
    struct Options {
        int clients = 64;
        int updatesPerClient = 200;
        int players = 500;
        std::string game = "loadtest";
        int difficulty = 0;
        int64_t maxScore = 600000;
        unsigned seed = 1;
        int firstPlayer = 0; // the players are playerId(firstPlayer) to playerId(firstPlayer + players - 1)
        /**
         * A client whose server does not answer (killed) tries the next process in turn, as a load
         * balancer would, for up to this long before it counts the update as failed.
         */
        int retryMillis = 15000;
    };
    struct Result {
        int64_t sent = 0;         // updates attempted
        int64_t answered = 0;     // answered 200
        int64_t failed = 0;       // gave up, or an answer other than 200
        int64_t retried = 0;      // attempts that met a dead server and went again
        int64_t wrongBest = 0;    // a 200 whose "best" was below the score just sent
        /** Transport errors or non-200 answers from a process that was never killed. */
        int64_t survivorErrors = 0;
        double seconds = 0;
        std::map<std::string, int64_t> maxSent;     // per player id: highest score sent
        std::map<std::string, int64_t> maxAnswered; // per player id: highest score answered 200
        std::vector<std::string> errors;            // the first few failures, for messages
    };

    explicit RankLoad(Options options) : m_options(std::move(options)) {}

    /**
     * Runs the load against `ports` (client c starts on ports[c % n]). `onProgress` is called by
     * the clients with the number of updates answered so far (the crash test kills servers from it).
     * `isDown(i)` tells whether process i is known to be killed (errors there are expected).
     */
    Result run(const std::vector<int>& ports, const std::function<void(int64_t answered)>& onProgress = nullptr,
               const std::function<bool(int)>& isDown = nullptr);

    /** Player id of player number n. */
    static std::string playerId(int n);
    /**
     * Compares a store export with `result`: every player's stored best must be at least what was
     * confirmed and at most what was sent (`exact`: equal to what was sent). Lines describing each
     * difference, empty when all is well.
     */
    static std::vector<std::string> check(const Result& result, const std::map<std::string, int64_t>& stored, bool exact);

private:
    Options m_options;
};

} // namespace kserver
