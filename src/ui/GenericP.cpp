// Toasts and the generic popup of one scene.

#include "ui/GenericP.hpp"

#include "platform/Actions.hpp"
#include "platform/Director.hpp"
#include "platform/Label.hpp"
#include "platform/Sprite.hpp"
#include "ui/PriorityMenu.hpp"

namespace {

// Puts two kinds of overlay on a scene's node: a toast that fades out by itself, and a popup that
// blocks the scene until a button is pressed. Showing either one first takes down the previous
// overlay of its kind, then adds a fresh layer to the parent and fills it. The helper keeps only
// weak references, so the node tree owns the layers and a vanished layer or parent simply reads as
// absent. The callbacks placed on nodes capture the helper, which therefore has to outlive them.
// Listeners shared by the whole process hear of each overlay once it is built.
constexpr const char* kDot = "image/blackdot.png";
constexpr const char* kFrame = "image/common/popup.png";
constexpr const char* kBlocker = "notice/notice_empty.png";
constexpr const char* kConfirmOff = "image/common/btn_confirm_off.png";
constexpr const char* kConfirmOn = "image/common/btn_confirm_on.png";
constexpr const char* kCancelOff = "image/common/btn_cancle_off.png";
constexpr const char* kCancelOn = "image/common/btn_cancle_on.png";

GenericP::ToastListener g_toastListener;
GenericP::PopupListener g_popupListener;

} // namespace

void GenericP::setShowListeners(ToastListener toast, PopupListener popup)
{
    g_toastListener = std::move(toast);
    g_popupListener = std::move(popup);
}

GenericP::GenericP(nv::Node* parentNode) : parent(parentNode), screenSize(nv::Director::instance().getWinSize()) {}

GenericP::~GenericP() = default;

void GenericP::setNode(nv::Node* node)
{
    parent = node;
}

// Ten ASCII letters give 6 * 10 + 36 = 96, while ten Hangul syllables are 30 bytes and give 216.
// An empty text still gets 36.
float GenericP::toastStripScale(const std::string& text)
{
    // By bytes, not characters: a Hangul syllable is three UTF-8 bytes and gets three times the room.
    return 6.0f * static_cast<float>(text.size()) + 36.0f;
}

void GenericP::showToast(const std::string& text)
{
    nv::Node* owner = parent.get();
    if (!owner)
        return;
    // One toast at a time: the old layer goes at once with its strip and label, even in the middle
    // of a fade, so two texts never overlap.
    if (auto old = toastLayer.lock()) {
        old->stopAllActions();
        old->removeFromParentAndCleanup(true);
        toastLayer.reset();
    }

    auto layer = nv::Layer::create();
    owner->addChild(layer, kToastZ);
    toastLayer = layer;

    const nv::Vec2 at{screenSize.width / 2, screenSize.height - 360};
    auto strip = nv::Sprite::create(kDot);
    strip->setPosition(at);
    strip->setOpacity(150);
    strip->setScaleY(30);
    strip->setScaleX(toastStripScale(text));
    layer->addChild(strip);

    auto label = nv::Label::create(" " + text + " ", "Helvetica", 18);
    label->setPosition(at);
    layer->addChild(label);
    if (g_toastListener)
        g_toastListener(text);

    // Strip and label each run their own sequence, a 2-second wait and a 1-second fade, and each
    // removes itself after 3 seconds. The emptied layer stays on the parent until the next toast
    // replaces it.
    auto remove = [this](nv::Node* node) { removeNode(node); };
    strip->runAction(nv::Sequence::create(
        {nv::DelayTime::create(2.0f), nv::FadeTo::create(1.0f, 0), nv::CallFuncN::create(remove)}));
    label->runAction(
        nv::Sequence::create({nv::DelayTime::create(2.0f), nv::FadeOut::create(1.0f), nv::CallFuncN::create(remove)}));
}

void GenericP::removeNode(nv::Node* node)
{
    // A null node or one already detached is ignored, so a repeated call does no harm.
    if (node && node->getParent())
        node->removeFromParentAndCleanup(true);
}

