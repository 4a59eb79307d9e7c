#pragma once
// The application object of the whole client. Exactly one exists per process; screens reach it
// through GameApp::shared(). It holds the session's plain data (SessionData, whose fields it
// carries under their own names), owns the bridge, the scrambler and the sending end, and is the
// thin entry point of the operations the screens call; the work lives in parts of one concern:
//   GameApp.cpp          construction, launch, lifecycle, sound, waiting dialog, network error
//   LocalSettings.cpp    local settings and the saved login (settings::)
//   GameAppRules.cpp     name tables and small game rules (over rules:: and the content tables)
//   GameAppNetwork.cpp   ReadCB (the response dispatcher) and startLogin (command 1)
//   GameAppShop.cpp      showItemBuy (the shop purchases)
//   SessionLists.cpp     look-ups over the display list and the shop catalogue (session::)
// The screens are reached only through the views the screen layer installs (screens()).
//
// Requests are sent by the request:: functions of net/requests/, one file per message family;
// screens call those and never name a command code:
//   app.showNetworkDialog();          // where the command's screen waits for it
//   request::takeGift(app.outbox(), *gift);   // nLength, nCommand, nParam on the shared header
// Responses are handled by the families of net/handlers/, registered in net/Dispatcher.cpp.

#include "app/SessionData.hpp"
#include "platform/Application.hpp"
#include "platform/Ref.hpp"

#include <memory>
#include <string>

namespace request {
class Outbox;
}
struct ReceivedPacket;
class HandlerTable;
class Screens;

class HVNetworkBrg;
class XOREncrypt;
class CardInfo;
class ShopInfoList;

class GameApp : public nv::Application, public SessionData {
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

    // The notice board closed (or there was none): waiting dialog, then command 53.
    void closeNoticeCB();

    // ---- Requests on the shared header --------------------------------------------------------
    // The sending end the request:: functions are given: m_header and the bridge.
    request::Outbox& outbox() { return *m_pOutbox; }
    // Command 1 with its own complete header (request::login).
    void startLogin();

    // ---- Shop purchases (GameAppShop.cpp) -----------------------------------------------------
    // Buys the catalogue item with this code: closes the lobby's popup layer, shows the waiting
    // dialog and sends 40, 41, 44 or 45 (amount and price in the body), after the mineral check
    // where the item is paid in minerals. A refused or unknown purchase hides the dialog again.
    void showItemBuy(int code);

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

    // ---- Owned services ---------------------------------------------------------------------
    std::unique_ptr<HVNetworkBrg> m_pNetwork;
    std::unique_ptr<XOREncrypt> m_pXOR;
    std::unique_ptr<request::Outbox> m_pOutbox; // m_header and m_pNetwork, for the requests

    // ---- Local settings and saved login (settings::, LocalSettings.hpp) ------------------------
    void LoadConfigFile();
    void SaveConfigFile();
    void LoadFirstFile();
    void SaveFirstFile();
    void loadIdPass();
    void saveIdPass();

    // ---- Name tables and game rules -----------------------------------------------------------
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
    // The waiting dialog's retry: the application in charge when the button is pressed connects
    // again; the login follows the connection.
    static void retryConnection();

    std::unique_ptr<HandlerTable> m_pHandlers;
    std::unique_ptr<Screens> m_pScreens;
};
