#pragma once
// Actions: timed changes of a node (moves, scales, fades, frame animations, call-backs...).
//
//   node->runAction(nv::Sequence::create({nv::DelayTime::create(1.0f),
//                                          nv::CallFunc::create([this] { next(); })}));
//
// An action is started on one node and belongs to it until it ends or is stopped. Timing is exact:
// time left over when an action ends in the middle of a frame goes to the next action of a sequence
// or the next round of a repeat, so a sequence ends on the frame its total duration is reached, and
// repeats do not drift. A newly run action starts counting from the next frame.

#include "platform/Geometry.hpp"
#include "platform/Ref.hpp"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace nv {

class Node;

class Action : public Ref {
public:
    ~Action() override;

    // Binds the action to its node and captures the start state (the start position of a move...).
    virtual void startWithTarget(Node* target);
    // Advances by dt seconds. Returns the part of dt left over once the action is done (0 while
    // it still runs).
    virtual float step(float dt) = 0;
    // Called when the action ends or is stopped; the action lets go of its node.
    virtual void stop();
    virtual bool isDone() const = 0;
    // Names the action for the inspector and logs ("MoveBy", "Sequence"...).
    virtual const char* name() const = 0;

    Node* getTarget() const { return m_target; }
    int getTag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

protected:
    Action() = default;
    Node* m_target = nullptr;   // valid from startWithTarget until stop (the node stops its actions when it dies)

private:
    int m_tag = -1;
};

// An action with a known duration; only these go into sequences, spawns and repeats.
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return m_duration; }
    // A fresh copy that has not been started (repeats and sequences re-run their parts).
    virtual RefPtr<FiniteTimeAction> clone() const = 0;

protected:
    explicit FiniteTimeAction(float duration) : m_duration(duration < 0 ? 0 : duration) {}
    float m_duration;
};

// An action spread over time: update(t) receives the progress 0..1.
class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    float step(float dt) override;
    bool isDone() const override { return m_done; }
    double getElapsed() const { return m_elapsed; }

protected:
    explicit ActionInterval(float duration) : FiniteTimeAction(duration) {}
    virtual void update(float progress) = 0;

private:
    double m_elapsed = 0;
    bool m_done = false;
};

// An action that happens at once (takes no time).
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    float step(float dt) override;
    bool isDone() const override { return m_done; }

protected:
    ActionInstant() : FiniteTimeAction(0) {}
    virtual void perform() = 0;

private:
    bool m_done = false;
};

// ---- Moves, scales, rotations ------------------------------------------------------------------

class MoveBy : public ActionInterval {
public:
    static RefPtr<MoveBy> create(float duration, Vec2 delta);
    void startWithTarget(Node* target) override;
    const char* name() const override { return "MoveBy"; }
    RefPtr<FiniteTimeAction> clone() const override;

protected:
    MoveBy(float duration, Vec2 delta) : ActionInterval(duration), m_delta(delta) {}
    void update(float t) override;
    Vec2 m_delta;
    Vec2 m_start;
};

class MoveTo : public MoveBy {
public:
    static RefPtr<MoveTo> create(float duration, Vec2 position);
    void startWithTarget(Node* target) override;
    const char* name() const override { return "MoveTo"; }
    RefPtr<FiniteTimeAction> clone() const override;

private:
    MoveTo(float duration, Vec2 position) : MoveBy(duration, {}), m_end(position) {}
    Vec2 m_end;
};

