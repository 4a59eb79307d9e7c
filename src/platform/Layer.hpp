#pragma once
// Layers: full-screen nodes that can take touches and the back key.
//
// Touches: setTouchEnabled(true) registers the layer while it is on the running scene. By default
// it is a standard handler (TouchMode::AllAtOnce: it sees every touch that no swallowing handler
// took, whatever onTouchBegan answers). With TouchMode::OneByOne it is a targeted handler at its
// touch priority that claims a touch by answering true, swallowing it when setSwallowsTouches(true).
// Back key: setKeypadEnabled(true) and override keyBackClicked().

#include "platform/KeypadDispatcher.hpp"
#include "platform/Node.hpp"
#include "platform/TouchDispatcher.hpp"

namespace nv {

enum class TouchMode { AllAtOnce, OneByOne };

class Layer : public Node, public TouchDelegate, public KeypadDelegate {
public:
    static RefPtr<Layer> create();
    ~Layer() override;

    void setTouchEnabled(bool on);
    bool isTouchEnabled() const { return m_touchEnabled; }
    void setTouchMode(TouchMode mode);
    TouchMode getTouchMode() const { return m_touchMode; }
    // Re-registers at once when registered. A priority given to the dispatcher directly
    // (removeDelegate + addTargetedDelegate) is kept when the layer leaves and re-enters the scene.
    void setTouchPriority(int priority);
    int getTouchPriority() const;
    void setSwallowsTouches(bool swallow);
    bool isSwallowsTouches() const;

    void setKeypadEnabled(bool on);
    bool isKeypadEnabled() const { return m_keypadEnabled; }

    void onEnter() override;
    void onExit() override;
    void describe(NodeDescription& out) const override;

protected:
    Layer();
    // Registers with the touch dispatcher as the settings say (menus and views override).
    virtual void registerWithTouchDispatcher();
    void unregisterFromTouchDispatcher();

private:
    bool m_touchEnabled = false;
    TouchMode m_touchMode = TouchMode::AllAtOnce;
    int m_touchPriority = 0;
    bool m_swallows = false;
    bool m_keypadEnabled = false;
    bool m_touchRegistered = false;
    bool m_keypadRegistered = false;
    void refreshTouchRegistration();
};

// A layer filled with one colour (shadows, dimmers, test backgrounds).
class LayerColor : public Layer {
public:
    // Full screen when no size is given.
    static RefPtr<LayerColor> create(Color3B color, std::uint8_t opacity = 255);
    static RefPtr<LayerColor> create(Color3B color, std::uint8_t opacity, Size size);
    void describe(NodeDescription& out) const override;

protected:
    LayerColor() = default;
};

} // namespace nv
