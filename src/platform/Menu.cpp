/*
 * Turns touches into button presses. A menu claims a touch that lands on one of its items, moves
 * the selected look along with the finger, and activates the item on release if the finger is
 * still on it. Began, moved, ended and cancelled share the tracking flag, the touch id and a weak
 * reference to the current item, and itemForTouch decides the hit for the first three. Items
 * differ in how they show their state: sprite items switch the visibility of up to three child
 * nodes, label items change scale and colour.
 */
#include "platform/Menu.hpp"

#include "platform/Director.hpp"
#include "platform/Label.hpp"
#include "platform/ScrollView.hpp"
#include "platform/Sprite.hpp"

#include <algorithm>

namespace nv {

namespace {
constexpr int kNormalTag = 1;
constexpr int kSelectedTag = 2;
constexpr int kDisabledTag = 3;
} // namespace

// ---- MenuItem --------------------------------------------------------------------------------

MenuItem::MenuItem(Callback cb) : m_callback(std::move(cb))
{
    // Positions therefore mean the item's centre, which the align methods of Menu count on.
    setAnchorPoint({0.5f, 0.5f});
}

void MenuItem::activate()
{
    if (!m_enabled || !m_callback)
        return;
    RefPtr<MenuItem> keep(this);   // the callback may remove the item (and its menu) from the scene
    auto cb = m_callback;          // and may replace its own callback
    cb(this);
}

void MenuItem::selected()
{
    m_selected = true;
}

void MenuItem::unselected()
{
    m_selected = false;
}

void MenuItem::setEnabled(bool on)
{
    m_enabled = on;
}

void MenuItem::describe(NodeDescription& out) const
{
    out.kind = "MenuItem";
    out.hasSelectedState = true;
    out.selected = m_selected;
    out.hasEnabledState = true;
    out.enabled = m_enabled;
}

// ---- MenuItemSprite --------------------------------------------------------------------------

MenuItemSprite::MenuItemSprite(Callback cb) : MenuItem(std::move(cb)) {}

RefPtr<MenuItemSprite> MenuItemSprite::create(const RefPtr<Node>& normal, const RefPtr<Node>& selected, Callback cb)
{
    return create(normal, selected, nullptr, std::move(cb));
}

RefPtr<MenuItemSprite> MenuItemSprite::create(const RefPtr<Node>& normal, const RefPtr<Node>& selected,
                                              const RefPtr<Node>& disabled, Callback cb)
{
    RefPtr<MenuItemSprite> item(new MenuItemSprite(std::move(cb)));
    item->setNormalImage(normal);
    item->setSelectedImage(selected);
    item->setDisabledImage(disabled);
    return item;
}

void MenuItemSprite::replaceImage(RefPtr<Node>& slot, const RefPtr<Node>& node, int tag)
{
    // Setting the same node again must stop here, or it would be removed with cleanup and then
    // added back. This also covers null over null.
    if (slot == node)
        return;
    if (slot)
        removeChild(slot.get(), true);
    slot = node;
    if (node) {
        // The node may still hang under another parent, so it is detached first, without cleanup
        // because it stays in use.
        if (node->getParent())
            node->removeFromParentAndCleanup(false);
        node->setAnchorPoint({0, 0});
        node->setPosition({0, 0});
        // A look swapped in later takes over the item's current opacity and tint, so it matches
        // the looks it joins.
        node->setOpacity(getOpacity());
        node->setColor(getColor());
        addChild(node, 0, tag);
    }
}

void MenuItemSprite::setNormalImage(const RefPtr<Node>& node)
{
    replaceImage(m_normal, node, kNormalTag);
    // Only the normal look sets the size; without one the item shrinks to 0x0, even if it has
    // other looks.
    setContentSize(m_normal ? m_normal->getContentSize() : Size{0, 0});
    updateLook();
}

void MenuItemSprite::setSelectedImage(const RefPtr<Node>& node)
{
    replaceImage(m_selectedImage, node, kSelectedTag);
    updateLook();
}

void MenuItemSprite::setDisabledImage(const RefPtr<Node>& node)
{
    replaceImage(m_disabled, node, kDisabledTag);
    updateLook();
}

Node* MenuItemSprite::getShownImage() const
{
    // Reads back the visibility that updateLook() set, so the result is null when the item has no
    // look to show.
    for (Node* n : {m_normal.get(), m_selectedImage.get(), m_disabled.get()})
        if (n && n->isVisible())
            return n;
    return nullptr;
}

void MenuItemSprite::updateLook()
{
    // Disabled goes before selected, and a missing look falls back to the normal one. An item that
    // is both disabled and selected but has no disabled look shows the normal node, not the
    // selected one.
    Node* shown = m_normal.get();
    if (!isEnabled()) {
        if (m_disabled)
            shown = m_disabled.get();
    } else if (isSelected() && m_selectedImage) {
        shown = m_selectedImage.get();
    }
    for (Node* n : {m_normal.get(), m_selectedImage.get(), m_disabled.get()})
        if (n)
            n->setVisible(n == shown);
}

void MenuItemSprite::selected()
{
    MenuItem::selected();
    updateLook();
}

void MenuItemSprite::unselected()
{
    MenuItem::unselected();
    updateLook();
}

void MenuItemSprite::setEnabled(bool on)
{
    MenuItem::setEnabled(on);
    updateLook();
}

void MenuItemSprite::setOpacity(std::uint8_t o)
{
    MenuItem::setOpacity(o);
    // Hidden looks are changed too, so a later switch of look needs no catching up.
    for (Node* n : {m_normal.get(), m_selectedImage.get(), m_disabled.get()})
        if (n)
            n->setOpacity(o);
}

void MenuItemSprite::setColor(Color3B c)
{
    MenuItem::setColor(c);
    for (Node* n : {m_normal.get(), m_selectedImage.get(), m_disabled.get()})
        if (n)
            n->setColor(c);
}

void MenuItemSprite::describe(NodeDescription& out) const
{
    MenuItem::describe(out);
    out.kind = "MenuItemSprite";
    if (auto* s = dynamic_cast<Sprite*>(getShownImage()))
        out.image = s->getTexturePath();
}

// ---- MenuItemImage ---------------------------------------------------------------------------

RefPtr<MenuItemImage> MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                            Callback cb)
{
    return create(normalImage, selectedImage, std::string(), std::move(cb));
}

