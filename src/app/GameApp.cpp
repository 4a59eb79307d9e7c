// The application object: construction of the session, launch, background and foreground, the
// sound helpers, the waiting dialog, the network-error popup and the bridge callbacks.

#include "app/GameApp.hpp"

#include "app/AppConfig.hpp"
#include "app/LocalSettings.hpp"
#include "model/AuctionInfo.hpp"
#include "model/BattleShipInfo.hpp"
#include "model/CardInfo.hpp"
#include "model/LeagueInfo.hpp"
#include "model/ShopInfoList.hpp"
#include "net/Dispatcher.hpp"
#include "net/HVNetworkBrg.hpp"
#include "net/JavaSide.hpp"
#include "net/XOREncrypt.hpp"
#include "net/requests/InventoryRequests.hpp"
#include "net/views/BattleView.hpp"
#include "net/views/LobbyView.hpp"
#include "net/views/Screens.hpp"
#include "net/requests/Outbox.hpp"
#include "wire/Commands.hpp"
#include "wire/HVUtil.hpp"
#include "platform/Director.hpp"
#include "platform/Log.hpp"
#include "platform/SoundEngine.hpp"

#include <cstring>

namespace {

GameApp* g_app = nullptr;

constexpr const char* kNetworkErrorTitle = "네트워크 에러";
constexpr const char* kNetworkErrorText = "네트워크 상태를 확인해 주세요.";

// The screens before the screen layer installs its own: nothing is up and nothing can be built.
class NoScreens final : public Screens {
public:
    nv::RefPtr<nv::Scene> lobbyScene() override
    {
        nv::log("GameApp: no screens installed; there is no lobby to run");
        return nullptr;
    }
    BattleView* openBattle() override { return nullptr; }
    LobbyView* lobby() override { return nullptr; }
    SignInView* signIn() override { return nullptr; }
    FleetView* fleet() override { return nullptr; }
    ShopView* shop() override { return nullptr; }
    AuctionView* auction() override { return nullptr; }
    BattleView* battle() override { return nullptr; }
    void showNetworkDialog(std::function<void()> /*retry*/) override
    {
        nv::log("showNetworkDialog: no scene to show the waiting dialog on");
    }
    void hideNetworkDialog() override {}
    void renewNetworkDialog(std::function<void()> retry) override { showNetworkDialog(std::move(retry)); }
    void showGameEndVerdict(const std::string& /*text*/) override {}
};

} // namespace

GameApp* GameApp::shared()
{
    return g_app;
}

GameApp::GameApp() : m_pScreens(std::make_unique<NoScreens>())
{
    // 1. The process-wide pointer.
    g_app = this;

    // 2 and 3: the settings mirrors and the account start from the member initialisers.

    // 4. The bridge. A phone or desktop JVM selected the JNI side when the library was loaded,
    // the desktop runner and the tests select theirs before the application is built. Without
    // one every call of the bridge fails and says so in the log.
    if (!javaSide())
        nv::log("GameApp: no Java side selected; the bridge cannot reach a server");
    m_pNetwork = std::make_unique<HVNetworkBrg>(AppConfig::instance().serverHost);
    m_pNetwork->SetNetworkLib([this](bool ok) { ConnectCB(ok); }, [this](bool result) { DisconnectCB(result); },
                              [this](const ReceivedPacket& packet) { ReadCB(packet); },
                              [this](int written) { WriteCB(written); });

    // 5. The shared header.
    m_nDeviceId = m_pNetwork->getIdentifier(0);
    std::memset(m_header, 0, sizeof m_header);
    HVUtil::reverseIntToByte4(m_header, m_nDeviceId, m_pNetwork->m_nPosId);
    m_pOutbox = std::make_unique<request::Outbox>(m_header, *m_pNetwork);

    // 6. Login fields, scrambler, collections.
    std::memset(m_szLoginId, 0, sizeof m_szLoginId);
    std::memset(m_szLoginPw, 0, sizeof m_szLoginPw);
    m_pXOR = std::make_unique<XOREncrypt>(*m_pNetwork);
    // A missing or wrongly sized table is logged by name here, at start.
    m_pXOR->useTable(AppConfig::instance().loadKeyTable());
    m_pCardList = nv::makeRef<nv::RefArray<CardInfo>>();
    m_pShipList = nv::makeRef<nv::RefArray<BattleShipInfo>>();
    m_pViewList = nv::makeRef<nv::RefArray<nv::Ref>>();
    m_pLeagueRankList = nv::makeRef<nv::RefArray<LeagueInfo>>();
    m_pDrawCardList = nv::makeRef<nv::RefArray<CardInfo>>();
    m_pDrawShipList = nv::makeRef<nv::RefArray<BattleShipInfo>>();
    m_pAuctionList = nv::makeRef<nv::RefArray<AuctionInfo>>();
    m_pAuctionCardList = nv::makeRef<nv::RefArray<CardInfo>>();
    m_pShopList = nv::makeRef<nv::RefArray<ShopInfoList>>();

    m_pHandlers = std::make_unique<HandlerTable>(buildHandlerTable());
}

