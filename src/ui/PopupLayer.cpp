// The waiting dialog (with its 30-second reconnect box) and the one-button verdict box.

#include "ui/PopupLayer.hpp"

#include "app/GameApp.hpp"
#include "platform/Actions.hpp"
#include "platform/Director.hpp"
#include "platform/Log.hpp"
#include "ui/PriorityMenu.hpp"

namespace {

constexpr const char* kWall = "image/common/pop_bg.png";
constexpr const char* kFrame = "image/common/popup.png";
constexpr const char* kRing = "image/common/r2.png";
constexpr const char* kHand = "image/common/r1.png";
constexpr const char* kMarker = "image/common/r3.png";
constexpr const char* kPlate = "image/common/r4.png";
constexpr const char* kConfirmOff = "image/common/btn_confirm_off.png";
constexpr const char* kConfirmOn = "image/common/btn_confirm_on.png";
constexpr const char* kTimeoutKey = "btnNetworkDialog";
constexpr const char* kTimeoutText = "네트워크 연결이 원활하지 않습니다. \n다시 시도해 주세요.";

// The scene the dialog covers: the running one, or the one about to run when a request goes
// out before the first frame of a new scene.
nv::Scene* hostScene()
{
    auto& director = nv::Director::instance();
    if (nv::Scene* running = director.getRunningScene())
        if (!director.hasPendingSceneChange())
            return running;
    // With a change pending, the top of the stack counts as the scene about to run. The result is
    // null only when there is neither a stacked nor a running scene.
    const auto& stack = director.getSceneStack();
    if (!stack.empty())
        return stack.back().get();
    return director.getRunningScene();
}

} // namespace

nv::RefPtr<PopupLayer> PopupLayer::create()
{
    // A reference is held before build() runs, because build() hands this layer to a scene. If
    // there is no scene, the caller's reference is the only one.
    nv::RefPtr<PopupLayer> layer(new PopupLayer());
    layer->build();
    return layer;
}

void PopupLayer::build()
{
    app = GameApp::shared();
    screenSize = nv::Director::instance().getWinSize();
    const float w = screenSize.width, h = screenSize.height;

    // 1. On the running scene first, so the priority menus below can be raised at once.
    if (nv::Scene* scene = hostScene())
        scene->addChild(nv::refFrom<nv::Node>(this), kZOrder);
    else
        nv::log("PopupLayer: no scene to cover");

    // 2. The touch wall: eleven stacked half-transparent items, each in its own priority menu;
    // together they also darken the scene.
    for (int i = 0; i < kWallLayers; ++i) {
        auto item = nv::MenuItemImage::create(kWall, kWall);
        item->setOpacity(50);
        auto menu = PriorityMenu::createWithItem(item);
        addChild(menu);
        // Must follow addChild: a menu registers at the ordinary -128 when it enters the scene,
        // and this moves it to -129.
        menu->changePriority();
        m_wall.emplace_back(menu.get());
    }

    // 3 to 7: the box and its animation.
    auto frame = nv::Sprite::create(kFrame);
    frame->setPosition({w / 2, h / 2});
    frame->setScale(0.7f);
    addChild(frame);

    auto ring = nv::Sprite::create(kRing);
    ring->setPosition({w / 2, h / 2 + 15});
    ring->setScale(1.4f);
    addChild(ring);
    ringSprite = ring;

    auto hand = nv::Sprite::create(kHand);
    // Anchored at the middle of its bottom edge, so the hand turns about its lower end, once a
    // second.
    hand->setAnchorPoint({0.5f, 0.0f});
    hand->setPosition({w / 2, h / 2 + 7});
    hand->runAction(nv::RepeatForever::create(nv::RotateBy::create(1.0f, 360.0f)));
    addChild(hand);
    handSprite = hand;

    auto marker = nv::Sprite::create(kMarker);
    marker->setPosition({w / 2, h / 2 + 15 - 2});
    // The two moves cancel out, so the marker never drifts: it swings between h/2 + 13 and h/2 +
    // 17, around the ring's centre at h/2 + 15.
    marker->runAction(nv::RepeatForever::create(nv::Sequence::create(
        {nv::MoveBy::create(0.5f, nv::Vec2{0, 4}), nv::MoveBy::create(0.5f, nv::Vec2{0, -4})})));
    addChild(marker);
    markerSprite = marker;

    auto plate = nv::Sprite::create(kPlate);
    plate->setPosition({w / 2, h / 2 - 85});
    addChild(plate);
    plateSprite = plate;
}

