// Every localized text of every dialog and screen, laid out for real in Chinese, Japanese and
// English: each stays inside its panel, card or window, on the button it labels or off every
// button, off the visible part of the pictures around it and off the other texts, and no line of
// it starts with closing punctuation.
#include "ScreenCatalog.h"

#include "foundation/Assists.h"
#include "foundation/GameRandom.h"
#include "foundation/TextFit.h"
#include "progression/ResultScene.h"
#include "rewards/BlessScene.h"

#include "engine/base/Utf8.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Node.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>

namespace {

class DialogTextBoxTest : public ::testing::TestWithParam<ScreenLanguage> {
protected:
    void SetUp() override
    {
        if (!ProgressionStage::hasPackage()) GTEST_SKIP() << "no generated package at " KELVANE_PACKAGE_DIR;
    }
    // A fresh stage in the language under test.
    std::unique_ptr<ProgressionStage> stage(const ke::Size& visible = ke::Size(800, 480))
    {
        m_stage.reset();
        m_stage = std::make_unique<ProgressionStage>(visible);
        ke::Device::setLanguageOverride(GetParam().type);
        return nullptr;
    }
    void checkShown(const ScreenCatalog::Shown& shown, const std::string& screen)
    {
        const std::string where = std::string(GetParam().code) + " " + screen;
        EXPECT_FALSE(shown.groups.empty()) << where << " did not open";
        for (const TextGroup& group : shown.groups) {
            EXPECT_FALSE(group.texts.empty()) << where << " / " << group.name << " shows no text";
            checkTexts(group, where, m_problems);
            m_checked += group.texts.size();
        }
    }
    void TearDown() override
    {
        m_stage.reset();
        std::ostringstream list;
        for (const std::string& p : m_problems) list << "\n  " << p;
        EXPECT_TRUE(m_problems.empty()) << m_problems.size() << " of " << m_checked << " texts leave their box:" << list.str();
    }

    std::unique_ptr<ProgressionStage> m_stage;
    std::vector<std::string> m_problems;
    std::size_t m_checked = 0;
};

TEST_P(DialogTextBoxTest, RoundDialogsAndTheHead)
{
    stage();
    checkShown(ScreenCatalog::revive(*m_stage), "revive");
    stage();
    checkShown(ScreenCatalog::pause(*m_stage), "pause");
    // The head with a short and with the longest level and score.
    stage();
    checkShown(ScreenCatalog::play(*m_stage, 7, 0), "play head, level 7");
    stage();
    checkShown(ScreenCatalog::play(*m_stage, 580, 1234567), "play head, level 580");
}

TEST_P(DialogTextBoxTest, TheAssistsCounterInTheHeadAndTheirSwitchesInThePause)
{
    // The stages play as designed; here the assists are on: the found counter joins the head, the
    // two switches lie under the pause dialog (their captions in both states).
    for (const bool slack : {false, true}) {
        stage();
        Assists::setClassicRun(false);
        Assists::setStoredTapSlack(slack);
        const ScreenCatalog::Shown shown = ScreenCatalog::pause(*m_stage);
        ASSERT_EQ(shown.groups.size(), 2u) << "the pause dialog shows no switches";
        EXPECT_EQ(shown.groups[1].texts.size(), 2u);
        checkShown(shown, slack ? "pause with the assists, slack on" : "pause with the assists");
    }
    stage();
    Assists::setClassicRun(false);
    Assists::setStoredClassic(true);
    checkShown(ScreenCatalog::pause(*m_stage), "pause with the assists switched off");
    for (const auto& [level, score] : {std::pair{7, 0}, std::pair{580, 1234567}}) {
        stage();
        Assists::setClassicRun(false);
        const ScreenCatalog::Shown shown = ScreenCatalog::play(*m_stage, level, score);
        ASSERT_FALSE(shown.groups.empty());
        const auto& texts = shown.groups[0].texts;
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const ke::Node* t) {
            return t->getString() == "0/5";
        })) << "no found counter in the head";
        checkShown(shown, "play head with the counter, level " + std::to_string(level));
    }
}