class ScaleTo : public ActionInterval {
public:
    static RefPtr<ScaleTo> create(float duration, float scale);
    static RefPtr<ScaleTo> create(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    const char* name() const override { return "ScaleTo"; }
    RefPtr<FiniteTimeAction> clone() const override;

protected:
    ScaleTo(float duration, float sx, float sy) : ActionInterval(duration), m_endX(sx), m_endY(sy) {}
    void update(float t) override;
    float m_endX, m_endY;
    float m_startX = 1, m_startY = 1;
};

// Multiplies the scale the node has when the action starts.
class ScaleBy : public ScaleTo {
public:
    static RefPtr<ScaleBy> create(float duration, float scale);
    static RefPtr<ScaleBy> create(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    const char* name() const override { return "ScaleBy"; }
    RefPtr<FiniteTimeAction> clone() const override;

private:
    ScaleBy(float duration, float sx, float sy) : ScaleTo(duration, sx, sy), m_byX(sx), m_byY(sy) {}
    float m_byX, m_byY;
};

class RotateBy : public ActionInterval {
public:
    static RefPtr<RotateBy> create(float duration, float degreesClockwise);
    void startWithTarget(Node* target) override;
    const char* name() const override { return "RotateBy"; }
    RefPtr<FiniteTimeAction> clone() const override;

private:
    RotateBy(float duration, float degrees) : ActionInterval(duration), m_delta(degrees) {}
    void update(float t) override;
    float m_delta;
    float m_start = 0;
};

class RotateTo : public ActionInterval {
public:
    static RefPtr<RotateTo> create(float duration, float degreesClockwise);
    void startWithTarget(Node* target) override;
    const char* name() const override { return "RotateTo"; }
    RefPtr<FiniteTimeAction> clone() const override;

private:
    RotateTo(float duration, float degrees) : ActionInterval(duration), m_end(degrees) {}
    void update(float t) override;
    float m_end;
    float m_start = 0;
};

// ---- Opacity and colour ------------------------------------------------------------------------

class FadeTo : public ActionInterval {
public:
    static RefPtr<FadeTo> create(float duration, std::uint8_t opacity);
    void startWithTarget(Node* target) override;
    const char* name() const override { return "FadeTo"; }
    RefPtr<FiniteTimeAction> clone() const override;

protected:
    FadeTo(float duration, std::uint8_t opacity) : ActionInterval(duration), m_end(opacity) {}
    void update(float t) override;
    std::uint8_t m_end;
    std::uint8_t m_start = 255;
};

// To full opacity.
class FadeIn : public FadeTo {
public:
    static RefPtr<FadeIn> create(float duration);
    const char* name() const override { return "FadeIn"; }
    RefPtr<FiniteTimeAction> clone() const override;

private:
    explicit FadeIn(float duration) : FadeTo(duration, 255) {}
};

// To opacity 0.
class FadeOut : public FadeTo {
public:
    static RefPtr<FadeOut> create(float duration);
    const char* name() const override { return "FadeOut"; }
    RefPtr<FiniteTimeAction> clone() const override;

private:
    explicit FadeOut(float duration) : FadeTo(duration, 0) {}
};

class TintTo : public ActionInterval {
public:
    static RefPtr<TintTo> create(float duration, std::uint8_t r, std::uint8_t g, std::uint8_t b);
    static RefPtr<TintTo> create(float duration, Color3B color) { return create(duration, color.r, color.g, color.b); }
    void startWithTarget(Node* target) override;
    const char* name() const override { return "TintTo"; }
    RefPtr<FiniteTimeAction> clone() const override;

private:
    TintTo(float duration, Color3B c) : ActionInterval(duration), m_end(c) {}
    void update(float t) override;
    Color3B m_end;
    Color3B m_start;
};

// Toggles visibility `times` times over the duration, ending with the visibility it started with.
class Blink : public ActionInterval {
public:
    static RefPtr<Blink> create(float duration, unsigned times);
    void startWithTarget(Node* target) override;
    void stop() override;
    const char* name() const override { return "Blink"; }
    RefPtr<FiniteTimeAction> clone() const override;

private:
    Blink(float duration, unsigned times) : ActionInterval(duration), m_times(times) {}
    void update(float t) override;
    unsigned m_times;
    bool m_startVisible = true;
};

// ---- Time and call-backs -----------------------------------------------------------------------

class DelayTime : public ActionInterval {
public:
    static RefPtr<DelayTime> create(float duration);
    const char* name() const override { return "DelayTime"; }
    RefPtr<FiniteTimeAction> clone() const override;

private:
    explicit DelayTime(float duration) : ActionInterval(duration) {}
    void update(float) override {}
};

class CallFunc : public ActionInstant {
public:
    static RefPtr<CallFunc> create(std::function<void()> fn);
    const char* name() const override { return "CallFunc"; }
    RefPtr<FiniteTimeAction> clone() const override;

private:
    explicit CallFunc(std::function<void()> fn) : m_fn(std::move(fn)) {}
    void perform() override;
    std::function<void()> m_fn;
};

// A call-back that receives the node the action runs on.
class CallFuncN : public ActionInstant {
public:
    static RefPtr<CallFuncN> create(std::function<void(Node*)> fn);
    const char* name() const override { return "CallFuncN"; }
    RefPtr<FiniteTimeAction> clone() const override;

private:
    explicit CallFuncN(std::function<void(Node*)> fn) : m_fn(std::move(fn)) {}
    void perform() override;
    std::function<void(Node*)> m_fn;
};

class Show : public ActionInstant {
public:
    static RefPtr<Show> create();
    const char* name() const override { return "Show"; }
    RefPtr<FiniteTimeAction> clone() const override;

private:
    Show() = default;
    void perform() override;
};

class Hide : public ActionInstant {
public:
    static RefPtr<Hide> create();
    const char* name() const override { return "Hide"; }
    RefPtr<FiniteTimeAction> clone() const override;

private:
    Hide() = default;
    void perform() override;
};

// Jumps the node to a position.
class Place : public ActionInstant {
public:
    static RefPtr<Place> create(Vec2 position);
    const char* name() const override { return "Place"; }
    RefPtr<FiniteTimeAction> clone() const override;

private:
    explicit Place(Vec2 p) : m_position(p) {}
    void perform() override;
    Vec2 m_position;
};

class FlipX : public ActionInstant {
public:
    static RefPtr<FlipX> create(bool flip);
    const char* name() const override { return "FlipX"; }
    RefPtr<FiniteTimeAction> clone() const override;

private:
    explicit FlipX(bool f) : m_flip(f) {}
    void perform() override;
    bool m_flip;
};

// Removes the node from its parent (with clean-up unless asked otherwise).
class RemoveSelf : public ActionInstant {
public:
    static RefPtr<RemoveSelf> create(bool cleanup = true);
    const char* name() const override { return "RemoveSelf"; }
    RefPtr<FiniteTimeAction> clone() const override;

private:
    explicit RemoveSelf(bool cleanup) : m_cleanup(cleanup) {}
    void perform() override;
    bool m_cleanup;
};

// ---- Composition -------------------------------------------------------------------------------

// One action after the other.
class Sequence : public FiniteTimeAction {
public:
    static RefPtr<Sequence> create(std::vector<RefPtr<FiniteTimeAction>> actions);
    static RefPtr<Sequence> create(std::initializer_list<RefPtr<FiniteTimeAction>> actions)
    {
        return create(std::vector<RefPtr<FiniteTimeAction>>(actions));
    }
    void startWithTarget(Node* target) override;
    float step(float dt) override;
    void stop() override;
    bool isDone() const override { return m_index >= m_actions.size(); }
    const char* name() const override { return "Sequence"; }
    RefPtr<FiniteTimeAction> clone() const override;

private:
    explicit Sequence(std::vector<RefPtr<FiniteTimeAction>> actions);
    std::vector<RefPtr<FiniteTimeAction>> m_actions;
    std::size_t m_index = 0;
    bool m_currentStarted = false;
};

// All actions at once; done when the longest is.
class Spawn : public FiniteTimeAction {
public:
    static RefPtr<Spawn> create(std::vector<RefPtr<FiniteTimeAction>> actions);
    static RefPtr<Spawn> create(std::initializer_list<RefPtr<FiniteTimeAction>> actions)
    {
        return create(std::vector<RefPtr<FiniteTimeAction>>(actions));
    }
    void startWithTarget(Node* target) override;
    float step(float dt) override;
    void stop() override;
    bool isDone() const override;
    const char* name() const override { return "Spawn"; }
    RefPtr<FiniteTimeAction> clone() const override;

private:
    explicit Spawn(std::vector<RefPtr<FiniteTimeAction>> actions);
    std::vector<RefPtr<FiniteTimeAction>> m_actions;
};

// The inner action `times` times in a row.
class Repeat : public FiniteTimeAction {
public:
    static RefPtr<Repeat> create(const RefPtr<FiniteTimeAction>& action, unsigned times);
    void startWithTarget(Node* target) override;
    float step(float dt) override;
    void stop() override;
    bool isDone() const override { return m_count >= m_times; }
    const char* name() const override { return "Repeat"; }
    RefPtr<FiniteTimeAction> clone() const override;

private:
    Repeat(const RefPtr<FiniteTimeAction>& action, unsigned times);
    RefPtr<FiniteTimeAction> m_inner;
    unsigned m_times;
    unsigned m_count = 0;
};

// The inner action again and again until stopped. Not finite, so it cannot go into a sequence.
class RepeatForever : public Action {
public:
    static RefPtr<RepeatForever> create(const RefPtr<FiniteTimeAction>& action);
    void startWithTarget(Node* target) override;
    float step(float dt) override;
    void stop() override;
    bool isDone() const override { return false; }
    const char* name() const override { return "RepeatForever"; }
    unsigned getRounds() const { return m_rounds; }

private:
    explicit RepeatForever(const RefPtr<FiniteTimeAction>& action) : m_inner(action) {}
    RefPtr<FiniteTimeAction> m_inner;
    unsigned m_rounds = 0;
};

// ---- Frame animation ---------------------------------------------------------------------------

// A list of image paths shown one after the other, `delayPerFrame` seconds each.
class Animation : public Ref {
public:
    static RefPtr<Animation> create(std::vector<std::string> frames = {}, float delayPerFrame = 0.1f,
                                    unsigned loops = 1);
    void addSpriteFrameWithFileName(const std::string& path) { m_frames.push_back(path); }
    void setDelayPerUnit(float d) { m_delay = d; }
    float getDelayPerUnit() const { return m_delay; }
    void setLoops(unsigned loops) { m_loops = loops; }
    unsigned getLoops() const { return m_loops; }
    // Restore the sprite's picture from before the animation when it ends.
    void setRestoreOriginalFrame(bool r) { m_restore = r; }
    bool getRestoreOriginalFrame() const { return m_restore; }
    const std::vector<std::string>& getFrames() const { return m_frames; }
    float getDuration() const { return m_delay * static_cast<float>(m_frames.size()) * static_cast<float>(m_loops); }

private:
    Animation() = default;
    std::vector<std::string> m_frames;
    float m_delay = 0.1f;
    unsigned m_loops = 1;
    bool m_restore = false;
};

// Plays an animation on a sprite (on any other node it does nothing).
class Animate : public ActionInterval {
public:
    static RefPtr<Animate> create(const RefPtr<Animation>& animation);
    void startWithTarget(Node* target) override;
    void stop() override;
    const char* name() const override { return "Animate"; }
    RefPtr<FiniteTimeAction> clone() const override;
    const Animation& getAnimation() const { return *m_animation; }

private:
    explicit Animate(const RefPtr<Animation>& animation);
    void update(float t) override;
    RefPtr<Animation> m_animation;
    std::string m_original;
    Rect m_originalRect;
    bool m_originalHadRect = false;
    int64_t m_shown = -1;
};

} // namespace nv