RefPtr<MenuItemImage> MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                            const std::string& disabledImage, Callback cb)
{
    RefPtr<MenuItemImage> item(new MenuItemImage(std::move(cb)));
    item->setNormalImagePath(normalImage);
    item->setSelectedImagePath(selectedImage);
    item->setDisabledImagePath(disabledImage);
    return item;
}

void MenuItemImage::setNormalImagePath(const std::string& path)
{
    m_normalPath = path;
    // A new sprite is built on each call, so the old look is replaced even when the path is
    // unchanged. An empty path passes null, which makes replaceImage() drop the old child.
    setNormalImage(path.empty() ? nullptr : RefPtr<Node>(Sprite::create(path)));
}

void MenuItemImage::setSelectedImagePath(const std::string& path)
{
    m_selectedPath = path;
    setSelectedImage(path.empty() ? nullptr : RefPtr<Node>(Sprite::create(path)));
}

void MenuItemImage::setDisabledImagePath(const std::string& path)
{
    m_disabledPath = path;
    setDisabledImage(path.empty() ? nullptr : RefPtr<Node>(Sprite::create(path)));
}

void MenuItemImage::describe(NodeDescription& out) const
{
    MenuItemSprite::describe(out);
    out.kind = "MenuItemImage";
    // Replaces the shown look's path, set by the base class, with the normal one, so the image
    // stays the same while the item is pressed or disabled. The selected and disabled paths follow
    // as "on" and "off".
    out.image = m_normalPath;
    if (!m_selectedPath.empty())
        out.extra.emplace_back("on", m_selectedPath);
    if (!m_disabledPath.empty())
        out.extra.emplace_back("off", m_disabledPath);
}

// ---- MenuItemLabel ---------------------------------------------------------------------------

RefPtr<MenuItemLabel> MenuItemLabel::create(const RefPtr<Node>& label, Callback cb)
{
    RefPtr<MenuItemLabel> item(new MenuItemLabel(std::move(cb)));
    item->setLabel(label);
    return item;
}

void MenuItemLabel::setLabel(const RefPtr<Node>& label)
{
    if (m_label)
        removeChild(m_label.get(), true);
    m_label = label;
    if (m_label) {
        if (m_label->getParent())
            m_label->removeFromParentAndCleanup(false);
        m_label->setAnchorPoint({0, 0});
        m_label->setPosition({0, 0});
        addChild(m_label);
        // The size is copied from the label at this moment, so the item's rectangle fits the text
        // as it is laid out now.
        setContentSize(m_label->getContentSize());
    } else {
        setContentSize({0, 0});
    }
}

