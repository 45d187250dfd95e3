// The fixture of the download tests that fetch from the game's own server: the server over the
// generated tree, a fresh writable folder and data folder, and frames in real time.
#pragma once

#include "support/GameServer.h"
#include "support/ScopedTempDir.h"

#include "engine/app/HeadlessDriver.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

class ServedDownloadFixture : public ::testing::Test {
protected:
    explicit ServedDownloadFixture(const std::string& tempName) : m_temp(tempName) {}

    /** Skips without the server tree or a running server; a derived SetUp checks IsSkipped(). */
    void SetUp() override
    {
        if (!std::filesystem::exists(std::string(KELVANE_SERVER_DIR) + "/quillbrook/text.zip"))
            GTEST_SKIP() << "no server tree";
        if (!m_server.ok()) GTEST_SKIP() << "kelvane-server did not start: " << m_server.log();
        ke::FileUtils::destroyInstance();
        ke::FileUtils::getInstance()->setWritablePath(m_temp.file("writable"));
        ke::UserDefault::setDataDirectory(m_temp.file("data"));
    }
    void TearDown() override
    {
        ke::UserDefault::destroyInstance();
        ke::FileUtils::destroyInstance();
    }

    /** Frames in real time, `afterFrame` after each, until it says done or `seconds` pass. */
    bool framesUntil(const std::function<bool()>& afterFrame, double seconds)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            m_driver.frames(1);
            if (afterFrame()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    ke::HeadlessDriver m_driver;
    GameServer m_server;
    ScopedTempDir m_temp;
};
