// The league screen: flagship, fires, formation bonuses and the start button.

#include "lobby/LeagueLayer.hpp"

#include "app/GameApp.hpp"
#include "lobby/LobbyParts.hpp"
#include "lobby/MainMenu.hpp"
#include "model/BattleShipInfo.hpp"
#include "model/CardInfo.hpp"
#include "net/requests/BattleRequests.hpp"
#include "platform/Actions.hpp"
#include "platform/Log.hpp"
#include "platform/Menu.hpp"
#include "rules/Economy.hpp"
#include "ui/GenericP.hpp"

#include <array>
#include <string>

namespace {

// Builds the league screen once from the current GameApp values and reacts to its start button.
// create constructs the layer and runs initBG, which places the panels, the bobbing flagship with
// its fires and the three bonus totals. formationBonuses works out the totals from the card list
// without needing a screen. A tap on start then leads to a battle request, the fuel-can popup or
// the shop popup, depending on fuel. Most steps check app for null, so the screen can also be
// built without it.
constexpr float kShipScale = 0.8f;
constexpr float kBobDistance = 3.0f;
// The time of one direction; a full bob down and up takes 2 seconds.
constexpr float kBobSeconds = 1.0f;
constexpr int kFireZ = 2;

// Where the three fires burn, as fractions of the ship picture (they follow the art).
constexpr std::array<nv::Vec2, 3> kFirePlaces{{{0.30f, 0.55f}, {0.55f, 0.40f}, {0.75f, 0.62f}}};
// Seconds per frame. With three frames each, the fires repeat after 0.6, 0.9 and 1.2 seconds, so
// they do not flicker in step.
constexpr std::array<float, 3> kFireFrameSeconds{0.2f, 0.3f, 0.4f};

// How many fires the first weapon condition shows.
int firesFor(int condition)
{
    // The limits are tested in rising order, so each test can rely on the ones before it; a
    // negative condition also shows three fires.
    if (condition <= 29)
        return 3;
    if (condition <= 49)
        return 2;
    if (condition <= 79)
        return 1;
    return 0;
}

} // namespace

nv::RefPtr<LeagueLayer> LeagueLayer::create()
{
    nv::RefPtr<LeagueLayer> layer(new LeagueLayer());
    // Run after construction, when a RefPtr already holds the layer, because it attaches children
    // and callbacks to it.
    layer->initBG();
    return layer;
}

LeagueLayer::LeagueLayer()
{
    popup = std::make_unique<GenericP>(this);
}

LeagueLayer::~LeagueLayer() = default;

LeagueLayer::Bonuses LeagueLayer::formationBonuses(const GameApp& app)
{
    Bonuses totals;
    // Without a card list all totals stay 0.
    if (!app.m_pCardList)
        return totals;
    std::array<bool, 5> counted{};
    for (const auto& card : *app.m_pCardList) {
        if (!card || card->nFormation < 1)
            continue;
        // Gun types 1 to 5 (position mod 5, 0 read as 5); each adds its bonus once.
        const int type = card->getGunType();
        // getGunType must return 1 to 5 here, since type - 1 indexes the five flags.
        auto& seen = counted[static_cast<std::size_t>(type - 1)];
        if (seen)
            continue;
        // Marked before the bonus is looked up: a first card that earns nothing still uses up its
        // type, and a later card of that type is not asked.
        seen = true;
        // Odd results add 2 and even ones add 1. Two types answering 1 and 4 give gunnery 2 and
        // aim 1.
        switch (app.checkBuffPoint(card.get(), *app.m_pCardList)) {
        case 1: totals.gunnery += 2; break;
        case 2: totals.gunnery += 1; break;
        case 3: totals.aim += 2; break;
        case 4: totals.aim += 1; break;
        case 5: totals.evasion += 2; break;
        case 6: totals.evasion += 1; break;
        default: break;
        }
    }
    return totals;
}

