#pragma once
// The session's plain data: what the responses fill and the screens read, the local settings
// mirrors, the shared request header and the links to the two scenes. GameApp derives from it,
// so every field keeps its name on the application object (app.m_nGold); the parts that work on
// the data alone (local settings, the display list) take a SessionData.

#include "platform/Node.hpp"
#include "platform/Ref.hpp"

#include <array>
#include <string>

class AuctionInfo;
class BattleShipInfo;
class CardInfo;
class GameMain;
class LeagueInfo;
class MainMenu;
class PopupLayer;
class ShopInfoList;

struct SessionData {
    // ---- Connection and protocol -------------------------------------------------------------
    int m_nDeviceId = 0;
    // The waiting dialog on screen, or none. Weak: whoever removes the layer (hideNetworkDialog,
    // its own reconnect button, a scene being torn down) leaves no dangling link behind.
    nv::WeakRef<PopupLayer> m_pNetworkDialog;
    unsigned char m_header[16] = {};            // shared request header
    bool m_bConnected = false;
    bool m_bLoggedIn = false;
    unsigned char m_szLoginId[20] = {};
    unsigned char m_szLoginPw[20] = {};
    std::string m_pTypedId;                     // texts typed on the login form
    std::string m_pTypedPw;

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

    // ---- Name tables -----------------------------------------------------------------------
    std::array<std::string, 52> m_strCardNames;
};