TEST_P(DialogTextBoxTest, EveryRowOfTheMissionsList)
{
    for (const bool firstDone : {false, true}) {
        stage();
        checkShown(ScreenCatalog::missions(*m_stage, firstDone), firstDone ? "missions, odd rows done" : "missions, even rows done");
    }
}

TEST_P(DialogTextBoxTest, EveryOutcomeOfTheResultScreenAndTheRatingPrompt)
{
    stage();
    checkShown(ScreenCatalog::rating(*m_stage), "rating");
    using ScreenCatalog::Outcome;
    // Every win title: the seed for each of the eleven (the title is the screen's first draw).
    stage();
    std::set<std::string> titles;
    std::set<unsigned> picks;
    for (unsigned seed = 1; seed < 400 && picks.size() < 11; ++seed) {
        GameRandom::seed(seed);
        if (!picks.insert(GameRandom::next() % 11).second) continue;
        const ScreenCatalog::Shown shown = ScreenCatalog::result(*m_stage, Outcome::Win, seed);
        const std::string title = shown.root ? shown.root->getChildByTag(ResultScene::kTitleTag)->getString() : "";
        titles.insert(title);
        checkShown(shown, "result, win titled \"" + title + "\"");
    }
    EXPECT_EQ(titles.size(), 11u);
    checkShown(ScreenCatalog::result(*m_stage, Outcome::Lose), "result, lost");
    checkShown(ScreenCatalog::result(*m_stage, Outcome::Cleared), "result, game cleared");
    stage();
    checkShown(ScreenCatalog::result(*m_stage, Outcome::PackOffer), "result, pack download offered");
    for (int tool = 0; tool < 4; ++tool) {
        stage();
        checkShown(ScreenCatalog::result(*m_stage, Outcome::Win, 1, tool), "result, mission reward " + std::to_string(tool));
    }
    stage();
    checkShown(ScreenCatalog::result(*m_stage, Outcome::LoseFindSame), "result, find-same lost");
}

TEST_P(DialogTextBoxTest, TheMenuTheAlbumTheLuckyDrawAndThePackDownload)
{
    for (const int level : {1, 120, 600}) {
        stage();
        checkShown(ScreenCatalog::album(*m_stage, level), "album at level " + std::to_string(level));
    }
    for (const bool login : {true, false}) {
        stage();
        checkShown(ScreenCatalog::luckyDraw(*m_stage, login), login ? "lucky draw, daily" : "lucky draw, timed");
    }
    stage();
    checkShown(ScreenCatalog::packDownload(*m_stage, 12), "pack download");
    for (const int level : {1, 580}) {
        stage();
        checkShown(ScreenCatalog::mainMenu(*m_stage, level), "main menu at level " + std::to_string(level));
    }
}

TEST_P(DialogTextBoxTest, EveryPrizeOfTheLuckyDrawAndEveryToast)
{
    int empty = 0;
    for (const bool login : {true, false}) {
        for (int cell = 0; cell < BlessScene::kCells; ++cell) {
            stage();
            const ScreenCatalog::Shown shown = ScreenCatalog::prize(*m_stage, login, cell);
            // The timed draw's two empty cells give no prize: they raise a toast, checked below.
            if (!login && shown.groups.empty() && ++empty <= 2)
                continue;
            checkShown(shown,
                       std::string(login ? "daily" : "timed") + " prize of cell " + std::to_string(cell));
        }
    }
    // The design's window, a wide one and the smallest the game runs in.
    for (const ke::Size visible : {ke::Size(800, 480), ke::Size(1024, 600), ke::Size(320, 240)}) {
        stage(visible);
        const std::string size = std::to_string(static_cast<int>(visible.width)) + "x" +
                                 std::to_string(static_cast<int>(visible.height));
        checkShown(ScreenCatalog::toasts(*m_stage), "toasts in " + size);
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, DialogTextBoxTest, ::testing::ValuesIn(screenLanguages()),
                         [](const ::testing::TestParamInfo<ScreenLanguage>& info) { return std::string(info.param.code); });

} // namespace
