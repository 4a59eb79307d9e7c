#pragma once
// The game harness with the lobby's menu items counted by their picture, for the tests that
// check a screen is built once and only once.

#include "support/GameAppFixture.hpp"

#include "platform/Menu.hpp"

#include <cstddef>
#include <string>

class LobbyItemsTest : public GameAppTest {
protected:
    // Menu items of the running scene, shown or hidden, whose normal picture is `image`.
    std::size_t countItems(const std::string& image)
    {
        return findAll([&](nv::Node& n) {
                   auto* item = dynamic_cast<nv::MenuItemImage*>(&n);
                   return item && item->getNormalImagePath() == image;
               }, true)
            .size();
    }
};
