#pragma once
// What the shop handlers ask of the shop screen.

class ShopView {
public:
    enum class Tab { Gold, Other };

    virtual ~ShopView() = default;

    // Opens the shop screen over the catalogue just received.
    virtual void showShopScreen() = 0;
    // Shows a tab of the open shop screen again; nothing when it is closed.
    virtual void showShopTab(Tab tab) = 0;
    virtual void setDrawAni() = 0;
};
