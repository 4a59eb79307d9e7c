#pragma once
// The application object and session store of the whole client. Exactly one exists per process;
// screens reach it through GameApp::shared(). Its methods are spread over files by concern:
//   GameApp.cpp          construction, launch, lifecycle, sound, waiting dialog, network error
//   GameAppSettings.cpp  local settings and the saved login
//   GameAppRules.cpp     name tables and small game rules
//   GameAppNetwork.cpp   ReadCB (the response dispatcher) and startLogin (command 1)
//   GameAppShop.cpp      showItemBuy (the shop purchases)
//
// Requests are sent by the request:: functions of net/requests/, one file per message family;
// screens call those and never name a command code:
//   app.showNetworkDialog();          // where the command's screen waits for it
//   request::takeGift(app.outbox(), *gift);   // nLength, nCommand, nParam on the shared header
// Responses are handled by the families of net/handlers/, registered in net/Dispatcher.cpp.

#include "platform/Application.hpp"
#include "platform/Node.hpp"
#include "platform/Ref.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace wire {
class BodyWriter;
}
namespace request {
class Outbox;
}
struct ReceivedPacket;
class HandlerTable;
class Screens;

class HVNetworkBrg;
class XOREncrypt;
class PopupLayer;
class MainMenu;
class GameMain;
class CardInfo;
class BattleShipInfo;
class LeagueInfo;
class AuctionInfo;
class ShopInfoList;

class GameApp : public nv::Application {
public:
    GameApp();
    ~GameApp() override;

    // The process-wide pointer the constructor sets; null when no GameApp exists (the
    // destructor clears it, so a test can build a fresh one).
    static GameApp* shared();

    // Engine lifecycle.
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // ---- Waiting dialog and network error -----------------------------------------------------
    // Shows the waiting dialog on the running scene unless one is already shown (its 30-second
    // timer is then left running, not restarted).
    void showNetworkDialog();
    // Removes the waiting dialog (also its timed-out form) when one is shown; safe otherwise.
    void hideNetworkDialog();
    // The waiting dialog for the next request of a chain, as hideNetworkDialog() then
    // showNetworkDialog() would leave it (on top, a fresh 30-second timer), keeping the dialog on
    // screen when it can stand in for a new one instead of building another.
    void renewNetworkDialog();
    bool isNetworkDialogShown() const;
    // Removes the waiting dialog and shows the one-button "네트워크 에러" popup on the battle
    // scene while one exists, else on the lobby; its button reconnects.
    void showNetworkError();

    // ---- Bridge callbacks (registered with HVNetworkBrg at construction) ----------------------
    void ConnectCB(bool ok);           // ok: connected, logs in; else the network-error popup
    void DisconnectCB(bool result);    // always the network-error popup
    void ReadCB(const ReceivedPacket& packet);   // the response dispatcher (GameAppNetwork.cpp)
    void WriteCB(int written);         // registered, does nothing
    // The handler table ReadCB consults; built with every family at construction. Tests may add
    // or replace handlers on it.
    HandlerTable& handlers() { return *m_pHandlers; }

    // ---- Screens ------------------------------------------------------------------------------
    // The screens as the session reaches them (net/views/Screens.hpp). Until the screen layer
    // installs its own (installScreens), every view is absent and no scene can be built.
    Screens& screens() const { return *m_pScreens; }
    void setScreens(std::unique_ptr<Screens> screens);
    // Connects again (the waiting dialog's timed-out box); the login follows the connection.
    void reconnect();

    // The notice board closed (or there was none): waiting dialog, then command 53.
    void closeNoticeCB();

    // ---- Requests on the shared header --------------------------------------------------------
    // The sending end the request:: functions are given: m_header and the bridge.
    request::Outbox& outbox() { return *m_pOutbox; }
    // Writes nLength = length and nCommand = command into m_header (every other header byte
    // keeps what earlier requests left there) and hands header and body to the bridge. A body of
    // length 0 goes out as no body. Returns false when nothing was sent.
    bool sendRequest(int16_t command, const unsigned char* body = nullptr, int length = 0);
    // The same, also writing nParam.
    bool sendRequest(int16_t command, const unsigned char* body, int length, int32_t nParam);
    bool sendRequest(int16_t command, const wire::BodyWriter& body);
    bool sendRequest(int16_t command, const wire::BodyWriter& body, int32_t nParam);
    // Command 1 with its own complete header (request::login).
    void startLogin();

    // ---- Shop purchases (GameAppShop.cpp) -----------------------------------------------------
    // Buys the catalogue item with this code: closes the lobby's popup layer, shows the waiting
    // dialog and sends 40, 41, 44 or 45 (amount and price in the body), after the mineral check
    // where the item is paid in minerals. A refused or unknown purchase hides the dialog again.
    void showItemBuy(int code);
    // The shop catalogue's record of this code; nullptr when the catalogue has none.
    ShopInfoList* catalogueItem(int code) const;

    // ---- Sound --------------------------------------------------------------------------------
    // Stops the music that plays, then starts `path` looping when music is switched on.
    void Sound_Bgm_Start(const std::string& path);
    void Sound_Bgm_Stop();
    // Plays `path` once when effects are switched on.
    void Sound_Effect_Start(const std::string& path);
    void Sound_Effect_Stop();
    void setM_nMusic(int on) { m_nMusic = on; }
    int getM_nMusic() const { return m_nMusic; }
    void setM_nSound(int on) { m_nSound = on; }
    int getM_nSound() const { return m_nSound; }

