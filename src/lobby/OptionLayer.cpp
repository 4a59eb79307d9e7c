// The option screen: the two sound switches and the two outward links.

#include "lobby/OptionLayer.hpp"

#include "app/AppConfig.hpp"
#include "app/GameApp.hpp"
#include "net/HVNetworkBrg.hpp"
#include "platform/Director.hpp"
#include "platform/Sprite.hpp"

namespace {

// Builds the option screen and keeps its switches in step with the settings held by the app
// object. The switches start from the stored values, and a tap changes the picture and the setting
// together, then saves the configuration. Switches share one handler and links another, and each
// handler tells its buttons apart by tag.
constexpr const char* kDir = "image/option/";
constexpr const char* kLobbyMusic = "sound/bgm_main.mp3";

std::string image(const char* name)
{
    return std::string(kDir) + name;
}

// A switch shows "on" through the menu item's selected look, so the picture follows the setting
// only when this is called after each change.
void show(nv::MenuItem* item, bool on)
{
    if (!item)
        return;
    if (on)
        item->selected();
    else
        item->unselected();
}

} // namespace

// The screen size and the app must be set before initBG, which places everything by the size and
// reads the switch states from the app.
nv::RefPtr<OptionLayer> OptionLayer::create(GameApp* app)
{
    nv::RefPtr<OptionLayer> layer(new OptionLayer());
    layer->screenSize = nv::Director::instance().getVisibleSize();
    layer->app = app;
    layer->initBG();
    return layer;
}

OptionLayer::~OptionLayer() = default;

void OptionLayer::initBG()
{
    const float w = screenSize.width, h = screenSize.height;
    auto content = nv::Layer::create();
    addChild(content);
    contentLayer = content;
    auto gm = nv::Sprite::create(image("gm.png"));
    gm->setPosition({w * 0.75f, h / 2});
    content->addChild(gm);

    auto toggle = [this](const char* off, const char* on, int tag) {
        auto item = nv::MenuItemImage::create(image(off), image(on), image("btn_sg_on.png"),
                                              [this](nv::MenuItem* sender) { soundSettingCallback(sender); });
        item->setTag(tag);
        return item;
    };
    auto music = toggle("bg_bgm_off.png", "bg_bgm_on.png", kMusicTag);
    auto sound = toggle("bg_sound_off.png", "bg_sound_on.png", kSoundTag);
    musicItem = music;
    soundItem = sound;
    auto toggles = nv::Menu::create({music, sound});
    toggles->alignItemsHorizontallyWithPadding(25);
    toggles->setPosition({w * 0.3f, h / 2 + 50});
    // Both menus sit at order 1 on the screen itself, above the content layer that holds the
    // picture.
    addChild(toggles, 1);

    auto link = [this](const char* off, const char* on, int tag) {
        auto item = nv::MenuItemImage::create(image(off), image(on),
                                              [this](nv::MenuItem* sender) { otherMenuCallback(sender); });
        item->setTag(tag);
        return item;
    };
    auto links = nv::Menu::create({link("btn_gg_off.png", "btn_gg_on.png", kCommunityTag),
                                   link("btn_invitation_off.png", "btn_invitation_on.png", kInviteTag)});
    links->alignItemsHorizontallyWithPadding(34);
    links->setPosition({w * 0.3f, h / 2 - 80});
    addChild(links, 1);

    // Only the value 1 counts as on; without an app both switches show off.
    show(music.get(), app && app->getM_nMusic() == 1);
    show(sound.get(), app && app->getM_nSound() == 1);
}

// Any tag other than the music one is treated as the sound switch, so a third switch would need
// its own branch.
void OptionLayer::soundSettingCallback(nv::Node* sender)
{
    if (!app || !sender)
        return;
    app->Sound_Effect_Start("sound/button.m4a");
    if (sender->getTag() == kMusicTag) {
        if (app->getM_nMusic() == 1) {
            show(musicItem.get(), false);
            app->setM_nMusic(0);
            // Music has to be stopped or started here as well as stored, because the title track
            // is already playing or silent when the switch is tapped.
            app->Sound_Bgm_Stop();
        } else {
            show(musicItem.get(), true);
            app->setM_nMusic(1);
            app->Sound_Bgm_Start(kLobbyMusic);
        }
    } else {
        const bool on = app->getM_nSound() == 1;
        show(soundItem.get(), !on);
        app->setM_nSound(on ? 0 : 1);
    }
    // Both branches end here, so each tap is written to the configuration at once.
    app->SaveConfigFile();
}

// Without a network bridge the tap is ignored before the click sound. Any tag other than the
// community one leads to the invitation.
void OptionLayer::otherMenuCallback(nv::Node* sender)
{
    if (!app || !sender || !app->m_pNetwork)
        return;
    app->Sound_Effect_Start("sound/button.mp3");
    if (sender->getTag() == kCommunityTag)
        app->m_pNetwork->openURL(AppConfig::instance().communityUrl);
    else
        app->m_pNetwork->kakaoRun(0);
}
