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
// The methods are the entry points the screens, the views and the engine call; the work lives
// in parts with one concern each, which reach the lobby through a plain reference:
//   lobby/MainMenu.cpp           scene factory, initialisation, shared close callbacks, popup layer 2
//   lobby/MainScreen.cpp         startMain, background, menu switch, option button, one-second timer
//   lobby/ResourceBar.hpp        resourcebar: the bar's labels and values, timer and damage labels
//   lobby/LobbyList.hpp          LobbyList: the list view's rows, touches and display list
//   lobby/Tutorial.hpp           tutorial: the first-visit guides as a table of steps
//   lobby/ExitDialog.cpp         back key and the exit dialog
//   title/Forms.hpp              title: one builder per form state, the text boxes' places
//   cards/CardViews.hpp          cardviews: panels, sheets, rows, list order, gun-port names
//   the sections marked below name the files of the screens that add the rest.

#include "cards/CardViews.hpp"
#include "lobby/LobbyList.hpp"
#include "platform/Actions.hpp"
#include "platform/EditBox.hpp"
#include "platform/Label.hpp"
#include "platform/Layer.hpp"
#include "platform/Menu.hpp"
#include "platform/Scene.hpp"
#include "platform/ScrollView.hpp"
#include "platform/Sprite.hpp"
#include "platform/TableView.hpp"
#include "rules/Economy.hpp"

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
class LeagueInfo;
class HVHttpRequest;
class AuctionInfo;

class MainMenu : public nv::Layer, public nv::TableViewDataSource, public nv::TableViewDelegate {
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
    // Builds the main screen. Called again after a reconnection, it replaces the main screen it
    // built before (bars, buttons, labels) instead of stacking a second one.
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
    // Popup layer 2 with its shadow, the one already open if any; freshPopupLayer2 empties it
    // first. Either returns the layer, never null.
    nv::Layer* newPopupLayer2();
    nv::Layer* freshPopupLayer2();
    // Runs a screen's tab handler from an action on the tab's button, so the answer or button
    // being handled is over before the tab is rebuilt. Nothing when the button or screen is gone.
    template <class Screen>
    static void rerunTab(nv::Node* button, const nv::WeakRef<Screen>& screen, void (Screen::*handler)(nv::Node*))
    {
        if (!button)
            return;
        button->runAction(nv::CallFuncN::create([screen, handler](nv::Node* sender) {
            if (auto* s = screen.get())
                (s->*handler)(sender);
        }));
    }
    // Close callbacks shared by the popups of many screens.
    void removeHidePopup2(nv::Node* sender);
    void genericCloseCallBack(nv::Node* sender);
    void networkErrorCallBack(nv::Node* sender);
    void gameCheckCB(nv::Node* sender);
    void removeHidepopup2(nv::Node* sender);
    void chageRepairLabel();
    void checkProduct(float elapsed);
    // Starts checkProduct every second unless it already runs for this lobby (sets
    // productTimerStarted). The fuel-timer response (49) calls it; it never runs twice.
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
    // (title/Title.cpp, title/LoginForms.cpp, title/Join.cpp) loadLogo is called at the end of
    // init().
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
    // Text rules of the forms, on UTF-8 text. strlen_ko counts a non-ASCII byte as one character
    // and skips the two bytes after it; strCheck admits ASCII letters and digits, and with
    // allowKorean also Hangul syllables (lead bytes 0xEA to 0xED).
    static int strlen_ko(const std::string& text);
    static bool strCheck(const std::string& text, bool allowKorean);

    // Story and form pieces (tags are children of the lobby; places are the boxes' places once a
    // form has slid in, where the server's answers put them back).
    static constexpr int kStoryPage3Tag = 503, kStoryPage2Tag = 502, kStoryPage1Tag = 501, kSkipButtonTag = 500;
    static constexpr float kFormSlide = 400.0f;
    static constexpr nv::Vec2 kLoginIdBoxAt{460, 212}, kLoginPasswordBoxAt{460, 162};
    static constexpr nv::Vec2 kJoinIdBoxAt{460, 220}, kJoinPasswordBoxAt{460, 170}, kJoinConfirmBoxAt{460, 120};
    static constexpr nv::Vec2 kNameBoxAt{470, 160};
    static constexpr nv::Vec2 kBoxesAway{-500, -500};   // off screen while a request runs
    // Moving the boxes to these places: title::moveBoxes and title::placeBox (title/Forms.hpp).

