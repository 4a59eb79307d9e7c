// Responses of the sign-in messages: login (1), join (28), name check (27), captain creation (2),
// the starter crew (10) and ship (30), and the notice board (3). The push key (4) is never
// answered and has no handler.

#include "net/Dispatcher.hpp"
#include "net/handlers/HandlerSupport.hpp"

#include "app/AppConfig.hpp"
#include "app/GameApp.hpp"
#include "model/BattleShipInfo.hpp"
#include "model/CardInfo.hpp"
#include "model/RecordReaders.hpp"
#include "net/HVNetworkBrg.hpp"
#include "net/TextField.hpp"
#include "net/XOREncrypt.hpp"
#include "net/requests/AccountRequests.hpp"
#include "wire/Bodies.hpp"
#include "wire/Commands.hpp"
#include "platform/Log.hpp"
#include "rules/Saturate.hpp"
#include "net/views/LobbyView.hpp"
#include "net/views/Screens.hpp"
#include "net/views/SignInView.hpp"

#include <array>

#include <string>

namespace {

using handlers::toast;

// Values of nParam in a login answer. Any other value goes on to the version check and, past that,
// counts as a successful login.
constexpr int kLoginWrongPassword = 0;
constexpr int kLoginRefused = 2;

// ---- 1: login -----------------------------------------------------------------------------------

void onLogin(GameApp& app, const ReceivedPacket& packet)
{
    app.hideNetworkDialog();
    SignInView* forms = app.screens().signIn();
    if (!forms) {
        nv::log("ReadCB: login answer without a lobby, ignored");
        return;
    }
    // The connection's login step of a join: the join request follows whatever the answer says.
    if (!forms->loginRequested()) {
        forms->joinContinue();
        return;
    }

    const int result = packet.header.nParam;
    if (result == kLoginWrongPassword) {
        forms->restoreLoginBoxes();
        toast(app, "ID/PW 불일치");
        return;
    }
    if (result == kLoginRefused) {
        toast(app, "로그인 거절 " + AppConfig::instance().supportEmail + "로 문의하세요.");
        return;
    }

    const wire::LoginAnswer account = wire::decodeBody<wire::LoginAnswer>(packet.bodyReader());
    HVNetworkBrg& bridge = *app.m_pNetwork;
    if (packet.header.cVersion > wire::kProtocolVersion) {
        // Too old a client: only the update offer; the account stays as it was.
        forms->updateCheckPopup(readTextField(bridge, account.updateUrl));
        return;
    }

    app.m_bLoggedIn = true;
    app.m_nUserKey = account.userKey;
    app.m_nCaptainNo = account.captainNo;
    app.m_strCaptainName = readTextField(bridge, account.captainName, TextTrim::Trailing);
    app.m_nBattleCount = account.battleCount;
    app.m_nWinCount = account.winCount;
    app.m_nLoseCount = account.loseCount;
    app.m_nVipLevel = account.vipLevel;
    app.m_nLevel = account.level;
    app.m_nExp = account.exp;
    app.m_nGold = account.gold;
    app.m_nMineral = account.mineral;
    app.m_nCrewCostMax = account.crewCostMax;
    app.m_nFuel = account.fuel;
    app.m_nFuelMax = account.fuelMax;
    app.m_nFuelCan = account.fuelCan;
    app.m_nCrewMax = account.crewMax;
    app.m_nShipMax = account.shipMax;
    app.m_nLeague = account.league;
    for (std::size_t i = 0; i < app.m_nWeaponHp.size() && i < account.weaponHp.size(); ++i)
        app.m_nWeaponHp[i] = rules::weaponHp(account.weaponHp[i]);

    if (account.pushKeyKnown == 0)
        request::pushKey(app.outbox());
    forms->showLogin(3);
}

// ---- 28: join -----------------------------------------------------------------------------------

void onJoin(GameApp& app, const ReceivedPacket& packet)
{
    app.hideNetworkDialog();
    SignInView* forms = app.screens().signIn();
    if (!forms)
        return;
    if (packet.header.nParam != 0) {
        forms->restoreJoinBoxes();
        toast(app, "이미 사용중인 아이디 입니다.");
        return;
    }

    // The account exists: log in with it.
    forms->setLoginRequested(true);
    app.m_pTypedId = forms->typedId();
    app.m_pTypedPw = forms->typedPassword();
    app.showNetworkDialog();
    writeScrambledField(*app.m_pXOR, app.m_szLoginId, sizeof app.m_szLoginId, app.m_pTypedId);
    writeScrambledField(*app.m_pXOR, app.m_szLoginPw, sizeof app.m_szLoginPw, app.m_pTypedPw);
    // The saved login becomes the new account's, so the next start offers it (when the save
    // switch is on) instead of saving the previous account's values again.
    app.m_strSavedId = app.m_pTypedId;
    app.m_strSavedPass = app.m_pTypedPw;
    app.saveIdPass();
    app.startLogin();
}

// ---- 27: name check -----------------------------------------------------------------------------

void onNameCheck(GameApp& app, const ReceivedPacket& packet)
{
    app.hideNetworkDialog();
    if (packet.header.nParam == 0) {
        app.m_nCaptainNo = 0;
        app.showNetworkDialog();
        request::captainCreate(app.outbox(), app.m_nCaptainNo, app.m_strCaptainName);
        return;
    }
    if (SignInView* forms = app.screens().signIn())
        forms->restoreNameBox();
    toast(app, "이미 사용중인 닉네임 입니다.");
}

// ---- 2: captain created -------------------------------------------------------------------------

void onCaptainCreate(GameApp& app, const ReceivedPacket& /*packet*/)
{
    app.hideNetworkDialog();
    toast(app, "노바렌에 오신것을 환영합니다.");
    if (SignInView* forms = app.screens().signIn())
        forms->hideTitle();
    app.showNetworkDialog();
    app.saveIdPass();
    app.m_nWeaponHp.fill(100);
    app.m_nLeague = 1;
    request::starterCards(app.outbox());
}

// ---- 10: starter crew ---------------------------------------------------------------------------

void onStarterCards(GameApp& app, const ReceivedPacket& packet)
{
    app.hideNetworkDialog();
    const wire::PacketReader body = packet.bodyReader();
    // Always fifteen records; only those that arrived whole become cards.
    constexpr std::size_t kStarterCrew = wire::StarterCardsAnswer::kCount;
    const std::size_t n = handlers::readCardList(*app.m_pCardList, body, 0, kStarterCrew);
    if (n < kStarterCrew)
        nv::log("ReadCB: starter crew of %zu cards instead of %zu", n, kStarterCrew);
    request::starterShip(app.outbox());
}

// ---- 30: starter ship ---------------------------------------------------------------------------

void onStarterShip(GameApp& app, const ReceivedPacket& packet)
{
    app.hideNetworkDialog();
    const wire::PacketReader body = packet.bodyReader();
    if (body.fitCount(0, record::kShipSize, 1) == 1) {
        app.m_pShipList->add(record::readShip(body, 0));
    } else {
        nv::log("ReadCB: starter ship answer without a whole ship record (%zu bytes)", body.size());
    }
    toast(app, "함선 생성 완료");
    if (SignInView* forms = app.screens().signIn())
        forms->showFirstPopup();
}

// ---- 3: notice board ----------------------------------------------------------------------------

void onNotice(GameApp& app, const ReceivedPacket& packet)
{
    app.hideNetworkDialog();
    using Notice = wire::NoticeAnswer;
    const Notice notice = wire::decodeBody<Notice>(packet.bodyReader());
    app.m_nNoticeOn = notice.flag;
    LobbyView* lobby = handlers::lobby(app);
    if (app.m_nNoticeOn == 0 || !lobby) {
        app.closeNoticeCB();
        return;
    }
    // Links and pictures in the order link 1, picture 1, link 2, ...
    std::array<std::string, Notice::kFieldCount> texts;
    for (std::size_t i = 0; i < Notice::kFieldCount; ++i)
        texts[i] = readTextField(*app.m_pNetwork, notice.texts[i]);
    // The board may outlive this application object in a test; the one in charge when it
    // closes goes on.
    lobby->showNoticeBoard(texts, [] {
        if (GameApp* a = GameApp::shared())
            a->closeNoticeCB();
    });
}

constexpr HandlerLine kHandlers[] = {
    {CMD_LOGIN, onLogin},
    {CMD_JOIN, onJoin},
    {CMD_NAME_CHECK, onNameCheck},
    {CMD_CAPTAIN_CREATE, onCaptainCreate},
    {CMD_STARTER_CARDS, onStarterCards},
    {CMD_STARTER_SHIP, onStarterShip},
    {CMD_NOTICE, onNotice},
};
static_assert(wire::listsExactly(kHandlers, wire::answeredIn(wire::Family::Account)));

} // namespace

void registerAccountHandlers(HandlerTable& table)
{
    table.addAll(kHandlers);
}