void GenericP::genericPopup(const std::string& title, const std::string& message, Callback confirm, Callback cancel,
                            int type)
{
    // Comes before the parent check: a popup already on screen is closed even when there is no
    // parent left to show the new one on.
    hideGeneric();
    nv::Node* owner = parent.get();
    if (!owner)
        return;

    auto layer = nv::Layer::create();
    owner->addChild(layer, kPopupZ);
    popupLayer = layer;

    const float w = screenSize.width, h = screenSize.height;

    // The dimmer darkens the scene and takes the touches meant for the menus below it.
    auto dot = nv::Sprite::create(kDot);
    nv::Size dotSize = dot->getContentSize();
    auto dimmer = nv::MenuItemSprite::create(dot, nullptr);
    // Stretches the dot over the whole window: a dot 2 wide in a window 640 wide is scaled by 320.
    // A dot that reports no size would divide by zero, so it is scaled as if it measured 1.
    dimmer->setScaleX(dotSize.width > 0 ? w / dotSize.width : w);
    dimmer->setScaleY(dotSize.height > 0 ? h / dotSize.height : h);
    dimmer->setOpacity(200);
    // Asked before every ordinary menu: a button that appears below the popup after it was shown
    // (a battle's delayed confirm under the network-error popup) must not take its touches.
    auto dimMenu = PriorityMenu::createWithItem(dimmer);
    dimMenu->setPosition({w / 2, h / 2});
    layer->addChild(dimMenu);
    dimMenu->changePriority();

    auto frame = nv::Sprite::create(kFrame);
    frame->setPosition({w / 2, h / 2});
    layer->addChild(frame);

    auto titleLabel = nv::Label::create(title, "Helvetica", 37);
    titleLabel->setColor(nv::Color3B::white());
    titleLabel->setPosition({w / 2, h - 140});
    layer->addChild(titleLabel);

    auto messageLabel = nv::Label::create(message, "Helvetica", 22, nv::Size{310, 110}, nv::TextHAlignment::Center,
                                          nv::TextVAlignment::Center);
    messageLabel->setColor(nv::Color3B::white());
    messageLabel->setPosition({w / 2, h - 230});
    layer->addChild(messageLabel);

    // Invisible and without a callback, it only catches taps. Its menu is raised after the
    // dimmer's and before the buttons', the same order in which they are stacked.
    auto blocker = nv::MenuItemImage::create(kBlocker, kBlocker);
    blocker->setOpacity(0);
    auto blockerMenu = PriorityMenu::createWithItem(blocker);
    blockerMenu->setPosition({w / 2, h / 2});
    layer->addChild(blockerMenu);
    blockerMenu->changePriority();

    // A button without a callback still closes the popup, so it can never be left stuck on screen.
    auto wrap = [this](Callback cb) {
        // A callback that was supplied runs instead of hideGeneric, not before it, so closing the
        // popup is then the callback's own job.
        return [this, cb](nv::MenuItem* sender) {
            if (cb)
                cb(sender);
            else
                hideGeneric();
        };
    };
    auto ok = nv::MenuItemImage::create(kConfirmOff, kConfirmOn, wrap(std::move(confirm)));
    nv::RefPtr<PriorityMenu> buttons;
    // Only type 1 has a single button, and its cancel callback goes unused. Every other value gets
    // both buttons. The back key answers with confirm in the first case and with cancel in the
    // second.
    if (type == 1) {
        buttons = PriorityMenu::createWithItem(ok);
        backButton = ok.get();
    } else {
        // Type 3 is shown and behaves exactly as type 2.
        auto no = nv::MenuItemImage::create(kCancelOff, kCancelOn, wrap(std::move(cancel)));
        buttons = PriorityMenu::createWithArray({ok, no});
        buttons->alignItemsHorizontallyWithPadding(40);
        backButton = no.get();
    }
    buttons->setPosition({w / 2, h - 350});
    layer->addChild(buttons);
    buttons->changePriority();
    if (g_popupListener)
        g_popupListener(title, message, type);
}

bool GenericP::answerBack()
{
    // The layer is asked before the button because hideGeneric resets popupLayer but leaves
    // backButton as it was.
    nv::MenuItem* button = popupLayer ? backButton.get() : nullptr;
    if (!button)
        return false;
    nv::RefPtr<nv::MenuItem> keep(button);   // its callback closes the popup that holds it
    button->activate();
    return true;
}

void GenericP::hideGeneric()
{
    // The locked reference keeps the layer alive during its own removal. A layer that already left
    // the tree is only forgotten.
    if (auto layer = popupLayer.lock())
        if (layer->getParent())
            layer->removeFromParentAndCleanup(true);
    popupLayer.reset();
}