    // ---- League screen ------------------------------------------------------------------------
    // (FuelPopups.cpp)
    // The fuel bar of the resource bar: the fuel-can offer, or the shop when there are no cans.
    void oilBoxPopup(nv::Node* sender);
    // The offer's confirm button: closes it and uses a can (command 47).
    void flagOilCallback(nv::Node* sender);

    // ---- First popup, gifts, received items (lobby/CannonOverview.cpp, Gifts.cpp, ReceivedItems.cpp)
    // The gun-position overview a new player sees once the starter ship exists; its OK button
    // (removeFirstPopup) closes it and builds the main screen.
    void showFirstPopup();
    void removeFirstPopup(nv::Node* sender);
    // The received-item window of a waiting gift: credits minerals, gold or fuel cans at once;
    // its confirm button (tagged with the gift's kind) takes the gift through closeGift.
    void getItemWindow(ShopInfoList* item);
    void getItemCloseCallBack(nv::Node* sender);
    // Takes giftItem: 55 for a card, 56 for a ship (each after the room check), 54 otherwise.
    void closeGift(int kind);
    // Confirm of the two full-collection popups: the refused gift stays on the server and the
    // loading chain goes on to the main screen.
    void closeGiftCallBack(nv::Node* sender);
    // A card or ship handed over by a gift, and the button that asks for the next gift (53).
    void recvCardPopup(CardInfo* card);
    void recvShipPopup(BattleShipInfo* ship);
    void rewardPopupCallBack(nv::Node* sender);
    // Tags of the received card's and ship's picture and sheet in popupLayer2.
    static constexpr int kRecvPictureTag = 50;
    static constexpr int kRecvSheetTag = 51;
    // Tags in the received-item window.
    static constexpr int kItemTextTag = 60;
    static constexpr int kItemCaptionTag = 61;
    static constexpr int kItemAmountTag = 62;
    static constexpr int kItemWindowZ = 11;

    // ---- Card views ---------------------------------------------------------------------------
    // The one way cards and ships are shown in the lobby, each the entry point of its free
    // function in cardviews (cards/CardViews.hpp). None of these talks to the server.
    //
    // Card information panel: initCardInfo builds the empty panel as tagged children of `layer`,
    // setCardInfoChange fills it (the crew and training screens reuse it).
    void initCardInfo(nv::Node* layer);
    void setCardInfoChange(CardInfo* card, nv::Node* layer);
    // The stat sheet of the result popups, built on a "image/crew/crew_status.png" sprite; one
    // value is highlighted by the last strengthening (see kStatHighlight).
    void setCardStat(CardInfo* card, nv::Sprite* sheet);
    // The ship sheet of the draw, receive and upgrade results, built on a
    // "image/battleship/bg_bsstatus.png" sprite.
    void setShipStat(BattleShipInfo* ship, nv::Sprite* sheet);
    // Rows of the lobby list (tags 1 bar, 2 ability or stat sum, 3 name) and their reload twins.
    void initCardListTableView(nv::TableViewCell* cell, CardInfo* card);
    void reLoadCardListTableView(nv::TableViewCell* cell, CardInfo* card);
    void initShipChangeTableView(nv::TableViewCell* cell, BattleShipInfo* ship);
    void reLoadShipChangeTableView(nv::TableViewCell* cell, BattleShipInfo* ship);
    void initShipSellTableView(nv::TableViewCell* cell, BattleShipInfo* ship);
    void reLoadShipSellTableView(nv::TableViewCell* cell, BattleShipInfo* ship);
    void initShipUpgradeTableView(nv::TableViewCell* cell, BattleShipInfo* ship);
    void reLoadShipUpgradeTableView(nv::TableViewCell* cell, BattleShipInfo* ship);
    // Mode 1: deployed cards in formation order, then the bench in falling total ability (the
    // account's card list, in place). Other modes leave the list as it is.
    void vectorSort(int mode);
    // Mode 1: the ship in use first, then the others in falling total stat.
    void vectorShipSort(int mode);
    // Weapon and side names of a gun-port position ("전방포" ..., "좌측" / "중간" / "우측").
    static std::string getWeaponName(int position);
    static std::string getWeaponWay(int position);
    // The overview's gun-type buttons (tag 1 upper ... 4 right, anything else front).
    void selectCannonCallBack(nv::Node* sender);
    // Replaces both looks of a menu item (the screens' tab buttons).
    void changeMenuImg(nv::MenuItemImage* item, const std::string& normalImage, const std::string& selectedImage);

