// A headless stage for the main menu: software renderer, the game's generated package, a fresh
// settings store and writable folder, a host that answers with an app key and a device id that
// need escaping, and a loopback web server that plays the game's services with replies the test
// chooses.
#pragma once

#include "support/LoopbackHttpServer.h"
#include "support/PackageStage.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>

class StartScene;
class updateNode;

namespace ke {
class Node;
}

class MenuStage : public kt::PackageStage {
public:
    /** What the test host answers to "getAPPKEY" and "getUDID". */
    static constexpr const char* kAppKey = "kelvane hd/1";
    static constexpr const char* kDeviceId = "dev&id=7";

    MenuStage();
    ~MenuStage();

    LoopbackHttpServer& server() { return *m_server; }
    const std::string& writableDir() const { return m_writable; }

    /** How the loopback server answers (default: 404 to everything). Safe to change at any time. */
    void serve(LoopbackHttpServer::Handler handler);
    /** Points every web service at a port where nothing listens. */
    void useUnreachableServer();

    /** Runs a new main menu and lets it enter the stage; returns its layer. */
    StartScene* showMenu();
    /** The menu layer on stage now, or nullptr. */
    static StartScene* menu();
    /** The class name of the running scene's main layer (after any slide-in has ended). */
    static std::string sceneName();

    /** Runs frames, sleeping a little between them, until `done` holds or `seconds` of real time pass. */
    bool pumpUntil(const std::function<bool()>& done, double seconds = 5.0);
    /** Lets `seconds` of game time pass (frames of 1/60 s). */
    void wait(double seconds) { driver().advance(seconds); }
    /** Taps the middle of a node where it is drawn now. */
    void tapNode(ke::Node* node);
    /** A small item of the menu by its tag. */
    static ke::Node* item(int tag);

    /** Writes `count` files into "tmpDir/<folder>" of the writable folder ("." and ".." come on top). */
    void makePackFolder(const std::string& folder, int count) const;

    /** The text of the newest toast on the running scene, or "" when none is shown. */
    static std::string toastText();

private:
    LoopbackHttpServer::Reply answer(const LoopbackHttpServer::Request& request);

    std::string m_writable;
    std::mutex m_handlerMutex;
    LoopbackHttpServer::Handler m_handler;
    std::unique_ptr<LoopbackHttpServer> m_server;
    updateNode* m_timer = nullptr;
};
