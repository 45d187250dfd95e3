// The save-slot screen's cloud dialog in the real program against the real server, driven by its
// buttons in Chinese, Japanese and English: slot 1 of one data folder saved (the code read off the
// screen), typed on the keypad of another whose slot 1 is further on, the confirmation naming both
// and warning of less progress, the slot replaced; a made-up code, then the guessing limit. Every
// page is saved as a screenshot (kept in the test's folder with KELVANE_KEEP_SHOTS=DIR).
#include "ServerUnderTest.h"
#include "server/load/ChildProcess.h"

#include "engine/io/UserDefault.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

// Plays the game as a child process, one script per run, and judges it by its exit status, printed
// texts, error log, screenshots and settings file. The helpers build script text as plain strings,
// which the test joins into one script for each run. run writes that script, starts the program
// and collects its output; looked then checks the pictures the script asked for. One server lives
// through the whole test, so the code saved from the first data folder can be loaded into the
// second, and wrong codes keep counting from one dialog to the next.
struct Shown {
    int status = -1;
    std::string out;
    std::string err;
};

// Leads from the start scene to the save slots. Each run starts the program anew, so each script
// needs this before it can reach the cloud button.
const std::string kOpenSlots = "wait until scene StartScene 10\n"
                               "wait until shown btn_reset1.png 5\n"
                               "wait 1\n"
                               "press btn_reset1.png\n"
                               "wait until scene SaveDataScene 5\n"
                               "wait 0.5\n";

// The keys of a code, pressed one by one.
std::string typeCode(const std::string& code)
{
    // The character becomes part of the key's picture name, so K presses savedata/cloud_key_K.png.
    // Dashes are skipped: a code such as KF7M-3QXP-9TWD takes 12 presses.
    std::string script;
    for (char c : code) {
        if (c == '-') continue;
        script += std::string("press savedata/cloud_key_") + c + ".png\nwait 0.05\n";
    }
    return script;
}

std::string scoreOf(const std::string& data)
{
    // Reads the settings file itself, so it shows what the program left on disk. Call it after run
    // has returned, when the program has ended.
    ke::UserDefault store(data + "/settings.plist");
    return store.getStringForKey("score_1");
}

class CloudSlotScreenTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(std::string(KELVANE_PACKAGE_DIR) + "/savedata/btn_cloud.png"))
            GTEST_SKIP() << "the package at " KELVANE_PACKAGE_DIR " was generated without the cloud pictures";
    }

    Shown run(ServerUnderTest& server, const std::string& data, const std::string& script)
    {
        // The counter gives every run its own script and error log, screen-0, screen-1 and so on,
        // so a later run does not overwrite the log of an earlier one.
        const std::string name = "screen-" + std::to_string(m_runs++);
        // The stream is a temporary, so the script is flushed and closed at the end of this
        // statement, before the program opens it.
        std::ofstream(server.temp().file(name + ".kvs")) << script;
        kserver::ChildProcess p;
        kserver::ChildProcess::Options o;
        o.argv = {KELVANE_GAME_BIN, "--headless", "--lang", GetParam(), "--seed", "5", "--package",
                  KELVANE_PACKAGE_DIR, "--data-dir", data, "--server",
                  "http://127.0.0.1:" + std::to_string(server.port()), "--script", server.temp().file(name + ".kvs")};
        o.stderrFile = server.temp().file(name + ".err");
        // The script names its screenshots without a folder, so they land in the working
        // directory, which is where looked searches for them.
        o.workDir = server.temp().path();
        Shown shown;
        std::string error;
        if (!p.start(o, &error)) {
            ADD_FAILURE() << error;
            // The status is still -1 here, so the caller's check for 0 stops the test.
            return shown;
        }
        std::string line;
        // The output is read to its end before waiting for the exit; a program blocked on a full
        // pipe would never finish.
        while (p.readLine(&line, 120000))
            shown.out += line + "\n";
        shown.status = p.wait(120000);
        shown.err = server.temp().read(name + ".err");
        return shown;
    }

    // The screenshot `name` of this language was written; kept when asked for.
    void looked(ServerUnderTest& server, const std::string& name)
    {
        const std::string file = server.temp().file(std::string(GetParam()) + "-" + name);
        // A missing file counts as size 0 and fails the comparison, where file_size alone would
        // throw. The lower bound also catches a picture that was written but is nearly empty.
        EXPECT_GT(std::filesystem::exists(file) ? std::filesystem::file_size(file) : 0u, 10000u) << file;
        if (const char* keep = std::getenv("KELVANE_KEEP_SHOTS")) {
            std::filesystem::create_directories(keep);
            // The language is part of the file name, so cn-slots.png and ja-slots.png can share
            // one folder. Overwriting lets the same folder be used again, since copy_file
            // otherwise reports an existing target as an error.
            std::filesystem::copy_file(file, std::string(keep) + "/" + std::filesystem::path(file).filename().string(),
                                       std::filesystem::copy_options::overwrite_existing);
        }
    }

    // Must build the same name as looked, language first: "slots.png" in English becomes
    // en-slots.png.
    std::string shot(const std::string& name) const { return "shot " + std::string(GetParam()) + "-" + name + "\n"; }

    int m_runs = 0;
};

