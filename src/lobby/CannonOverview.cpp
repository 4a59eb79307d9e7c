// The gun-position overview a new player sees once, between the creation of the starter ship
// and the first main screen. Its buttons are handled by selectCannonCallBack (card views).

#include "lobby/MainMenu.hpp"

#include "app/GameApp.hpp"
#include "platform/Actions.hpp"
#include "platform/Log.hpp"

namespace {

constexpr const char* kCrew = "image/crew/";

nv::RefPtr<nv::MenuItemImage> gunButton(MainMenu& lobby, const char* name, int tag)
{
    const std::string base = std::string(kCrew) + "btn_" + name;
    auto item = nv::MenuItemImage::create(base + "_off.png", base + "_on.png",
                                          [&lobby](nv::MenuItem* sender) { lobby.selectCannonCallBack(sender); });
    item->setTag(tag);
    return item;
}

} // namespace

void MainMenu::showFirstPopup()
{
    // 1.
    nv::Layer* layer = freshPopupLayer2();
    if (app) {
        app->Sound_Effect_Stop();
        app->Sound_Effect_Start("sound/first.m4a");
    }
    const float w = winSize.width, h = winSize.height;
    const nv::Vec2 centre{w / 2, h / 2};

    // 2. Frame and backgrounds.
    auto frame = nv::Sprite::create("image/popup/popup.png");
    frame->setPosition(centre);
    frame->setScale(1.43f, 1.34f);
    layer->addChild(frame);
    const nv::Vec2 leftPart{centre.x - 140, centre.y + 10};
    const nv::Vec2 rightPart{centre.x + 200, centre.y + 10};
    auto back1 = nv::Sprite::create(std::string(kCrew) + "bg_position1.png");
    back1->setPosition(leftPart);
    layer->addChild(back1);
    auto back2 = nv::Sprite::create(std::string(kCrew) + "bg_position2.png");
    back2->setPosition(rightPart);
    layer->addChild(back2);
    auto back = nv::Sprite::create(std::string(kCrew) + "bg_position.png");
    back->setPosition(leftPart);
    layer->addChild(back);

    // 3. The five gun-type buttons on the right: front alone on top, upper and lower, then left
    // and right.
    auto front = gunButton(*this, "front", 5);
    auto upper = gunButton(*this, "top", 1);
    auto lower = gunButton(*this, "bottom", 2);
    auto left = gunButton(*this, "left", 3);
    auto right = gunButton(*this, "right", 4);
    cannonButtons = {front.get(), upper.get(), lower.get(), left.get(), right.get()};
    const float rowGap = front->getContentSize().height + 16;
    auto topRow = nv::Menu::create({front});
    topRow->setPosition({rightPart.x, rightPart.y + rowGap});
    auto middleRow = nv::Menu::create({upper, lower});
    middleRow->alignItemsHorizontallyWithPadding(10);
    middleRow->setPosition(rightPart);
    auto bottomRow = nv::Menu::create({left, right});
    bottomRow->alignItemsHorizontallyWithPadding(10);
    bottomRow->setPosition({rightPart.x, rightPart.y - rowGap});
    layer->addChild(topRow);
    layer->addChild(middleRow);
    layer->addChild(bottomRow);

    // 4. Banner.
    auto banner = nv::Sprite::create(std::string(kCrew) + "btn_you_on.png");
    banner->setPosition({centre.x, h - 60});
    layer->addChild(banner);

    // 5. The three card frames: left, middle and right side of the chosen gun type.
    for (std::size_t i = 0; i < cannonCardSlots.size(); ++i) {
        auto slot = nv::Sprite::create("image/card/card_bg.png");
        slot->setPosition({leftPart.x - 170 + 170 * static_cast<float>(i), leftPart.y + 10});
        layer->addChild(slot);
        cannonCardSlots[i] = slot.get();
    }

    // 6. OK and the bonus label.
    auto ok = nv::MenuItemImage::create("image/common/btn_ok_off.png", "image/common/btn_ok_on.png",
                                        [this](nv::MenuItem* sender) { removeFirstPopup(sender); });
    auto okMenu = nv::Menu::createWithItem(ok);
    okMenu->setPosition({centre.x, 50});
    layer->addChild(okMenu);
    auto bonus = nv::Label::create("없음", "Helvetica", 18);
    bonus->setPosition({leftPart.x, leftPart.y - 90});
    layer->addChild(bonus);
    buffLabel = bonus;

    // 7. The overview opens on the front guns.
    front->runAction(nv::CallFuncN::create([this](nv::Node* sender) { selectCannonCallBack(sender); }));
}

void MainMenu::removeFirstPopup(nv::Node* /*sender*/)
{
    hidePopup2();
    startMain();
}