void LeagueLayer::initBG()
{
    const float w = screenSize.width, h = screenSize.height;
    if (app)
        app->Sound_Effect_Start("sound/button.mp3");

    // Panels: the ship on the left half, the league information on the right.
    const nv::Vec2 shipPanel{w * 0.25f + 10, h * 0.5f + 10};
    // The shifts of 10 mirror each other: on a screen 960 wide the panels stand at x 250 and 710.
    const nv::Vec2 infoPanel{w * 0.75f - 10, h * 0.5f + 10};
    auto left = nv::Sprite::create("image/league/league_shipinfo.png");
    left->setPosition(shipPanel);
    addChild(left);
    auto right = nv::Sprite::create("image/league/league_info.png");
    right->setPosition(infoPanel);
    addChild(right);

    auto start = nv::MenuItemImage::create("image/league/btn_start_off.png", "image/league/btn_start_on.png",
                                           [this](nv::MenuItem* sender) { battleStartCallBack(sender); });
    auto startMenu = nv::Menu::createWithItem(start);
    startMenu->setPosition({w - 150, 135});
    addChild(startMenu, 1, kStartMenuTag);

    auto hint = nv::Label::create("리그를 진행하시면, \n 순위가 상승합니다.", "Helvetica", 18);
    hint->setColor(nv::Color3B::white());
    hint->setPosition({infoPanel.x, infoPanel.y + 90});
    addChild(hint, 1);

    // The flagship. The server keeps one ship in use; should none be, the screen still works and
    // says so instead of showing a ship.
    nv::RefPtr<BattleShipInfo> flagship;
    // A missing app or ship list leaves flagship empty and ends in the same notice as a list with
    // no ship in use.
    if (app && app->m_pShipList)
        flagship = BattleShipInfo::firstInUse(*app->m_pShipList);
    if (flagship) {
        auto name = nv::Label::create(flagship->strName, "Helvetica", 18);
        name->setColor(nv::Color3B::white());
        name->setPosition({shipPanel.x, shipPanel.y + 130});
        addChild(name, 1, kShipNameTag);

        // The picture file is named after the ship type: type 12 loads image/card/12.png.
        auto ship = nv::Sprite::create("image/card/" + std::to_string(flagship->nShipType) + ".png");
        ship->setScale(kShipScale);
        ship->setPosition({shipPanel.x, shipPanel.y - 10});
        addChild(ship, 1);
        flagshipSprite = ship;
        // Both moves cover the same distance, so repeating them does not make the ship drift.
        ship->runAction(nv::RepeatForever::create(nv::Sequence::create({
            nv::MoveBy::create(kBobSeconds, nv::Vec2{0, -kBobDistance}),
            nv::MoveBy::create(kBobSeconds, nv::Vec2{0, kBobDistance}),
        })));
        // The fires become children of the ship sprite, so they follow its bobbing and its scale.
        setFire(ship.get());
    } else {
        nv::log("LeagueLayer: no ship is in use; the league screen shows no flagship");
        auto none = nv::Label::create("사용 중인 함선이 없습니다.", "Helvetica", 18);
        none->setColor(nv::Color3B::white());
        none->setPosition(shipPanel);
        addChild(none, 1, kNoShipTag);
    }

    // Formation bonuses, top to bottom: gunnery, aim, evasion.
    if (app)
        bonuses = formationBonuses(*app);
    const nv::Vec2 first{infoPanel.x + 60, infoPanel.y + 10};
    const int values[] = {bonuses.gunnery, bonuses.aim, bonuses.evasion};
    const int tags[] = {kGunneryTag, kAimTag, kEvasionTag};
    for (int i = 0; i < 3; ++i) {
        auto label = lobbyparts::numberLabel(std::to_string(values[i]));
        // Each line stands 22 units below the one before: offsets 0, 22 and 44.
        label->setPosition({first.x, first.y - kBonusSpacing * static_cast<float>(i)});
        addChild(label, 1, tags[i]);
    }

    if (MainMenu* menu = lobby())
        menu->setWeaponDamage();
}

void LeagueLayer::setFire(nv::Sprite* ship)
{
    if (!ship)
        return;
    // This clears every child, not just the fires, so repeated calls do not stack them. Anything
    // else hung on the ship sprite would be lost here.
    ship->removeAllChildrenWithCleanup(true);
    const nv::Size size = ship->getContentSize();
    for (std::size_t i = 0; i < 3; ++i) {
        auto fire = nv::Sprite::create("image/game/effect/fire1.png");
        // The places are fractions of the unscaled content size, because children use the sprite's
        // own coordinates. On a picture 200 wide the first fire is at x 60.
        fire->setPosition({size.width * kFirePlaces[i].x, size.height * kFirePlaces[i].y});
        fire->setVisible(false);
        ship->addChild(fire, kFireZ, kFireTag + static_cast<int>(i));
        auto frames = nv::Animation::create(
            {"image/game/effect/fire1.png", "image/game/effect/fire2.png", "image/game/effect/fire3.png"},
            kFireFrameSeconds[i]);
        fire->runAction(nv::RepeatForever::create(nv::Animate::create(frames)));
    }
    // Without app the condition counts as 100, so no fire shows. A condition of 45 gives 2 and
    // shows tags 30 and 31.
    const int shown = firesFor(app ? app->m_nWeaponHp[0] : 100);
    for (int i = 0; i < shown; ++i)
        if (auto* fire = ship->getChildByTag(kFireTag + i))
            fire->setVisible(true);
}

void LeagueLayer::battleStartCallBack(nv::Node* /*sender*/)
{
    if (!app)
        return;
    app->Sound_Effect_Start("sound/fight_start.m4a");
    // Only this branch contacts the server. The fuel value is read and not lowered here.
    if (rules::fuelForBattle(app->m_nFuel)) {
        // The answer opens the battle.
        app->showNetworkDialog();
        request::battleStart(app->outbox(), app->m_nLeague);
    } else if (app->m_nFuelCan >= 1) {
        oilPopup();
    } else {
        shopPopup();
    }
}

// ---- The lobby's side ---------------------------------------------------------------------------

