#pragma once
// The option screen (menu 9, the option button at the top right of the main screen): switches
// the background music and the sound effects, and offers the community page and an invitation
// through the messaging app. Both switches are saved at every change.

#include "platform/Layer.hpp"
#include "platform/Menu.hpp"

class GameApp;

class OptionLayer : public nv::Layer {
public:
    static constexpr int kMusicTag = 1;
    static constexpr int kSoundTag = 2;
    static constexpr int kCommunityTag = 1;
    static constexpr int kInviteTag = 2;

    static nv::RefPtr<OptionLayer> create(GameApp* app);
    ~OptionLayer() override;

    void initBG();
    // Tag 1 music, any other tag the sound effects.
    void soundSettingCallback(nv::Node* sender);
    // Tag 1 the community page, any other tag the invitation.
    void otherMenuCallback(nv::Node* sender);

    GameApp* app = nullptr;
    nv::Size screenSize;
    nv::WeakRef<nv::Layer> contentLayer;
    nv::WeakRef<nv::MenuItemImage> musicItem;
    nv::WeakRef<nv::MenuItemImage> soundItem;

protected:
    OptionLayer() = default;
};