void MenuItemLabel::selected()
{
    MenuItem::selected();
    // Scaling works around the centred anchor point: an item 100 wide grows to 120, 10 on each
    // side, and does not shift.
    setScale(1.2f);
}

void MenuItemLabel::unselected()
{
    MenuItem::unselected();
    setScale(1.0f);
}

void MenuItemLabel::setEnabled(bool on)
{
    // Without this check a second disable would save the grey as the colour to restore, and
    // enabling would leave the label grey.
    if (on == isEnabled())
        return;
    if (m_label) {
        if (!on) {
            m_colorBeforeDisabled = m_label->getColor();
            m_label->setColor({126, 126, 126});
        } else {
            m_label->setColor(m_colorBeforeDisabled);
        }
    }
    MenuItem::setEnabled(on);
}

void MenuItemLabel::describe(NodeDescription& out) const
{
    MenuItem::describe(out);
    out.kind = "MenuItemLabel";
    if (auto* l = dynamic_cast<Label*>(m_label.get()))
        out.text = l->getString();
    else if (auto* a = dynamic_cast<LabelAtlas*>(m_label.get()))
        out.text = a->getString();
}

// ---- Menu ------------------------------------------------------------------------------------

Menu::Menu()
{
    const Size win = Director::instance().getWinSize();
    setPosition({win.width / 2, win.height / 2});
    setTouchMode(TouchMode::OneByOne);
    setTouchPriority(kDefaultTouchPriority);
    setSwallowsTouches(true);
    setTouchEnabled(true);
}

RefPtr<Menu> Menu::create()
{
    return RefPtr<Menu>(new Menu());
}

RefPtr<Menu> Menu::create(std::initializer_list<RefPtr<MenuItem>> items)
{
    return create(std::vector<RefPtr<MenuItem>>(items));
}

RefPtr<Menu> Menu::create(const std::vector<RefPtr<MenuItem>>& items)
{
    RefPtr<Menu> menu(new Menu());
    // Null entries are skipped, so a caller can pass an item that it did not create.
    for (const auto& item : items)
        if (item)
            menu->addChild(item);
    return menu;
}

RefPtr<Menu> Menu::createWithArray(const RefArray<MenuItem>& items)
{
    return create(items.items());
}

RefPtr<Menu> Menu::createWithItem(const RefPtr<MenuItem>& item)
{
    return create({item});
}

RefPtr<Menu> Menu::createWithPriority(std::initializer_list<RefPtr<MenuItem>> items, int priority)
{
    auto menu = create(items);
    menu->setTouchPriority(priority);
    return menu;
}

void Menu::setEnabled(bool on)
{
    // A touch being tracked is not dropped here. itemForTouch() answers null from now on, so the
    // next move unselects the item and a release activates nothing.
    m_enabled = on;
}

std::vector<MenuItem*> Menu::items() const
{
    // Children that are not menu items are left out, so decorations added to the menu are neither
    // aligned nor faded with the items.
    std::vector<MenuItem*> out;
    for (const auto& child : getChildren())
        if (auto* item = dynamic_cast<MenuItem*>(child.get()))
            out.push_back(item);
    return out;
}

void Menu::alignItemsHorizontallyWithPadding(float padding)
{
    const auto list = items();
    // Starts one padding short because the loop adds one per item, while n items have n - 1 gaps.
    // Widths 120 and 80 with padding 40 give -40 + 160 + 120 = 240, so x starts at -120 and the
    // centres land at -60 and 80. Hidden items take up room as well.
    float width = -padding;
    for (MenuItem* item : list)
        width += item->getContentSize().width * item->getScaleX() + padding;
    float x = -width / 2;
    for (MenuItem* item : list) {
        const float w = item->getContentSize().width * item->getScaleX();
        item->setPosition({x + w / 2, 0});
        x += w + padding;
    }
}

void Menu::alignItemsVerticallyWithPadding(float padding)
{
    const auto list = items();
    float height = -padding;
    for (MenuItem* item : list)
        height += item->getContentSize().height * item->getScaleY() + padding;
    // Runs from the top down, as y grows upwards, so the first item ends up highest. Two items 50
    // high with padding 10 total 110; y starts at 55 and the centres land at 30 and -30.
    float y = height / 2;
    for (MenuItem* item : list) {
        const float h = item->getContentSize().height * item->getScaleY();
        item->setPosition({0, y - h / 2});
        y -= h + padding;
    }
}

