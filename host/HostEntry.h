// The incoming side of the host bridge: what each native entry point the host calls does.
#pragma once

#include <string>
#include <vector>

/**
 * One static function per native entry point, named after it. They may run on any thread and only
 * store values in AppState (a value before its flag); the waiting screen polls and clears them.
 * quitGame only raises a request that the game thread carries out in its next frame.
 */
class HostEntry final {
public:
    HostEntry() = delete;

    static void netWorkState(int state);   // lucky draw
    static void netWorkStateDL(int state); // download screen
    static void netWorkStaters(int state); // result screen
    static void netWorkStateZS(int state); // weekly race
    static void buyFuhuo();
    static void buyDaoju(int index);
    static void videoFinish();
    static void loadFail();
    static void restartGameAfterShare();
    static void SavePicGameScene();
    static void SavePicLevelScene();
    static void SavePicSaveDataScene();
    static void SavePicStartScene();
    static void ShowAd();
    static void quitGame();

    /**
     * Answers the network check `code` (250..253) with `state` through the entry point that check
     * waits on; another code changes nothing.
     */
    static void answerNetCheck(int code, int state);

    /** True once quitGame was called, until takeQuitRequest() consumed it. */
    static bool quitRequested();
    /** Consumes a pending quit request (game thread). */
    static bool takeQuitRequest();

    /**
     * Calls the entry point `method` with integer `args`, as the host would. Returns false (and
     * changes nothing) for an unknown method or a wrong number of arguments; `error` then says why.
     */
    static bool call(const std::string& method, const std::vector<int>& args, std::string* error = nullptr);
    /** Number of integer arguments of entry point `method`, or -1 when there is no such entry point. */
    static int arity(const std::string& method);
    /** Names of every entry point, in the order of the table. */
    static std::vector<std::string> names();
};