    // ---- Connection and protocol -------------------------------------------------------------
    int m_nDeviceId = 0;
    // The waiting dialog on screen, or none. Weak: whoever removes the layer (hideNetworkDialog,
    // its own reconnect button, a scene being torn down) leaves no dangling link behind.
    nv::WeakRef<PopupLayer> m_pNetworkDialog;
    std::unique_ptr<HVNetworkBrg> m_pNetwork;
    unsigned char m_header[16] = {};            // shared request header
    std::unique_ptr<request::Outbox> m_pOutbox; // m_header and m_pNetwork, for the requests
    bool m_bConnected = false;
    bool m_bLoggedIn = false;
    unsigned char m_szLoginId[20] = {};
    unsigned char m_szLoginPw[20] = {};
    std::string m_pTypedId;                     // texts typed on the login form
    std::string m_pTypedPw;
    std::unique_ptr<XOREncrypt> m_pXOR;

    // ---- Local settings mirrors ---------------------------------------------------------------
    int m_nMusic = 1, m_nSound = 1;
    int m_nBossInfo = 0, m_nTobulInfo = 0, m_nSkipInfo = 0;
    int m_nFirstLeague = 0, m_nFirstShip = 0, m_nFirstCrew = 0, m_nFirstRepair = 0;
    int m_nFirstTraining = 0, m_nFirstRank = 0, m_nFirstShop = 0, m_nFirstOption = 1;
    int m_nSaveId = 0, m_nSavePass = 0;
    std::string m_strSavedId, m_strSavedPass;

    // ---- Account ------------------------------------------------------------------------------
    int m_nCaptainNo = -1;
    int m_nUserKey = -1;
    std::string m_strCaptainName;
    int m_nLevel = 0, m_nExp = 0;
    int m_nBattleCount = 0, m_nWinCount = 0, m_nLoseCount = 0;
    int m_nVipLevel = 0;
    int m_nGold = 0, m_nMineral = 0;
    int m_nFuel = 0, m_nFuelMax = 0, m_nFuelCan = 0;
    int m_nCrewCost = 0, m_nCrewCostMax = 0;
    int m_nCrewMax = 40, m_nShipMax = 5;
    int m_nLeague = 0;
    std::array<int, 6> m_nWeaponHp{};
    int m_nBattleExp = 0;
    std::array<float, 4> m_fBattleConst{0.47f, 0.04f, 2.01f, 0.02f};
    std::array<int, 6> m_nStatUp{};
    int m_nEnchantPrice = 0;
    int m_nShopKind = 0;
    int m_nAuctionPrice = 0, m_nAuctionCardNo = 0;
    int m_nNoticeOn = 0;
    std::string m_strEnemyName;

    // ---- Collections (retain their records) ---------------------------------------------------
    nv::RefPtr<nv::RefArray<CardInfo>> m_pCardList;
    nv::RefPtr<nv::RefArray<BattleShipInfo>> m_pShipList;
    nv::RefPtr<nv::RefArray<nv::Ref>> m_pViewList;          // cards or ships of the lobby list
    nv::RefPtr<nv::RefArray<LeagueInfo>> m_pLeagueRankList;
    nv::RefPtr<nv::RefArray<CardInfo>> m_pDrawCardList;
    nv::RefPtr<nv::RefArray<BattleShipInfo>> m_pDrawShipList;
    nv::RefPtr<nv::RefArray<AuctionInfo>> m_pAuctionList;
    nv::RefPtr<nv::RefArray<CardInfo>> m_pAuctionCardList;
    nv::RefPtr<nv::RefArray<ShopInfoList>> m_pShopList;

    // ---- Links and transient state ------------------------------------------------------------
    // The lobby scene (it lives for the whole run) and the battle scene while one exists. Both are
    // owned by the director; these weak links read null once their scene is gone, whoever took it
    // down.
    nv::WeakRef<MainMenu> m_pMainMenu;
    nv::WeakRef<GameMain> m_pGameMain;
    nv::RefPtr<ShopInfoList> m_pShopItem;
    bool m_bShipUpgraded = false;
    bool m_bCrewChanged = false;

    // ---- Local settings and saved login -------------------------------------------------------
    void LoadConfigFile();
    void SaveConfigFile();
    void LoadFirstFile();
    void SaveFirstFile();
    void loadIdPass();
    void saveIdPass();

    // ---- Name tables and game rules -----------------------------------------------------------
    std::array<std::string, 52> m_strCardNames;
    std::string getCardName(int character) const;
    void cardNameSetting();
    int compareCardName(const std::string& name) const;
    std::string getBattleShipName(int type) const;
    int getCost(const CardInfo* card) const;
    int checkBuffPoint(const CardInfo* card, const nv::RefArray<CardInfo>& list) const;
    int getAccountEXP() const;
    int getCardGrade(int ability) const;
    std::string get_GradeStar(int ability) const;
    bool strCheck(const std::string& text, int mode) const;
    int tutorialMode(int unused);
    // The lobby's current menu number (MainMenu::currentMenu; -1 none, 1 league ... 9 option),
    // -1 while there is no lobby.
    int currentLobbyMenu() const;
    std::string trim_left(const std::string& s) const;
    std::string trim_right(const std::string& s) const;

private:
    std::unique_ptr<HandlerTable> m_pHandlers;
    std::unique_ptr<Screens> m_pScreens;
};
