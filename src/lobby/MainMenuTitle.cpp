// The title screens. Only the first step is here so far: the lobby starts with the title music
// and the maker's logo; the opening story and the forms come with the title screens.

#include "lobby/MainMenu.hpp"

#include "app/GameApp.hpp"

void MainMenu::loadLogo()
{
    if (app)
        app->Sound_Bgm_Start("sound/bgm_title.mp3");
    auto logo = nv::Sprite::create("image/tarnex.png");
    logo->setPosition({winSize.width / 2, winSize.height / 2});
    addChild(logo);
}
