// The headless stage of the progression tests (see ProgressionStage.h).
#include "support/ProgressionStage.h"
#include "app/ScreenRoutes.h"
#include "foundation/ServerAddress.h"
#include "support/StageSetup.h"
#include "support/UnusedPort.h"
#include "engine/net/HttpClient.h"

#include "foundation/AppState.h"
#include "foundation/ScreenShape.h"
#include "foundation/SceneRouter.h"
#include "host/HostCallLog.h"
#include "progression/MissionRecord.h"
#include "progression/ResultScene.h"

#include "engine/render/BMFontConfiguration.h"
#include "engine/scene/Director.h"
#include "engine/render/FontCache.h"
#include "engine/base/NotificationCenter.h"
#include "engine/scene/Scene.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

#include <filesystem>
#include <fstream>

ProgressionStage::ProgressionStage(const ke::Size& visible) : PackageStage("kelvane-progression", visible)
{
    m_writable = m_temp.file("writable");
    useGeneratedPackage(m_writable, m_temp.file("data"));
    HostCallLog::clear();
    SceneRouter::resetLastRoute();
    ScreenRoutes::install();
    // The main menu asks the game's services at once; here nothing answers.
    ServerAddress::setOverride("http://127.0.0.1:" + std::to_string(kt::unusedLoopbackPort()));

    kt::startGameOnce();
    setBool("music", true);
    kt::resetStartState();
    AppState& st = AppState::shared();
    st.netStateReady = false;
    st.showEvaluate = false;
    st.evaluatedToday = false;
    st.playLevelNo = 0;
    st.m_curLevel = 10;
    st.toolUseArr = {};
    st.fuhuoBought = false;
    st.payType = 0;
    // The pictures' one scale for this stage's size, as the start-up sets it.
    st.scaleX = ScreenShape::fitScale(visible);
    st.scaleY = st.scaleX;
}

ProgressionStage::~ProgressionStage()
{
    // Replies still on their way belong to this stage: dropped unhandled.
    ke::HttpClient::destroyInstance();
    ServerAddress::setOverride("");
    ke::Director::getInstance()->reset();
    ke::NotificationCenter::getInstance()->clear();
    MissionRecord::useTableFile("");
    // Pictures, sheets and fonts stay cached from stage to stage: every stage reads the same
    // package, and decoding it again for every case would make up most of the run.
    kt::releaseGameFiles();
    AppState::shared().iCurMode = -1;
}

ResultScene* ProgressionStage::showResult(bool isWin, int chapter, int position, int value, bool toolUsed)
{
    ke::Scene* scene = ResultScene::scene(isWin, chapter, position, value, toolUsed);
    auto* layer = dynamic_cast<ResultScene*>(scene->getChildren().front());
    kt::showScene(scene);
    driver().frames(2);
    return layer;
}

void ProgressionStage::makePackFolder(const std::string& folder, int count) const
{
    const std::filesystem::path dir = std::filesystem::path(m_writable) / "tmpDir" / folder;
    std::filesystem::create_directories(dir);
    for (int i = 0; i < count; ++i) std::ofstream(dir / ("pic_" + std::to_string(i) + ".kpz")) << "x";
}

void ProgressionStage::useMissionTable(const std::string& missionNums,
                                       const std::vector<std::pair<int, std::string>>& records)
{
    const std::string path = m_temp.file("mission.plist");
    std::ofstream out(path);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
        << "<key>mission_nums</key><string>" << missionNums << "</string>\n";
    for (const auto& [level, record] : records)
        out << "<key>mission_" << level << "</key><string>" << record << "</string>\n";
    out << "</dict>\n</plist>\n";
    out.close();
    MissionRecord::useTableFile(path);
}