MenuItem* Menu::itemForTouch(Vec2 worldPoint) const
{
    if (!m_enabled || !isVisibleInTree())
        return nullptr;
    // Content clipped away by a scroll view takes no touches.
    for (const Node* p = getParent(); p; p = p->getParent())
        if (auto* view = dynamic_cast<const ScrollView*>(p); view && !view->isInsideView(worldPoint))
            return nullptr;
    const auto& children = getChildren();
    // Hidden and disabled items are passed over rather than blocking, so an enabled item beneath a
    // disabled one still gets the touch.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {   // topmost first
        auto* item = dynamic_cast<MenuItem*>(it->get());
        if (item && item->isVisible() && item->isEnabled() && item->containsWorldPoint(worldPoint))
            return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(const Touch& touch)
{
    // One finger at a time: a second touch is not claimed while the first is tracked, so it cannot
    // change the selection.
    if (m_tracking || !isRunning())
        return false;
    MenuItem* item = itemForTouch(touch.getLocation());
    if (!item)
        return false;
    m_tracking = true;
    m_trackedTouch = touch.getId();
    // Held weakly, so the menu's tracking does not keep an item alive that is removed while the
    // finger is down. The later handlers test for null for this reason.
    m_selected = WeakRef<MenuItem>(item);
    item->selected();
    return true;
}

void Menu::onTouchMoved(const Touch& touch)
{
    if (!m_tracking || touch.getId() != m_trackedTouch)
        return;
    MenuItem* item = itemForTouch(touch.getLocation());
    MenuItem* current = m_selected.get();
    if (item == current)
        return;
    // Sliding off into a gap leaves no current item but tracking goes on, so sliding back, or onto
    // a neighbour, selects again. A finger going from A over a gap to B unselects A, then selects
    // B.
    if (current)
        current->unselected();
    m_selected = WeakRef<MenuItem>(item);
    if (item)
        item->selected();
}

void Menu::onTouchEnded(const Touch& touch)
{
    if (!m_tracking || touch.getId() != m_trackedTouch)
        return;
    // Tracking is cleared before the callback can run. The callback may take the menu off the
    // scene, and onExit() then finds nothing left to undo. The local references keep the menu and
    // the item alive until this method returns.
    m_tracking = false;
    RefPtr<Menu> keep(this);
    RefPtr<MenuItem> item(m_selected.get());
    m_selected.reset();
    if (!item)
        return;
    // The normal look comes back before activation, whatever the callback does to the item. An
    // item taken out of this menu since the touch began fails the parent test below and is not
    // activated.
    item->unselected();
    // Released off the item: nothing happens, as on the phone.
    if (item->getParent() == this && itemForTouch(touch.getLocation()) == item.get())
        item->activate();
}

void Menu::onTouchCancelled(const Touch& touch)
{
    if (!m_tracking || touch.getId() != m_trackedTouch)
        return;
    // Like a release, but without activation: the look is undone and no callback runs.
    m_tracking = false;
    if (MenuItem* item = m_selected.get())
        item->unselected();
    m_selected.reset();
}

void Menu::onExit()
{
    // The menu can leave the scene with a finger still down. If the flag stayed set,
    // onTouchBegan() would refuse new touches after the menu came back.
    if (m_tracking) {
        m_tracking = false;
        if (MenuItem* item = m_selected.get())
            item->unselected();
        m_selected.reset();
    }
    Layer::onExit();
}

void Menu::setOpacity(std::uint8_t o)
{
    Layer::setOpacity(o);
    // Passed on to the items present now; an item added afterwards keeps its own opacity.
    for (MenuItem* item : items())
        item->setOpacity(o);
}

void Menu::registerWithTouchDispatcher()
{
    Layer::registerWithTouchDispatcher();
}

void Menu::describe(NodeDescription& out) const
{
    out.kind = "Menu";
    out.hasEnabledState = true;
    out.enabled = m_enabled;
    // An unchanged menu reports -128 here, which helps to explain which of two overlapping menus
    // is asked first.
    out.extra.emplace_back("priority", std::to_string(getTouchPriority()));
}

} // namespace nv
