// The lucky draw: a light runs around a ring of eight prize cells and stops on a weighted random
// prize; the login draw once a day, the timed draw three times a day with a ten-minute wait.
#pragma once

#include "engine/scene/Layer.h"

#include <vector>

class BlessSprite;

namespace ke {
class HttpClient;
class HttpResponse;
class LabelBMFont;
class Menu;
class Node;
class Ref;
class Scene;
class Sprite;
} // namespace ke

/**
 * Built by scene(login) on the login tab or the timed tab. While on stage it observes
 * "UPDATE_TIME_BLESS_TIME" (once a second, from the countdown node) and checks every frame for the
 * host's network answer that starts a draw.
 */
class BlessScene : public ke::Layer {
public:
    static constexpr int kTopBorderTag = 300;
    static constexpr int kLoginTabTag = 100;
    static constexpr int kTimeTabTag = 101;
    static constexpr int kBackTag = 103;
    static constexpr int kDrawTag = 104;
    static constexpr int kCells = 8;
    static constexpr float kStepSeconds = 0.3f;
    static constexpr int kTimedWaitSeconds = 600;

    static ke::Scene* scene(bool login);
    static BlessScene* create(bool login);
    ~BlessScene() override;

    bool initWithIsLogin(bool login);
    void onEnter() override;
    void onExit() override;
    void keyBackClicked() override;

    /** Asks the ranking server for its date (tag "requesetServerDate"). */
    void requestServerDate();
    void serverDateCallBack(ke::HttpClient* client, ke::HttpResponse* response);

    void initData();
    void initSprite();
    void initMenu();
    void doMenu(ke::Ref* sender);
    /** Starts a draw on the shown tab (after the host said the network is there). */
    void blessStart();
    /** One step of the light. */
    void rollTwoRing();
    /** Both count labels to " x%d" of the counts now. */
    void updateLoginTimeBlessTimes();
    /** Once a second: the timed draw's countdown. */
    void updateTimeBlessTime(ke::Ref* sender);

    /** The ring index a draw of `r` (0..98) stops on, for the login or the timed table. */
    static int ringIndexFor(bool login, int r);

    // ---- state (read by tests and scripts) --------------------------------------------------
    bool isLoginShown() const { return m_isLogin; }
    bool isRunning() const { return !m_canStart; }
    int targetStep() const { return m_target; }
    int stepCount() const { return m_step; }
    /** Lights shown by the draw so far. */
    int lightsShown() const { return m_lights; }
    const std::vector<BlessSprite*>& ring() const { return m_ring; }
    ke::LabelBMFont* countdownLabel() const { return m_countdown; }
    /** The info panel of a tab, and the title on its banner. */
    ke::Node* infoPanel(bool login) const { return login ? m_loginPanel : m_timePanel; }
    ke::LabelBMFont* bannerTitle(bool login) const { return login ? m_loginTitle : m_timeTitle; }
    ke::Menu* menu() const { return m_menu; }

protected:
    BlessScene() = default;

private:
    void showTab(bool login);
    void checkNet(float dt);
    void award(int index);
    void addTool(int tool, int amount);
    void showCountdown();
    /** Outside classic: each banner's title and count centred together inside it. */
    void fitBanners();
    /** Outside classic: the panel's texts shrunk together to end above `floor` (from `top`). */
    void fitPanelTexts(const std::vector<ke::LabelBMFont*>& lines, float top, float floor);

    /** The panel's rim at its foot and the banner's ends, which texts keep off. */
    static constexpr float kPanelRim = 16.0f;
    static constexpr float kBannerInset = 12.0f;

    std::vector<BlessSprite*> m_ring;
    bool m_isLogin = true;
    bool m_canStart = true;
    int m_step = 0;
    int m_target = 0;
    int m_lights = 0;
    bool m_waitingForNet = false;
    ke::Menu* m_menu = nullptr;
    ke::Node* m_loginHighlight = nullptr;
    ke::Node* m_timeHighlight = nullptr;
    ke::Node* m_loginPanel = nullptr;
    ke::Node* m_timePanel = nullptr;
    ke::LabelBMFont* m_loginCount = nullptr;
    ke::LabelBMFont* m_timeCount = nullptr;
    ke::LabelBMFont* m_loginTitle = nullptr;
    ke::LabelBMFont* m_timeTitle = nullptr;
    ke::LabelBMFont* m_countdown = nullptr;
    float m_topHeight = 0.0f;
    float m_gapY = 0.0f;
};
