/*
 * Keeps a layer's touch and keypad registrations in step with its settings and its time on the
 * running scene. Setters store the wish, onEnter() and onExit() carry it out, and a setter called
 * while the layer is registered takes it out and puts it back with the new value. The
 * m_touchRegistered and m_keypadRegistered flags prevent double registration. While registered,
 * the dispatcher's priority and swallow values win over the stored ones, and they are copied back
 * on leaving.
 */
#include "platform/Layer.hpp"

#include "platform/Director.hpp"

namespace nv {

Layer::Layer()
{
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(Director::instance().getWinSize());
}

Layer::~Layer() = default;

RefPtr<Layer> Layer::create()
{
    return RefPtr<Layer>(new Layer());
}

void Layer::setTouchEnabled(bool on)
{
    m_touchEnabled = on;
    refreshTouchRegistration();
}

void Layer::setTouchMode(TouchMode mode)
{
    if (mode == m_touchMode)
        return;
    m_touchMode = mode;
    if (m_touchRegistered) {
        unregisterFromTouchDispatcher();
        refreshTouchRegistration();
    }
}

void Layer::setTouchPriority(int priority)
{
    // Stored twice on purpose: unregistering overwrites m_touchPriority with the dispatcher's
    // current value, so the new one must be set again before registering. setSwallowsTouches()
    // does the same.
    m_touchPriority = priority;
    if (m_touchRegistered) {
        unregisterFromTouchDispatcher();
        m_touchPriority = priority;
        refreshTouchRegistration();
    }
}

int Layer::getTouchPriority() const
{
    // The dispatcher is asked first because the priority may have been changed there without
    // passing through this layer.
    if (Director* d = Director::existing(); d && m_touchRegistered && d->getTouchDispatcher().isRegistered(this))
        return d->getTouchDispatcher().priorityOf(this);
    return m_touchPriority;
}

void Layer::setSwallowsTouches(bool swallow)
{
    m_swallows = swallow;
    if (m_touchRegistered) {
        unregisterFromTouchDispatcher();
        m_swallows = swallow;
        refreshTouchRegistration();
    }
}

bool Layer::isSwallowsTouches() const
{
    if (Director* d = Director::existing(); d && m_touchRegistered && d->getTouchDispatcher().isRegistered(this))
        return d->getTouchDispatcher().swallows(this);
    return m_swallows;
}

void Layer::refreshTouchRegistration()
{
    // Enabling touches before the layer is running registers nothing yet; onEnter() does it then.
    if (m_touchEnabled && isRunning() && !m_touchRegistered)
        registerWithTouchDispatcher();
    else if (!m_touchEnabled && m_touchRegistered)
        unregisterFromTouchDispatcher();
}

void Layer::registerWithTouchDispatcher()
{
    auto& d = Director::instance().getTouchDispatcher();
    if (m_touchMode == TouchMode::OneByOne)
        d.addTargetedDelegate(this, m_touchPriority, m_swallows);
    else
        d.addStandardDelegate(this, m_touchPriority);
    // The flag is private, so an override gets it set only by calling this version. Without it,
    // unregisterFromTouchDispatcher() returns at once and leaves the delegate in place.
    m_touchRegistered = true;
}

void Layer::unregisterFromTouchDispatcher()
{
    if (!m_touchRegistered)
        return;
    // Cleared before the early returns, so the layer counts as unregistered even when the director
    // or the dispatcher entry is already gone.
    m_touchRegistered = false;
    Director* dir = Director::existing();
    if (!dir)
        return;
    auto& d = dir->getTouchDispatcher();
    if (!d.isRegistered(this))
        return;
    // Someone may have moved this layer in the dispatcher directly (a priority menu raising
    // itself); it comes back the same way when it re-enters the scene.
    m_touchPriority = d.priorityOf(this);
    // A standard registration takes no swallow flag, so there is none to read back in the other
    // mode.
    if (m_touchMode == TouchMode::OneByOne)
        m_swallows = d.swallows(this);
    d.removeDelegate(this);
}

void Layer::setKeypadEnabled(bool on)
{
    m_keypadEnabled = on;
    if (on && isRunning() && !m_keypadRegistered) {
        Director::instance().getKeypadDispatcher().addDelegate(this);
        m_keypadRegistered = true;
    } else if (!on && m_keypadRegistered) {
        // Uses existing() rather than instance() because the director may be gone by now; the flag
        // is cleared either way.
        if (Director* d = Director::existing())
            d->getKeypadDispatcher().removeDelegate(this);
        m_keypadRegistered = false;
    }
}

void Layer::onEnter()
{
    if (m_touchEnabled && !m_touchRegistered)
        registerWithTouchDispatcher();
    if (m_keypadEnabled && !m_keypadRegistered) {
        Director::instance().getKeypadDispatcher().addDelegate(this);
        m_keypadRegistered = true;
    }
    Node::onEnter();
}

void Layer::onExit()
{
    // The touch and keypad settings themselves stay on, so the next onEnter() registers the layer
    // again.
    unregisterFromTouchDispatcher();
    if (m_keypadRegistered) {
        if (Director* d = Director::existing())
            d->getKeypadDispatcher().removeDelegate(this);
        m_keypadRegistered = false;
    }
    Node::onExit();
}

void Layer::describe(NodeDescription& out) const
{
    out.kind = "Layer";
    if (m_touchEnabled)
        out.extra.emplace_back("touch", std::to_string(getTouchPriority()));
    if (m_keypadEnabled)
        out.extra.emplace_back("keypad", "on");
}

RefPtr<LayerColor> LayerColor::create(Color3B color, std::uint8_t opacity)
{
    return create(color, opacity, Director::instance().getWinSize());
}

RefPtr<LayerColor> LayerColor::create(Color3B color, std::uint8_t opacity, Size size)
{
    RefPtr<LayerColor> l(new LayerColor());
    l->setColor(color);
    l->setOpacity(opacity);
    l->setContentSize(size);
    return l;
}

void LayerColor::describe(NodeDescription& out) const
{
    Layer::describe(out);
    // Replaces the kind that Layer::describe() set, while its touch and keypad entries stay.
    out.kind = "LayerColor";
    const Color3B c = getColor();
    out.extra.emplace_back("color", colourText(c));
}

} // namespace nv
