// Where the activity configurations come from: the files "activity.json" and "activity-test.json"
// in the data folder are what the studio edits; each edit is published to the store (newest file
// wins), and every request reads the store's copy, so all server processes answer alike.
#pragma once

#include "server/ActivityConfig.h"
#include "server/store/Store.h"

#include <cstdint>
#include <mutex>
#include <string>

namespace kserver {

class ActivitySettings final {
public:
    ActivitySettings(Store& store, const std::string& dataDir);

    /** At start: publishes the files, or writes them (from the store, else the defaults) when missing. */
    void start();
    /** The configuration that applies now (`test`: the test activity). */
    ActivityConfig current(bool test);

    static constexpr const char* kFile = "activity.json";
    static constexpr const char* kTestFile = "activity-test.json";

private:
    struct Source {
        Source(const char* settingName, const char* fileName, bool isTest)
            : setting(settingName), file(fileName), test(isTest)
        {
        }
        const char* setting;
        const char* file;
        bool test;
        bool fileSeen = false;
        int64_t fileStamp = 0;  // modification time in nanoseconds of the file last looked at
        int64_t fileSize = -1;
        std::string parsedText; // the configuration text last parsed, and its result
        ActivityConfig parsed;
        bool haveParsed = false;
    };

    // Publishes the file when it changed since it was last looked at.
    void syncFile(Source& s);
    Source& sourceOf(bool test) { return test ? m_test : m_main; }

    Store& m_store;
    std::string m_dataDir;
    std::mutex m_mutex;
    Source m_main{"activity", kFile, false};
    Source m_test{"activity-test", kTestFile, true};
};

} // namespace kserver