    // Panel, sheet and row tags and the raised stat's colour, as the card views draw them.
    static constexpr int kInfoPortraitTag = cardviews::kInfoPortraitTag;
    static constexpr int kInfoClassTag = cardviews::kInfoClassTag;
    static constexpr int kInfoNameTag = cardviews::kInfoNameTag;
    static constexpr int kInfoStarTag = cardviews::kInfoStarTag;
    static constexpr int kInfoStatTag = cardviews::kInfoStatTag;
    static constexpr int kInfoWeaponTag = cardviews::kInfoWeaponTag;
    static constexpr int kInfoCostTag = cardviews::kInfoCostTag;
    static constexpr int kInfoLevelTag = cardviews::kInfoLevelTag;
    static constexpr int kInfoEnchantTag = cardviews::kInfoEnchantTag;
    static constexpr int kInfoSideTag = cardviews::kInfoSideTag;
    static constexpr int kInfoBlankTag = cardviews::kInfoBlankTag;
    static constexpr int kInfoExpTag = cardviews::kInfoExpTag;
    static constexpr int kInfoEnchantExpTag = cardviews::kInfoEnchantExpTag;
    static constexpr int kShipStatTag = cardviews::kShipStatTag;
    static constexpr int kShipWeaponNameTag = cardviews::kShipWeaponNameTag;
    static constexpr int kShipWeaponValueTag = cardviews::kShipWeaponValueTag;
    static constexpr int kRowBarTag = cardviews::kRowBarTag;
    static constexpr int kRowValueTag = cardviews::kRowValueTag;
    static constexpr int kRowNameTag = cardviews::kRowNameTag;
    static constexpr nv::Color3B kStatHighlight = cardviews::kStatHighlight;

    // ---- Lobby list view ----------------------------------------------------------------------
    // The one list of the lobby (LobbyList.cpp): `listKind` 1 to 3 ships (change, sell,
    // upgrade), 4 to 9 cards (position change, reserve to sell, all placed first, enchant, evolve,
    // reserve), 10 ranking, 11 to 13 auction. MainMenu is its data source and delegate; each
    // of these hands the work to lobbyList.
    static constexpr int kListZ = 100;
    // Lists of kinds 1 to 9 at the right side of the screen (4 rows, 6 for kind 6); listKind is set.
    void createTableMember1();
    // Kind 10, 430 x 185 at the left side.
    void createTableRank();
    // The auction's list across the lower screen; listKind is set by the auction screen.
    void createTableAuction();
    void reloadTableView();
    // Rebuilds the display list (copies of the collections' records) for listKind 1 to 9.
    void tableViewListSetting();
    // The card collection itself in placed-first order: placed cards by rising formation
    // position, then the reserve in its previous order, as fresh copies with no marks.
    void listRange();
    nv::Size cellSizeForTable(nv::TableView* table) override;
    nv::RefPtr<nv::TableViewCell> tableCellAtIndex(nv::TableView* table, std::size_t idx) override;
    std::size_t numberOfCellsInTableView(nv::TableView* table) override;
    void tableCellTouched(nv::TableView* table, nv::TableViewCell* cell) override;
    // Rows of the auction lists (kinds 11 and 12 from m_pAuctionList, 13 from m_pAuctionCardList;
    // auction/AuctionRows.cpp). The reload twins rewrite the same children (tags 1000 to 1013).
    void initAuctionTableView(nv::TableViewCell* cell, AuctionInfo* row);
    void reLoadAuctionListTableView(nv::TableViewCell* cell, AuctionInfo* row);
    void initAuctionInfoTableView(nv::TableViewCell* cell, CardInfo* card);
    void reLoadAuctionInfoListTableView(nv::TableViewCell* cell, CardInfo* card);
    static constexpr int kAuctionRowTag = 1000;        // + 0 to 12
    static constexpr int kAuctionStateTag = 1013;
    // Rows of the ranking (list kind 10, RankLayer.cpp).
    void initRankListTableView(nv::TableViewCell* cell, LeagueInfo* row);
    void reLoadRankListTableView(nv::TableViewCell* cell, LeagueInfo* row);