void PopupLayer::showNetworkDialog()
{
    // Blank until the timeout fills it in. Its presence also tells renewWaiting that this is a
    // waiting dialog, since the one-button box never sets messageLabel.
    auto label = nv::Label::create(" ", "Helvetica", 20);
    label->setColor(nv::Color3B::white());
    label->setHorizontalAlignment(nv::TextHAlignment::Center);
    label->setPosition({screenSize.width / 2, screenSize.height / 2});
    addChild(label);
    messageLabel = label;
    armTimeout();
}

void PopupLayer::armTimeout()
{
    // Scheduled under a key so that it can be cancelled and begun again: a dialog renewed 20 s in
    // times out at 50 s, not at 30 s.
    scheduleOnce([this](float elapsed) { btnNetworkDialog(elapsed); }, kTimeout, kTimeoutKey);
}

bool PopupLayer::renewWaiting()
{
    nv::Node* scene = getParent();
    // All refusals come before the first change, so on false the caller finds the dialog as it
    // was. A layer off the scene, or on one about to be replaced, is refused too.
    if (m_timedOut || !scene || scene != hostScene() || !messageLabel)
        return false;
    // Where a new dialog would go: last among its z on the scene, its wall asked first.
    scene->reorderChild(this, kZOrder);
    // Raised in the order build() used, so the wall's menus keep their order among themselves.
    for (const auto& weak : m_wall)
        if (PriorityMenu* menu = weak.get())
            menu->changePriority();
    // The old timer has to go first, or its remaining seconds would cut the renewed wait short.
    unschedule(kTimeoutKey);
    armTimeout();
    return true;
}

void PopupLayer::btnNetworkDialog(float /*elapsed*/)
{
    unschedule(kTimeoutKey);
    // From here on renewWaiting refuses this dialog, as it now waits for a tap and not for an
    // answer.
    m_timedOut = true;
    // Only the animation is hidden; the frame and the touch wall stay up behind the message and
    // button.
    for (auto* sprite : {ringSprite.get(), handSprite.get(), markerSprite.get(), plateSprite.get()})
        if (sprite)
            sprite->setVisible(false);
    if (auto* label = messageLabel.get())
        label->setString(kTimeoutText);

    auto ok = nv::MenuItemImage::create(kConfirmOff, kConfirmOn,
                                        [this](nv::MenuItem* sender) { networkDialog_click(sender); });
    auto menu = PriorityMenu::createWithItem(ok);
    menu->alignItemsHorizontallyWithPadding(50);
    menu->setPosition({screenSize.width / 2, screenSize.height / 2 - 70});
    addChild(menu);
    // Left at -128, the button would be asked after the wall, which swallows touches, and could
    // not be pressed.
    menu->changePriority();
}

void PopupLayer::networkDialog_click(nv::MenuItem* /*sender*/)
{
    // Removal and the reset below may drop the last other references, yet m_retry is still to be
    // read and run.
    nv::RefPtr<PopupLayer> keep(this);
    GameApp* application = GameApp::shared();
    if (application)
        application->Sound_Effect_Start("sound/button.m4a");
    removePopupLayer();
    // Cleared only if the app still holds this very dialog, so a newer one is left alone. This
    // comes before the retry, which may then put up a dialog of its own without losing it here.
    if (application && application->m_pNetworkDialog.get() == this)
        application->m_pNetworkDialog.reset();
    if (m_retry)
        m_retry();
}

void PopupLayer::create_OneButtonDialog(const std::string& message, Callback callback)
{
    const float w = screenSize.width, h = screenSize.height;
    auto label = nv::Label::create(message, "Helvetica", 20);
    label->setColor(nv::Color3B::black());
    label->setHorizontalAlignment(nv::TextHAlignment::Center);
    label->setPosition({w / 2, h / 2});
    addChild(label);

    nv::MenuItem::Callback onPress;
    // A given callback replaces buttonClick entirely: neither the click sound nor the removal
    // happens unless the callback sees to it.
    if (callback)
        onPress = std::move(callback);
    else
        onPress = [this](nv::MenuItem* sender) { buttonClick(sender); };
    auto ok = nv::MenuItemImage::create(kConfirmOff, kConfirmOn, std::move(onPress));
    ok->setTag(1);
    auto menu = PriorityMenu::createWithItem(ok);
    menu->setPosition({w / 2, h / 2 - 70});
    addChild(menu);
    menu->changePriority();
}

void PopupLayer::buttonClick(nv::MenuItem* /*sender*/)
{
    if (GameApp* application = GameApp::shared())
        application->Sound_Effect_Start("sound/button.m4a");
    removePopupLayer();
}

void PopupLayer::removePopupLayer()
{
    // The parent may hold the last reference, so this one keeps the layer alive until the function
    // returns. A second call finds no parent and does nothing.
    nv::RefPtr<PopupLayer> keep(this);
    if (getParent())
        removeFromParentAndCleanup(true);
}
