#pragma once
// The lobby scene: everything outside a battle happens on it. It starts with the logo, the
// opening story and the title forms, and once the account is loaded becomes the main screen: a
// scrolling background, the resource bar, eight bottom menu buttons and the option button.
// Exactly one screen layer (league, battleship, ...) is shown at a time, inside `menuLayer`.
//
// It lives for the whole run (the battle scene is pushed over it and popped again). The
// dispatcher reaches it through GameApp::m_pMainMenu.
//
// Node fields are weak links to children of the scene: they read null once the node is gone, so
// a removed screen never leaves a dangling pointer behind.
//
// Methods are spread over files by concern:
//   MainMenu.cpp             scene factory, initialisation, shared close callbacks, popup layer 2
//   MainMenuMain.cpp         startMain, background, menu switch, option button, one-second timer
//   MainMenuResourceBar.cpp  resource bar, experience bar, crew cost, timer labels, damage label
//   MainMenuExitDialog.cpp   back key and the exit dialog
//   the sections marked below belong to the screens that add them.

#include "platform/EditBox.hpp"
#include "platform/Label.hpp"
#include "platform/Layer.hpp"
#include "platform/Menu.hpp"
#include "platform/Scene.hpp"
#include "platform/ScrollView.hpp"
#include "platform/Sprite.hpp"
#include "platform/TableView.hpp"

#include <array>
#include <memory>
#include <string>

class GameApp;
class GenericP;
class LeagueLayer;
class AuctionLayer;
class CrewLayer;
class RankLayer;
class RepairLayer;
class ShopLayer;
class TrainingLayer;
class BattleShipLayer;
class OptionLayer;
class CardInfo;
class BattleShipInfo;
class ShopInfoList;

class MainMenu : public nv::Layer {
public:
    // Menu numbers (`currentMenu`; the bottom buttons carry them as tags).
    enum MenuNumber : int {
        kMenuNone = -1,
        kMenuLeague = 1,
        kMenuBattleShip = 2,
        kMenuCrew = 3,
        kMenuRepair = 4,
        kMenuTraining = 5,
        kMenuRanking = 6,
        kMenuShop = 7,
        kMenuAuction = 8,
        kMenuOption = 9,
    };
    static constexpr int kMenuLayerZ = 20;
    static constexpr int kPopupLayer2Z = 10000;
    static constexpr int kExitDialogZ = 90000000;
    static constexpr int kLoginBackgroundTag = 505;   // removed by startMain
    static constexpr float kTextBoxAway = 400.0f;     // how far the exit dialog moves text boxes

    // A scene holding one new, initialised MainMenu.
    static nv::RefPtr<nv::Scene> scene();
    // The MainMenu inside a scene made by scene(), or null.
    static MainMenu* fromScene(nv::Scene* scene);

    ~MainMenu() override;

    // ---- Lobby core (Part of this file set) -------------------------------------------------
    bool init();
    void startMain();
    void initMainMenuBG();
    void initGameStart();                       // command 80, empty body
    void menuCallBack(nv::Node* sender);        // sender tag = menu number
    void optionLayerCall(nv::Node* sender);
    void createMenuLayer();
    void removeMenuLayer();
    void unSelectedMenu();
    void removeTableView();
    void hidePopup2();
    void newPopupLayer2();
    // Close callbacks shared by the popups of many screens.
    void removeHidePopup2(nv::Node* sender);
    void genericCloseCallBack(nv::Node* sender);
    void networkErrorCallBack(nv::Node* sender);
    void gameCheckCB(nv::Node* sender);
    void removeHidepopup2(nv::Node* sender);
    void chageRepairLabel();
    void checkProduct(float elapsed);
    // Starts checkProduct every second unless it already runs for this lobby.
    void startProductTimer();
    void reDrawLabelAtlas();
    void drawExpBar();
    int getMyCrewCost() const;
    // Writes damageLabel: 100 - (sum of the six weapon conditions) / 6.
    void setWeaponDamage();
    // Back key and the exit dialog.
    void keyBackClicked() override;
    void dialogCB(nv::Node* sender);
    // Touches are enabled for the lobby, but the layer itself does nothing with them.
    bool onTouchBegan(const nv::Touch& touch) override;

    // ---- Title, login and join (title screens) ------------------------------------------------
    void loadLogo();
    void startOpening(nv::Node* logo);
    void showOpening();
    void storyView(nv::Node* page);
    void startTitle(nv::Node* sender);
    void showLogin(int state);
    void removeEditBox();
    void hideTitle();
    void stateLogin(nv::Node* sender);
    void stateLoginJoin(nv::Node* sender);
    void stateLoginName(nv::Node* sender);
    void stateYakgwan(nv::Node* sender);
    void agreeYakgwan(nv::Node* sender);
    void yakgwanCallBack(nv::Node* sender);
    void saveToggleCallBack(nv::Node* sender);
    void joinContinue();
    void updateCheckPopup(const std::string& url);
    void updateClick1(nv::Node* sender);
    void updateClick2(nv::Node* sender);