TEST_P(CloudSlotScreenTest, ASlotSavedByTheCloudButtonIsTypedInOnAnotherDeviceAndReplacesItsSlot)
{
    // One wrong code allowed, so the guessing limit shows on the second try.
    ServerUnderTest::Options o;
    o.extraArgs = {"--cloud-wrong-codes", "1"};
    ServerUnderTest server(o);
    ASSERT_TRUE(server.start());
    const std::string a = server.temp().file("device-a");
    const std::string b = server.temp().file("device-b");

    // Only the score is set, so the saved slot is still at level 1 with 1200 points. The two texts
    // are printed after the save dialog's button has gone and the answer has had time to arrive.
    const Shown saved = run(server, a,
                            "set score_1 1200\n" + kOpenSlots + shot("slots.png") +
                                "press savedata/btn_cloud.png\n"
                                "wait until shown savedata/btn_cloud_save.png 5\nwait 0.5\n" +
                                shot("choice.png") +
                                "press savedata/btn_cloud_save.png\n"
                                "wait until gone savedata/btn_cloud_save.png 5\nwait 2\n"
                                "print text slots/2401/1/2/5\n"
                                "print text slots/2401/1/2/4\n" +
                                shot("code.png"));
    ASSERT_EQ(saved.status, 0) << saved.out << saved.err;
    std::smatch m;
    // The code's letters leave out I, L, O and U, and its digits 0 and 1. The match takes the code
    // from the printed line, as a player would read it off the screen.
    ASSERT_TRUE(std::regex_search(saved.out, m, std::regex("text ([2-9A-HJKMNP-TV-Z]{4}-[2-9A-HJKMNP-TV-Z]{4}-"
                                                           "[2-9A-HJKMNP-TV-Z]{4})\n")))
        << saved.out;
    const std::string code = m[1];
    EXPECT_NE(saved.out.find("20"), std::string::npos) << "the day the code is valid until: " << saved.out;
    for (const char* name : {"slots.png", "choice.png", "code.png"})
        looked(server, name);

    // Device B is further on (chapter 3): the dialog says the cloud slot has less progress.
    const std::string load = "press savedata/btn_cloud.png\n"
                             "wait until shown savedata/btn_cloud_load.png 5\nwait 0.5\n"
                             "press savedata/btn_cloud_load.png\n"
                             "wait until shown savedata/cloud_key_ok.png 5\nwait 0.3\n";
    // The score is expected to be 5000 while the confirmation is open and 1200 after it is
    // pressed, so nothing may be written before the player agrees. The confirmation and the result
    // page use the same button picture, so the wait for it may pass at once and the extra second
    // gives the load its time.
    const Shown replaced = run(server, b,
                               "set iStart_1 3\nset score_1 5000\n" + kOpenSlots + load + typeCode(code) +
                                   "print text slots/2401/1/2/5\n" + shot("entry.png") +
                                   "press savedata/cloud_key_ok.png\n"
                                   "wait until shown Start/btn_pause_bg1.png 5\nwait 0.5\n"
                                   "print text slots/2401/1/2/4\n"
                                   "print text slots/2401/1/2/5\n"
                                   "print text slots/2401/1/2/6\n" +
                                   shot("confirm.png") +
                                   "expect score_1 5000\n"
                                   "press Start/btn_pause_bg1.png\n"
                                   "wait until shown Start/btn_pause_bg1.png 5\nwait 1\n"
                                   "expect score_1 1200\n" +
                                   shot("loaded.png") +
                                   "press Start/btn_pause_bg1.png\n"
                                   "wait until gone Start/bg_pause.png 5\nwait 0.5\n" +
                                   shot("after.png"));
    ASSERT_EQ(replaced.status, 0) << replaced.out << replaced.err;
    // typeCode pressed no dashes, yet the printed text must equal the code with them, so the
    // dialog puts them in itself.
    EXPECT_NE(replaced.out.find("text " + code + "\n"), std::string::npos) << replaced.out;
    // Old and new, each with its level and score, and the warning.
    EXPECT_NE(replaced.out.find("Lv 21 (5000)"), std::string::npos) << replaced.out;
    // Chapters 0 to 2 hold 5 + 5 + 10 = 20 levels, which puts the start of chapter 3 at level 21
    // for the old slot. The cloud slot never left level 1.
    EXPECT_NE(replaced.out.find("Lv 1 (1200)"), std::string::npos) << replaced.out;
    // The program has ended by now, so this proves the replacement reached the disk and not only
    // the running game.
    EXPECT_EQ(scoreOf(b), "1200");
    for (const char* name : {"entry.png", "confirm.png", "loaded.png", "after.png"})
        looked(server, name);

    // A made-up code, then the right one after it: the guessing limit holds it back too.
    const Shown refused = run(server, b,
                              kOpenSlots + load + typeCode("KF7M-3QXP-9TWD") +
                                  "press savedata/cloud_key_ok.png\n"
                                  "wait until shown Start/btn_pause_bg1.png 5\nwait 0.5\n"
                                  "print text slots/2401/1/2/4\n" +
                                  shot("no-code.png") +
                                  "press Start/btn_pause_bg1.png\n"
                                  "wait until gone Start/bg_pause.png 5\nwait 1\n" +
                                  load + typeCode(code) +
                                  "press savedata/cloud_key_ok.png\n"
                                  "wait until shown Start/btn_pause_bg1.png 5\nwait 0.5\n"
                                  "print text slots/2401/1/2/4\n" +
                                  shot("too-many.png"));
    // The made-up code uses up the one wrong try, so the correct code typed after it must be
    // refused as well. The second run came earlier and used a valid code, so it did not touch the
    // limit.
    ASSERT_EQ(refused.status, 0) << refused.out << refused.err;
    // The log lines are the same in all three languages, so they are checked each time.
    EXPECT_NE(refused.err.find("cloud load: slot 1: no save under this code"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("cloud load: slot 1: too many tries, try again later"), std::string::npos)
        << refused.err;
    // The dialog's own texts are translated, so their exact wording is compared in the English run
    // alone.
    if (std::string(GetParam()) == "en") {
        EXPECT_NE(refused.out.find("text Too many tries, try again later\n"), std::string::npos) << refused.out;
        EXPECT_NE(replaced.out.find("text The cloud save has less progress!\n"), std::string::npos) << replaced.out;
    }
    for (const char* name : {"no-code.png", "too-many.png"})
        looked(server, name);

    // Every text fitted its box.
    for (const Shown* shown : {&saved, &replaced, &refused})
        EXPECT_EQ(shown->err.find("its box is"), std::string::npos) << shown->err;
}

// The language becomes the end of the test's name, as in a name ending in /ja; by default it would
// be the index of the value.
INSTANTIATE_TEST_SUITE_P(Languages, CloudSlotScreenTest, ::testing::Values("cn", "ja", "en"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace
