// The repair screen: six weapons with their damage, the average, and the instant repair.

#include "lobby/RepairLayer.hpp"

#include "app/GameApp.hpp"
#include "lobby/LobbyParts.hpp"
#include "lobby/MainMenu.hpp"
#include "net/requests/FleetRequests.hpp"
#include "platform/Menu.hpp"
#include "platform/Sprite.hpp"

#include <algorithm>
#include <string>

namespace {

constexpr const char* kDir = "image/repair/";
constexpr const char* kNoGoldToast = "골드가 부족 합니다.";
constexpr const char* kNothingDamagedToast = "손상된 무기가 없습니다.";

using lobbyparts::numberLabel;

// Subtracts in long long, since a condition near the lower limit of int would overflow the
// subtraction. There is no clamp here: condition 70 shows 30, and condition -20 shows 120.
int weaponDamage(int condition)
{
    return static_cast<int>(100 - static_cast<long long>(condition));
}

} // namespace

nv::RefPtr<RepairLayer> RepairLayer::create()
{
    nv::RefPtr<RepairLayer> layer(new RepairLayer());
    layer->initBG();
    return layer;
}

RepairLayer::RepairLayer() = default;

RepairLayer::~RepairLayer() = default;

// The division drops the fraction of the average condition: five weapons at 100 and one at 95 sum
// to 595, which gives 99 and so a damage of 1. Conditions below 0 can push the result past 100, so
// it is clamped, unlike the single weapon labels.
int RepairLayer::averageDamage(const std::array<int, 6>& conditions)
{
    long long sum = 0;
    for (int c : conditions)
        sum += c;
    return static_cast<int>(std::clamp<long long>(100 - sum / 6, 0, 100));
}

void RepairLayer::initBG()
{
    auto content = nv::Layer::create();
    addChild(content);
    contentLayer = content;
    const float h = screenSize.height;

    auto left = nv::Sprite::create(std::string(kDir) + "bg_all.png");
    // The panels, and everything on them, stand above the lobby's bottom menu.
    left->setPosition({270, h / 2 + 10});
    content->addChild(left, 0);
    auto right = nv::Sprite::create(std::string(kDir) + "bg_repair.png");
    right->setPosition({660, h / 2 + 10});
    content->addChild(right, 0);

    // Two rows of three weapons: icon, its name above, its damage below.
    for (int i = 0; i < 6; ++i) {
        // Column from i % 3, row from i < 3: weapon 4 stands at x = 270 in the lower row, y = h -
        // 310.
        const float x = 110 + 160 * static_cast<float>(i % 3);
        const float y = i < 3 ? h - 170 : h - 310;
        auto icon = nv::Sprite::create(std::string(kDir) + "weapon_" + std::to_string(i) + ".png");
        icon->setPosition({x, y});
        content->addChild(icon, 1);
        auto name = nv::Sprite::create(std::string(kDir) + "text_" + std::to_string(i) + ".png");
        name->setPosition({x, y + 45});
        content->addChild(name, 1);
        // The "200" is a placeholder that changeDamageLabel overwrites at the end of initBG;
        // without the application it stays.
        auto damage = numberLabel("200");
        damage->setPosition({x, y - 45});
        content->addChild(damage, 2);
        // The slot must match the weapon's index in m_nWeaponHp, because changeDamageLabel pairs
        // the two by position.
        weaponDamageLabels[static_cast<std::size_t>(i)] = damage;
    }

    auto average = numberLabel("200");
    average->setPosition({270, kLowestButtonY - 10});
    content->addChild(average, 2);
    averageDamageLabel = average;

    auto price = numberLabel(std::to_string(kRepairPrice));
    price->setPosition({660, h / 2 + 20});
    content->addChild(price, 2);

    auto button = nv::MenuItemImage::create(std::string(kDir) + "btn_nowrepair_off.png",
                                            std::string(kDir) + "btn_nowrepair_on.png",
                                            [this](nv::MenuItem* sender) { repairCallback(sender); });
    auto menu = nv::Menu::createWithItem(button);
    // The repair guide in Tutorial.cpp lays its copy of this button at the same coordinates
    // (Place::Repair), so move both together.
    menu->setPosition({660, h / 2 - 50});
    content->addChild(menu, 2);

    auto notice = nv::Label::create("'수리'를 하지 않으면\n 전투시, 능력이 감소됩니다.", "Helvetica", 16);
    notice->setPosition({660, kLowestButtonY + 8});
    content->addChild(notice, 2);

    changeDamageLabel();
}

// Also called by resourcebar::showWeaponDamage while the repair menu is open. The labels are weak
// references, so one that is gone is skipped.
void RepairLayer::changeDamageLabel()
{
    if (!app)
        return;
    for (std::size_t i = 0; i < weaponDamageLabels.size(); ++i)
        if (auto* label = weaponDamageLabels[i].get())
            label->setString(std::to_string(weaponDamage(app->m_nWeaponHp[i])));
    if (auto* label = averageDamageLabel.get())
        label->setString(std::to_string(averageDamage(app->m_nWeaponHp)));
}

void RepairLayer::repairCallback(nv::Node* /*sender*/)
{
    if (!app)
        return;
    app->Sound_Effect_Start("sound/button.mp3");
    // Gold is checked before damage, so a player short of gold gets this toast even with nothing
    // to repair. Gold equal to the price is enough.
    if (app->m_nGold < kRepairPrice) {
        toast(kNoGoldToast);
        return;
    }
    // One weapon below 100 is enough, even when the others are whole.
    const bool damaged = std::any_of(app->m_nWeaponHp.begin(), app->m_nWeaponHp.end(), [](int c) { return c < 100; });
    if (!damaged) {
        toast(kNothingDamagedToast);
        return;
    }
    // Only asks for the repair: neither the gold nor the conditions are changed here, and the
    // labels keep their values until changeDamageLabel runs again.
    request::repairNow(app->outbox(), kRepairPrice);
}