    // ---- League screen ------------------------------------------------------------------------
    // Creates the league screen, stores it in leagueLayer and adds it to menuLayer.
    void createLeagueLayer();
    // The fuel bar of the resource bar: the fuel-can popup.
    void oilBoxPopup(nv::Node* sender);

    // ---- First popup, gifts, received items ---------------------------------------------------
    // (the first popup after the starter ship, the gift window, received cards and ships)

    // ---- Card views ---------------------------------------------------------------------------
    // (the one way cards and ships are shown in the lobby)

    // ---- Battle return ------------------------------------------------------------------------
    // (what the lobby does when the battle scene closes)

    // ==== Fields, in declaration order ==========================================================

    // Screen layers and containers.
    nv::WeakRef<nv::Layer> exitDialogLayer;
    nv::WeakRef<nv::Layer> menuLayer;
    nv::WeakRef<LeagueLayer> leagueLayer;
    nv::WeakRef<AuctionLayer> auctionLayer;
    nv::WeakRef<CrewLayer> crewLayer;
    nv::WeakRef<RankLayer> rankLayer;
    nv::WeakRef<RepairLayer> repairLayer;
    nv::WeakRef<ShopLayer> shopLayer;
    nv::WeakRef<TrainingLayer> trainingLayer;
    nv::WeakRef<BattleShipLayer> battleShipLayer;
    nv::WeakRef<OptionLayer> optionLayer;
    nv::WeakRef<nv::Scene> exitDialogScene;
    GameApp* app = nullptr;
    std::unique_ptr<GenericP> popup;

    // Flags.
    bool loginRequested = false;
    bool productTimerStarted = false;
    bool shopToFuelCans = false;

    // Navigation and list state.
    int currentMenu = kMenuNone;
    int listKind = 1;
    int repairTimer = 60;
    int fuelTimer = 300;
    int selectedRow = 0;

    // Screen geometry.
    nv::Size winSize;

    // Title screen.
    nv::WeakRef<nv::Node> titleLayer;
    nv::WeakRef<nv::Sprite> saveCheckIcon;
    nv::WeakRef<nv::Sprite> termsCheckIcon;
    nv::WeakRef<nv::EditBox> idBox;
    nv::WeakRef<nv::EditBox> passwordBox;
    nv::WeakRef<nv::EditBox> nameBox;

    // Overlays.
    nv::WeakRef<nv::Layer> popupLayer2;
    nv::WeakRef<nv::Layer> tutoLayer;
    nv::WeakRef<nv::TableView> tableView;
    bool termsAgreed1 = false;

    // Resource bar.
    nv::WeakRef<nv::Sprite> xpBar;
    nv::WeakRef<nv::LabelAtlas> levelLabel;
    nv::WeakRef<nv::LabelAtlas> vipLevelLabel;
    nv::WeakRef<nv::LabelAtlas> fuelLabel;
    nv::WeakRef<nv::LabelAtlas> fuelCanLabel;
    nv::WeakRef<nv::LabelAtlas> costLabel;
    nv::WeakRef<nv::LabelAtlas> goldLabel;
    nv::WeakRef<nv::LabelAtlas> mineralLabel;
    nv::WeakRef<nv::LabelAtlas> crewCountLabel;
    nv::WeakRef<nv::LabelAtlas> damageLabel;
    nv::WeakRef<nv::MenuItemImage> leagueButton;
    nv::WeakRef<nv::MenuItemImage> battleShipButton;
    nv::WeakRef<nv::MenuItemImage> crewButton;
    nv::WeakRef<nv::MenuItemImage> repairButton;
    nv::WeakRef<nv::MenuItemImage> trainingButton;
    nv::WeakRef<nv::MenuItemImage> rankingButton;
    nv::WeakRef<nv::MenuItemImage> shopButton;
    nv::WeakRef<nv::MenuItemImage> auctionButton;
    nv::WeakRef<nv::Label> fuelTimerLabel;
    nv::WeakRef<nv::LabelAtlas> leagueTimerLabel;
    nv::WeakRef<nv::LabelAtlas> repairTimerLabel;
    std::string updateUrl;
    nv::WeakRef<nv::ScrollView> termsView;

    // Gun-position overview, gift window (first popup and gifts; card views use them too).
    std::array<nv::WeakRef<nv::MenuItem>, 5> cannonButtons;   // front, upper, lower, left, right
    std::array<nv::WeakRef<nv::Node>, 3> cannonCardSlots;     // left, middle, right
    nv::WeakRef<nv::Label> buffLabel;
    nv::RefPtr<ShopInfoList> giftItem;

    // Main-screen nodes that are not named above: the bars and the option button. Kept so a
    // second startMain (after a reconnection) rebuilds the main screen instead of stacking one.
    nv::WeakRef<nv::Node> mainScreenLayer;
    nv::WeakRef<nv::MenuItemImage> optionButton;

    // Glyph sheet of the number labels.
    static constexpr const char* kNumberSheet = "image/number.png";
    static constexpr int kNumberGlyphW = 15, kNumberGlyphH = 20;

protected:
    MainMenu() = default;
};
