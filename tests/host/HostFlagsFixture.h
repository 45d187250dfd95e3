// Puts every AppState field the host bridge touches back to its start value around a test.
#pragma once

#include "foundation/AppState.h"
#include "host/HostCallLog.h"
#include "host/HostEntry.h"
#include "host/MyShare.h"

#include <gtest/gtest.h>

// Tests also call this between cases. It removes the installed host and empties the call log, so
// set up a host after it.
inline void resetHostFields()
{
    AppState& s = AppState::shared();
    s.isConnectNetWork = false;
    s.netStateReady = false;
    s.fuhuoBought = false;
    s.daojuBought = false;
    s.daojuIndex = -1;
    s.videoFinished = false;
    s.videoLoadFail = false;
    s.restartAfterShare = false;
    s.savePicDone = false;
    s.showAdFlag = false;
    s.toolUseArr.fill(0);
    s.playLevelNo = 0;
    s.iCurMode = -1;
    // Called only for its side effect: taking the request clears it.
    HostEntry::takeQuitRequest();
    HostCallLog::clear();
    MyShare::setHost(nullptr);
}

class HostFlagsTest : public ::testing::Test {
protected:
    // The fields are shared by the whole process, hence the reset on both sides.
    void SetUp() override { resetHostFields(); }
    void TearDown() override { resetHostFields(); }
};
