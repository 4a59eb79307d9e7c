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

constexpr int kLoginWrongPassword = 0;
constexpr int kLoginRefused = 2;

// ---- 1: login -----------------------------------------------------------------------------------

namespace login = wire::login;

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

    const wire::PacketReader body = packet.bodyReader();
    HVNetworkBrg& bridge = *app.m_pNetwork;
    if (packet.header.cVersion > wire::kProtocolVersion) {
        // Too old a client: only the update offer; the account stays as it was.
        forms->updateCheckPopup(readTextField(bridge, body, login::kUpdateUrl, login::kUpdateUrlSize));
        return;
    }

    app.m_bLoggedIn = true;
    app.m_nUserKey = body.i32(login::kUserKey);
    app.m_nCaptainNo = body.i32(login::kCaptainNo);
    app.m_strCaptainName =
        readTextField(bridge, body, login::kCaptainName, login::kCaptainNameSize, TextTrim::Trailing);
    app.m_nBattleCount = body.i32(login::kBattleCount);
    app.m_nWinCount = body.i32(login::kWinCount);
    app.m_nLoseCount = body.i32(login::kLoseCount);
    app.m_nVipLevel = body.i32(login::kVipLevel);
    app.m_nLevel = body.i32(login::kLevel);
    app.m_nExp = body.i32(login::kExp);
    app.m_nGold = body.i32(login::kGold);
    app.m_nMineral = body.i32(login::kMineral);
    app.m_nCrewCostMax = body.i32(login::kCrewCostMax);
    app.m_nFuel = body.i32(login::kFuel);
    app.m_nFuelMax = body.i32(login::kFuelMax);
    app.m_nFuelCan = body.i32(login::kFuelCan);
    app.m_nCrewMax = body.i32(login::kCrewMax);
    app.m_nShipMax = body.i32(login::kShipMax);
    app.m_nLeague = body.i32(login::kLeague);
    for (std::size_t i = 0; i < app.m_nWeaponHp.size(); ++i)
        app.m_nWeaponHp[i] = rules::weaponHp(body.i32(login::kWeaponHp + 4 * i));

    if (body.i32(login::kPushKeyKnown) == 0)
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
    constexpr std::size_t kStarterCrew = wire::starterCards::kCount;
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

namespace notice = wire::notice;

void onNotice(GameApp& app, const ReceivedPacket& packet)
{
    app.hideNetworkDialog();
    const wire::PacketReader body = packet.bodyReader();
    app.m_nNoticeOn = body.i32(notice::kFlag);
    LobbyView* lobby = handlers::lobby(app);
    if (app.m_nNoticeOn == 0 || !lobby) {
        app.closeNoticeCB();
        return;
    }
    // Links and pictures in the order link 1, picture 1, link 2, ...
    std::array<std::string, notice::kFieldCount> texts;
    for (std::size_t i = 0; i < notice::kFieldCount; ++i)
        texts[i] = readTextField(*app.m_pNetwork, body, notice::fieldAt(i), notice::kFieldSize);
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