GameApp::~GameApp()
{
    // The dialog and the lobby keep a pointer to this object; neither may use it afterwards.
    hideNetworkDialog();
    m_pScreens.reset();
    m_pMainMenu = nullptr;
    m_pGameMain = nullptr;

    // The scrambler uses the bridge; the bridge clears the process-wide callbacks.
    m_pOutbox.reset();
    m_pXOR.reset();
    m_pNetwork.reset();
    m_pHandlers.reset();

    if (g_app == this)
        g_app = nullptr;
}

// ---- Lifecycle ----------------------------------------------------------------------------------

bool GameApp::applicationDidFinishLaunching()
{
    auto& director = nv::Director::instance();
    nv::Size frame = director.getFrameSize();
    nv::log("winSize1 X : %f // Y : %f", static_cast<double>(frame.width), static_cast<double>(frame.height));

    // The picture is stretched to the screen, whatever its proportions.
    director.setDesignResolutionSize(800, 480, nv::ResolutionPolicy::ExactFit);
    nv::Size win = director.getWinSize();
    nv::log("winSize2 X : %f // Y : %f", static_cast<double>(win.width), static_cast<double>(win.height));

    director.setDisplayStats(false);
    director.setAnimationInterval(1.0 / 60.0);

    nv::RefPtr<nv::Scene> lobby = m_pScreens->lobbyScene();
    if (!lobby)
        return false;
    director.runWithScene(lobby);
    return true;
}

void GameApp::applicationDidEnterBackground()
{
    nv::Director::instance().stopAnimation();
    if (m_nMusic == 1) {
        auto& sound = nv::SoundEngine::instance();
        sound.pauseBackgroundMusic();
        sound.pauseAllEffects();
    }
}

void GameApp::applicationWillEnterForeground()
{
    nv::Director::instance().startAnimation();
    if (m_nMusic == 1) {
        auto& sound = nv::SoundEngine::instance();
        sound.resumeBackgroundMusic();
        sound.resumeAllEffects();
    }
}

// ---- Local settings and saved login -------------------------------------------------------------

void GameApp::LoadConfigFile() { settings::loadConfig(*this); }
void GameApp::SaveConfigFile() { settings::saveConfig(*this); }
void GameApp::LoadFirstFile() { settings::loadFirstVisits(*this); }
void GameApp::SaveFirstFile() { settings::saveFirstVisits(*this); }
void GameApp::loadIdPass() { settings::loadLogin(*this); }
void GameApp::saveIdPass() { settings::saveLogin(*this); }

// ---- Sound --------------------------------------------------------------------------------------

void GameApp::Sound_Bgm_Start(const std::string& path)
{
    auto& sound = nv::SoundEngine::instance();
    // Stopped whatever the switch says: with music off nothing may keep playing.
    if (!sound.backgroundMusic().empty())
        sound.stopBackgroundMusic();
    if (m_nMusic == 1)
        sound.playBackgroundMusic(path, true);
}

void GameApp::Sound_Bgm_Stop()
{
    auto& sound = nv::SoundEngine::instance();
    if (!sound.backgroundMusic().empty())
        sound.stopBackgroundMusic();
}

void GameApp::Sound_Effect_Start(const std::string& path)
{
    if (m_nSound == 1)
        nv::SoundEngine::instance().playEffect(path);
}

void GameApp::Sound_Effect_Stop()
{
    nv::SoundEngine::instance().stopAllEffects();
}

// ---- Waiting dialog and network error ------------------------------------------------------------

void GameApp::setScreens(std::unique_ptr<Screens> screens)
{
    m_pScreens = screens ? std::move(screens) : std::make_unique<NoScreens>();
}

// It looks the application up when pressed: a dialog node may be kept past the application that
// showed it. The login that follows a successful connection is the bridge callback's business.
void GameApp::retryConnection()
{
    if (GameApp* app = shared(); app && app->m_pNetwork)
        app->m_pNetwork->connect();
}

void GameApp::showNetworkDialog()
{
    if (!m_pNetworkDialog)
        m_pScreens->showNetworkDialog(retryConnection);
}

void GameApp::hideNetworkDialog()
{
    if (m_pScreens)
        m_pScreens->hideNetworkDialog();
    m_pNetworkDialog.reset();
}

void GameApp::renewNetworkDialog()
{
    m_pScreens->renewNetworkDialog(retryConnection);
}

bool GameApp::isNetworkDialogShown() const
{
    return static_cast<bool>(m_pNetworkDialog);
}

void GameApp::showNetworkError()
{
    hideNetworkDialog();
    if (BattleView* battle = m_pScreens->battle()) {
        battle->showNetworkError(kNetworkErrorTitle, kNetworkErrorText);
        return;
    }
    LobbyView* lobby = m_pScreens->lobby();
    if (!lobby || !lobby->showNetworkError(kNetworkErrorTitle, kNetworkErrorText))
        nv::log("showNetworkError: no scene to show the network error on");
}

// ---- Bridge callbacks ----------------------------------------------------------------------------

void GameApp::ConnectCB(bool ok)
{
    m_bConnected = ok;
    if (ok)
        startLogin();
    else
        showNetworkError();
}

void GameApp::DisconnectCB(bool /*result*/)
{
    m_bConnected = false;
    showNetworkError();
}

void GameApp::WriteCB(int /*written*/) {}

void GameApp::closeNoticeCB()
{
    showNetworkDialog();
    request::giftCheck(outbox());
}