    // ---- Sale and enchant confirmation (lobby/SaleConfirm.cpp) ----------------------------------
    // OK of the "선원 판매", "함선 판매" and "선원 강화" popups: 23 on the battleship screen, 39 on
    // the training screen (after the gold check), 32 anywhere else.
    void cardSellOKCallBack(nv::Node* sender);
    // The two-button popup of those confirmations: OK as cardSellOKCallBack, cancel closes.
    void confirmSale(const std::string& title, const std::string& text);
    // A sale completed: the selling screen's sale tab is rebuilt from the changed lists.
    void showSellCardFinish();

    // ---- Draw sequence (shop/DrawSequence.cpp) ------------------------------------------------
    // After a draw: the effect, then each drawn card (then ship) with its sheet; OK shows the
    // next one, and after the last the shop's crew tab again.
    void setDrawAni();
    void drawAniCallBack(nv::Node* sender);
    void drawCallback(nv::Node* sender);
    void setDrawCardInfo();
    void setDrawShipInfo();
    nv::WeakRef<nv::Layer> drawLayer;

    // ---- Strengthening results (fleet/StrengthenResults.cpp) ---------------------------------
    // The training result: list kind 7 the enchant target (effect "gh", 6 frames), otherwise
    // "jh" with 7 frames on the moved card (kind 9) or the evolve target; then its stat sheet.
    void setMoveupAni();
    void cardMoveupAfterCallback(nv::Node* sender);
    // The battleship screen's upgrade result: the ship's animation, then its sheet with the
    // first raised value tinted.
    void setBattleShipAni();
    void shipMoveupAfterCallback(nv::Node* sender);
    static constexpr int kResultPictureTag = 70;
    static constexpr int kResultEffectTag = 71;
    static constexpr int kResultSheetTag = 72;
    static constexpr int kResultShipTag = 42;

    // ---- First-visit guides (Tutorial.cpp, a table of steps) -----------------------------------
    // The guide of currentMenu over the screen just opened (menuCallBack asks
    // GameApp::tutorialMode first). The overlay stays until a step handler or hideTutoLayer.
    // Each step handler presses its step of the table.
    void showTutorial();
    // The overlay at z 90000000 with its touch blockers, unless one is up.
    void newTutoLayer();
    // Removes the overlay and saves the first-visit flags.
    void hideTutoLayer(nv::Node* sender);
    void tutoLeagueCallback(nv::Node* sender);
    void tutoShipCallback(nv::Node* sender);
    void tutoShipChangeCallback(nv::Node* sender);
    void tutoCrewCallback(nv::Node* sender);
    void tutoCardCallback(nv::Node* sender);
    void tutoChangeCardCallback(nv::Node* sender);
    void tutoRepairCallback(nv::Node* sender);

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
    int repairTimer = rules::kRepairIntervalSeconds;
    int fuelTimer = rules::kFuelIntervalSeconds;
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
    // Where idBox, passwordBox and nameBox belong while the exit dialog keeps them out of sight.
    std::array<nv::Vec2, 3> editBoxPlaces{};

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
    // The notice board while it is open; a lobby that goes first takes it down.
    nv::RefPtr<HVHttpRequest> noticeBoard;
    // The list view's controller: MainMenu's data source and delegate methods hand it every
    // question.
    LobbyList lobbyList{*this};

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
