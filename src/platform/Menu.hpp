#pragma once
// Menus and menu items.
//
//   auto ok = nv::MenuItemImage::create("image/common/btn_ok_off.png", "image/common/btn_ok_on.png",
//                                       [this](nv::MenuItem* sender) { onOk(sender->getTag()); });
//   ok->setTag(1);
//   auto menu = nv::Menu::create({ok, cancel});
//   menu->alignItemsHorizontallyWithPadding(40);
//   menu->setPosition({400, 130});
//   layer->addChild(menu, 10);
//
// A menu is a full-screen layer whose origin is its position (created at the screen centre), so its
// items' positions are relative to that point; the align calls centre the items on it.
// While it is on the running scene it is a targeted, swallowing touch handler at its priority
// (kDefaultTouchPriority, -128, unless changed). It claims a touch that lands on one of its items
// when the menu is enabled and visible with all its ancestors, and the item is visible and enabled;
// the item shows its selected look while the finger is on it, and is activated (its callback gets
// the item) when the finger is lifted on it. Overlapping items: the one drawn on top wins.

#include "platform/Layer.hpp"

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace nv {

class MenuItem : public Node {
public:
    using Callback = std::function<void(MenuItem* sender)>;

    void setCallback(Callback cb) { m_callback = std::move(cb); }
    bool hasCallback() const { return static_cast<bool>(m_callback); }
    // Calls the callback when enabled (the menu does this on release).
    virtual void activate();
    virtual void selected();
    virtual void unselected();
    bool isSelected() const { return m_selected; }
    virtual void setEnabled(bool on);
    bool isEnabled() const { return m_enabled; }
    // The item's rectangle in its parent's (the menu's) space.
    Rect rect() const { return boundingBox(); }

    void describe(NodeDescription& out) const override;

protected:
    explicit MenuItem(Callback cb);

private:
    Callback m_callback;
    bool m_selected = false;
    bool m_enabled = true;
};

// An item drawn by nodes: the normal one, one while pressed, one while disabled (falling back to the
// normal one when a look is missing). Its size is the normal node's.
class MenuItemSprite : public MenuItem {
public:
    static RefPtr<MenuItemSprite> create(const RefPtr<Node>& normal, const RefPtr<Node>& selected,
                                         Callback cb = {});
    static RefPtr<MenuItemSprite> create(const RefPtr<Node>& normal, const RefPtr<Node>& selected,
                                         const RefPtr<Node>& disabled, Callback cb = {});

    void setNormalImage(const RefPtr<Node>& node);
    void setSelectedImage(const RefPtr<Node>& node);
    void setDisabledImage(const RefPtr<Node>& node);
    Node* getNormalImage() const { return m_normal.get(); }
    Node* getSelectedImage() const { return m_selectedImage.get(); }
    Node* getDisabledImage() const { return m_disabled.get(); }
    // The look on screen now.
    Node* getShownImage() const;

    void selected() override;
    void unselected() override;
    void setEnabled(bool on) override;
    void setOpacity(std::uint8_t o) override;
    void setColor(Color3B c) override;
    void describe(NodeDescription& out) const override;

protected:
    explicit MenuItemSprite(Callback cb);
    void updateLook();
    void replaceImage(RefPtr<Node>& slot, const RefPtr<Node>& node, int tag);

private:
    RefPtr<Node> m_normal, m_selectedImage, m_disabled;
};

// An item made of image paths (sprites built from them).
class MenuItemImage : public MenuItemSprite {
public:
    static RefPtr<MenuItemImage> create(const std::string& normalImage, const std::string& selectedImage,
                                        Callback cb = {});
    static RefPtr<MenuItemImage> create(const std::string& normalImage, const std::string& selectedImage,
                                        const std::string& disabledImage, Callback cb = {});

    // Swap a look's picture (the lobby's tab buttons do so); an empty path removes the look.
    void setNormalImagePath(const std::string& path);
    void setSelectedImagePath(const std::string& path);
    void setDisabledImagePath(const std::string& path);
    const std::string& getNormalImagePath() const { return m_normalPath; }
    const std::string& getSelectedImagePath() const { return m_selectedPath; }
    const std::string& getDisabledImagePath() const { return m_disabledPath; }

    void describe(NodeDescription& out) const override;

private:
    explicit MenuItemImage(Callback cb) : MenuItemSprite(std::move(cb)) {}
    std::string m_normalPath, m_selectedPath, m_disabledPath;
};

// An item made of a text label; grows slightly while pressed, greys out while disabled.
class MenuItemLabel : public MenuItem {
public:
    static RefPtr<MenuItemLabel> create(const RefPtr<Node>& label, Callback cb = {});
    Node* getLabel() const { return m_label.get(); }
    void setLabel(const RefPtr<Node>& label);

    void selected() override;
    void unselected() override;
    void setEnabled(bool on) override;
    void describe(NodeDescription& out) const override;

private:
    explicit MenuItemLabel(Callback cb) : MenuItem(std::move(cb)) {}
    RefPtr<Node> m_label;
    Color3B m_colorBeforeDisabled;
};

class Menu : public Layer {
public:
    static constexpr int kDefaultTouchPriority = -128;

    static RefPtr<Menu> create();
    static RefPtr<Menu> create(std::initializer_list<RefPtr<MenuItem>> items);
    static RefPtr<Menu> create(const std::vector<RefPtr<MenuItem>>& items);
    static RefPtr<Menu> createWithArray(const RefArray<MenuItem>& items);
    static RefPtr<Menu> createWithItem(const RefPtr<MenuItem>& item);
    // A menu asked at another priority (lower first) from the moment it enters the scene.
    static RefPtr<Menu> createWithPriority(std::initializer_list<RefPtr<MenuItem>> items, int priority);

    void addItem(const RefPtr<MenuItem>& item) { addChild(item); }

    void setEnabled(bool on);
    bool isEnabled() const { return m_enabled; }

    void alignItemsHorizontally() { alignItemsHorizontallyWithPadding(5); }
    void alignItemsHorizontallyWithPadding(float padding);
    void alignItemsVertically() { alignItemsVerticallyWithPadding(5); }
    void alignItemsVerticallyWithPadding(float padding);

    // The item under the finger, or null.
    MenuItem* getSelectedItem() const { return m_selected.get(); }
    // The item a touch at this screen point would take (the same rules as a real touch).
    MenuItem* itemForTouch(Vec2 worldPoint) const;
    std::vector<MenuItem*> items() const;

    bool onTouchBegan(const Touch& touch) override;
    void onTouchMoved(const Touch& touch) override;
    void onTouchEnded(const Touch& touch) override;
    void onTouchCancelled(const Touch& touch) override;
    void onExit() override;
    void setOpacity(std::uint8_t o) override;
    void describe(NodeDescription& out) const override;

protected:
    Menu();
    void registerWithTouchDispatcher() override;

private:
    bool m_enabled = true;
    bool m_tracking = false;
    int m_trackedTouch = -1;
    WeakRef<MenuItem> m_selected;
};

} // namespace nv
