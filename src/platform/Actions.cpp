/*
 * Changes nodes over time: intervals turn elapsed time into a progress from 0 to 1, instants act
 * once, and composites drive other actions. startWithTarget resets the run and captures the node's
 * values where needed, so it comes before step. step takes a time slice and returns the unused
 * part, which chained actions pass on to what runs next. stop clears m_target; composites check it
 * after stepping a part, because a call-back may have stopped them meanwhile. clone gives an
 * unstarted copy built from the same parameters.
 */
#include "platform/Actions.hpp"

#include "platform/Node.hpp"
#include "platform/Sprite.hpp"

#include <algorithm>
#include <cmath>

namespace nv {

namespace {
// Frame times are floats; an action within this margin of its end ends on this frame, not the next.
constexpr double kEndMargin = 1e-4;

std::uint8_t lerpByte(std::uint8_t a, std::uint8_t b, float t)
{
    const float v = static_cast<float>(a) + (static_cast<float>(b) - static_cast<float>(a)) * t;
    // Rounds to the nearest value: from 0 to 255 at t 0.5 gives 127.5, stored as 128. The clamp
    // keeps a t outside 0 to 1 from wrapping in the byte.
    return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

template <class T>
RefPtr<T> adopt(T* p)
{
    return RefPtr<T>(p);
}
} // namespace

// ---- Base classes ------------------------------------------------------------------------------

Action::~Action() = default;

void Action::startWithTarget(Node* target)
{
    m_target = target;
}

void Action::stop()
{
    m_target = nullptr;
}

// Clearing both fields lets the same object run again, which Repeat and RepeatForever depend on.
void ActionInterval::startWithTarget(Node* target)
{
    FiniteTimeAction::startWithTarget(target);
    m_elapsed = 0;
    m_done = false;
}

float ActionInterval::step(float dt)
{
    // A finished interval uses no time and hands back the whole slice.
    if (m_done)
        return dt;
    // Summed in double, so that many small frame times do not build up a float's rounding error.
    m_elapsed += static_cast<double>(dt);
    const double duration = static_cast<double>(m_duration);
    // A duration of zero or less ends on the first step, and the division below is never reached
    // with it. With duration 1, an elapsed time of 0.99995 also ends here.
    if (duration <= 0 || m_elapsed + kEndMargin >= duration) {
        m_done = true;
        if (m_target)
            update(1.0f);
        // Duration 0.5, elapsed 0.48 and a slice of 0.05 leave 0.03 for the next action. The max
        // covers an end within the margin, where the difference is negative.
        return static_cast<float>(std::max(0.0, m_elapsed - duration));
    }
    if (m_target)
        update(static_cast<float>(m_elapsed / duration));
    return 0.0f;
}

void ActionInstant::startWithTarget(Node* target)
{
    FiniteTimeAction::startWithTarget(target);
    m_done = false;
}

float ActionInstant::step(float dt)
{
    if (!m_done) {
        // Set before the call, so that a call-back leading back into this step does not run the
        // effect twice.
        m_done = true;
        if (m_target)
            perform();
    }
    return dt;
}

// ---- Moves, scales, rotations ------------------------------------------------------------------

RefPtr<MoveBy> MoveBy::create(float duration, Vec2 delta) { return adopt(new MoveBy(duration, delta)); }
RefPtr<FiniteTimeAction> MoveBy::clone() const { return create(m_duration, m_delta); }

void MoveBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // Taken at each start, so a repeated MoveBy goes on from where the last round ended.
    m_start = target->getPosition();
}

void MoveBy::update(float t)
{
    // Sets a position worked out from the start, not a step added to the current one. Two moves
    // running on one node therefore overwrite each other.
    m_target->setPosition(m_start + m_delta * t);
}

RefPtr<MoveTo> MoveTo::create(float duration, Vec2 position) { return adopt(new MoveTo(duration, position)); }
// Copies the end position, not m_delta, which depends on where the last run began.
RefPtr<FiniteTimeAction> MoveTo::clone() const { return create(m_duration, m_end); }

void MoveTo::startWithTarget(Node* target)
{
    MoveBy::startWithTarget(target);
    // Needs the m_start that MoveBy has just captured. From x 10 to x 50 the delta is 40, and
    // MoveBy::update does the rest.
    m_delta = m_end - m_start;
}

RefPtr<ScaleTo> ScaleTo::create(float duration, float scale) { return adopt(new ScaleTo(duration, scale, scale)); }
RefPtr<ScaleTo> ScaleTo::create(float duration, float sx, float sy) { return adopt(new ScaleTo(duration, sx, sy)); }
RefPtr<FiniteTimeAction> ScaleTo::clone() const { return create(m_duration, m_endX, m_endY); }

void ScaleTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_startX = target->getScaleX();
    m_startY = target->getScaleY();
}

void ScaleTo::update(float t)
{
    m_target->setScaleX(m_startX + (m_endX - m_startX) * t);
    m_target->setScaleY(m_startY + (m_endY - m_startY) * t);
}

RefPtr<ScaleBy> ScaleBy::create(float duration, float scale) { return adopt(new ScaleBy(duration, scale, scale)); }
RefPtr<ScaleBy> ScaleBy::create(float duration, float sx, float sy) { return adopt(new ScaleBy(duration, sx, sy)); }
// Passes the factors on, because the end scales are worked out anew at each start.
RefPtr<FiniteTimeAction> ScaleBy::clone() const { return create(m_duration, m_byX, m_byY); }

void ScaleBy::startWithTarget(Node* target)
{
    ScaleTo::startWithTarget(target);
    // The start scale must be captured first. Scale 2 with factor 1.5 ends at 3, and a second
    // round would go from 3 to 4.5.
    m_endX = m_startX * m_byX;
    m_endY = m_startY * m_byY;
}

RefPtr<RotateBy> RotateBy::create(float duration, float degrees) { return adopt(new RotateBy(duration, degrees)); }
RefPtr<FiniteTimeAction> RotateBy::clone() const { return create(m_duration, m_delta); }

void RotateBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_start = target->getRotation();
}

void RotateBy::update(float t)
{
    // The whole delta is turned through, so 720 degrees makes two full turns, unlike RotateTo.
    m_target->setRotation(m_start + m_delta * t);
}

RefPtr<RotateTo> RotateTo::create(float duration, float degrees) { return adopt(new RotateTo(duration, degrees)); }
RefPtr<FiniteTimeAction> RotateTo::clone() const { return create(m_duration, m_end); }

void RotateTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // Drops full turns and keeps the sign: 750 becomes 30 and -400 becomes -40.
    m_start = std::fmod(target->getRotation(), 360.0f);
}

void RotateTo::update(float t)
{
    // The short way round.
    float diff = std::fmod(m_end - m_start, 360.0f);
    // From 350 to 10 the difference is -340, which becomes 20: the node turns forward through 360
    // instead of almost all the way back. A difference of exactly 180 stays as it is.
    if (diff > 180.0f)
        diff -= 360.0f;
    if (diff < -180.0f)
        diff += 360.0f;
    // The last step sets m_end itself; in the example the node ends at 10, not at 370.
    m_target->setRotation(t >= 1.0f ? m_end : m_start + diff * t);
}

// ---- Opacity and colour ------------------------------------------------------------------------

RefPtr<FadeTo> FadeTo::create(float duration, std::uint8_t opacity) { return adopt(new FadeTo(duration, opacity)); }
RefPtr<FiniteTimeAction> FadeTo::clone() const { return create(m_duration, m_end); }

void FadeTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_start = target->getOpacity();
}

void FadeTo::update(float t)
{
    m_target->setOpacity(lerpByte(m_start, m_end, t));
}

RefPtr<FadeIn> FadeIn::create(float duration) { return adopt(new FadeIn(duration)); }
RefPtr<FiniteTimeAction> FadeIn::clone() const { return create(m_duration); }
RefPtr<FadeOut> FadeOut::create(float duration) { return adopt(new FadeOut(duration)); }
RefPtr<FiniteTimeAction> FadeOut::clone() const { return create(m_duration); }

RefPtr<TintTo> TintTo::create(float duration, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return adopt(new TintTo(duration, Color3B{r, g, b}));
}
RefPtr<FiniteTimeAction> TintTo::clone() const { return create(m_duration, m_end); }

void TintTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_start = target->getColor();
}

void TintTo::update(float t)
{
    m_target->setColor({lerpByte(m_start.r, m_end.r, t), lerpByte(m_start.g, m_end.g, t),
                        lerpByte(m_start.b, m_end.b, t)});
}

RefPtr<Blink> Blink::create(float duration, unsigned times) { return adopt(new Blink(duration, times)); }
RefPtr<FiniteTimeAction> Blink::clone() const { return create(m_duration, m_times); }

void Blink::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_startVisible = target->isVisible();
}

void Blink::update(float t)
{
    // Leaves the node as it was found at the end, and keeps zero blinks away from the division
    // below.
    if (m_times == 0 || t >= 1.0f) {
        m_target->setVisible(m_startVisible);
        return;
    }
    const float slice = 1.0f / static_cast<float>(m_times);
    // Each slice starts with the flipped state and ends with the original one. With 2 blinks a
    // slice is 0.5: a visible node is hidden at t 0.1, shown at 0.3 and hidden again at 0.6.
    const float m = std::fmod(t, slice);
    m_target->setVisible(m > slice / 2 ? m_startVisible : !m_startVisible);
}

void Blink::stop()
{
    // A blink cut off halfway would otherwise leave the node in the flipped state. This has to
    // come before the base stop, which clears m_target.
    if (m_target)
        m_target->setVisible(m_startVisible);
    ActionInterval::stop();
}

// ---- Time and call-backs -----------------------------------------------------------------------

RefPtr<DelayTime> DelayTime::create(float duration) { return adopt(new DelayTime(duration)); }
RefPtr<FiniteTimeAction> DelayTime::clone() const { return create(m_duration); }

RefPtr<CallFunc> CallFunc::create(std::function<void()> fn) { return adopt(new CallFunc(std::move(fn))); }
// The function object is copied, but pointers captured in it still lead to the same objects.
RefPtr<FiniteTimeAction> CallFunc::clone() const { return create(m_fn); }

void CallFunc::perform()
{
    if (m_fn) {
        auto fn = m_fn;   // the call may drop this action (its node stops all actions)
        fn();
    }
}

RefPtr<CallFuncN> CallFuncN::create(std::function<void(Node*)> fn) { return adopt(new CallFuncN(std::move(fn))); }
RefPtr<FiniteTimeAction> CallFuncN::clone() const { return create(m_fn); }

void CallFuncN::perform()
{
    if (m_fn) {
        // A local copy as in CallFunc, so the function outlives this action if the call drops it.
        auto fn = m_fn;
        fn(m_target);
    }
}

RefPtr<Show> Show::create() { return adopt(new Show()); }
RefPtr<FiniteTimeAction> Show::clone() const { return create(); }
// ActionInstant::step calls perform only with a target set, so this and the instants below use
// m_target unchecked.
void Show::perform() { m_target->setVisible(true); }

RefPtr<Hide> Hide::create() { return adopt(new Hide()); }
RefPtr<FiniteTimeAction> Hide::clone() const { return create(); }
void Hide::perform() { m_target->setVisible(false); }

RefPtr<Place> Place::create(Vec2 position) { return adopt(new Place(position)); }
RefPtr<FiniteTimeAction> Place::clone() const { return create(m_position); }
void Place::perform() { m_target->setPosition(m_position); }

RefPtr<FlipX> FlipX::create(bool flip) { return adopt(new FlipX(flip)); }
RefPtr<FiniteTimeAction> FlipX::clone() const { return create(m_flip); }
void FlipX::perform() { m_target->setFlipX(m_flip); }

RefPtr<RemoveSelf> RemoveSelf::create(bool cleanup) { return adopt(new RemoveSelf(cleanup)); }
RefPtr<FiniteTimeAction> RemoveSelf::clone() const { return create(m_cleanup); }
// Removal may stop the node's actions, this one included, so nothing here touches m_target
// afterwards.
void RemoveSelf::perform() { m_target->removeFromParentAndCleanup(m_cleanup); }

// ---- Composition -------------------------------------------------------------------------------

namespace {
std::vector<RefPtr<FiniteTimeAction>> withoutNulls(std::vector<RefPtr<FiniteTimeAction>> actions)
{
    // Dropping nulls at creation lets Sequence and Spawn use their parts without checks.
    std::erase_if(actions, [](const RefPtr<FiniteTimeAction>& a) { return !a; });
    return actions;
}

std::vector<RefPtr<FiniteTimeAction>> cloneAll(const std::vector<RefPtr<FiniteTimeAction>>& actions)
{
    std::vector<RefPtr<FiniteTimeAction>> out;
    out.reserve(actions.size());
    // Parts carry the state of their run, such as target and elapsed time, so a copy needs parts
    // of its own; a shared one would be driven by two owners.
    for (const auto& a : actions)
        out.push_back(a->clone());
    return out;
}

float totalDuration(const std::vector<RefPtr<FiniteTimeAction>>& actions)
{
    float d = 0;
    for (const auto& a : actions)
        d += a->getDuration();
    return d;
}

float longestDuration(const std::vector<RefPtr<FiniteTimeAction>>& actions)
{
    float d = 0;
    for (const auto& a : actions)
        d = std::max(d, a->getDuration());
    return d;
}
} // namespace

// The base is initialised before the members, so the durations are added up before the vector is
// moved from.
Sequence::Sequence(std::vector<RefPtr<FiniteTimeAction>> actions)
    : FiniteTimeAction(totalDuration(actions)), m_actions(std::move(actions))
{
}

RefPtr<Sequence> Sequence::create(std::vector<RefPtr<FiniteTimeAction>> actions)
{
    return adopt(new Sequence(withoutNulls(std::move(actions))));
}

RefPtr<FiniteTimeAction> Sequence::clone() const { return create(cloneAll(m_actions)); }

// No part is started here. Each starts when its turn comes in step, so it captures the node's
// values as the part before it left them.
void Sequence::startWithTarget(Node* target)
{
    FiniteTimeAction::startWithTarget(target);
    m_index = 0;
    m_currentStarted = false;
}

// Runs as many parts as the slice covers. With parts of 0.2 and 0.3 and a slice of 0.25, the first
// returns 0.05, and the second starts in the same frame and gets that rest. An empty sequence
// hands back the whole slice.
float Sequence::step(float dt)
{
    float left = dt;
    while (m_index < m_actions.size()) {
        if (!m_target)
            return 0.0f;   // stopped by one of its own parts (a call-back removed the node)
        // Holds the part for its own step, whatever its call-backs release.
        RefPtr<FiniteTimeAction> current = m_actions[m_index];
        if (!m_currentStarted) {
            current->startWithTarget(m_target);
            m_currentStarted = true;
        }
        left = current->step(left);
        // The part's step may have stopped this sequence, which already stopped the part; going on
        // would stop it again and move the index.
        if (!m_target)
            return 0.0f;
        if (!current->isDone())
            return 0.0f;
        current->stop();
        ++m_index;
        m_currentStarted = false;
    }
    return left;
}

void Sequence::stop()
{
    // Only the current part can be running: earlier ones were stopped when they ended, and later
    // ones have not been started.
    if (m_currentStarted && m_index < m_actions.size())
        m_actions[m_index]->stop();
    m_currentStarted = false;
    FiniteTimeAction::stop();
}

Spawn::Spawn(std::vector<RefPtr<FiniteTimeAction>> actions)
    : FiniteTimeAction(longestDuration(actions)), m_actions(std::move(actions))
{
}

RefPtr<Spawn> Spawn::create(std::vector<RefPtr<FiniteTimeAction>> actions)
{
    return adopt(new Spawn(withoutNulls(std::move(actions))));
}

RefPtr<FiniteTimeAction> Spawn::clone() const { return create(cloneAll(m_actions)); }

void Spawn::startWithTarget(Node* target)
{
    FiniteTimeAction::startWithTarget(target);
    // All parts start together and capture the node's values at the same moment, unlike those of a
    // Sequence.
    for (auto& a : m_actions)
        a->startWithTarget(target);
}

float Spawn::step(float dt)
{
    float left = dt;
    bool allDone = true;
    // The parts never change after creation, and whoever steps this action keeps it alive for the
    // step, so they are walked in place; each part is held for its own step.
    for (std::size_t i = 0; i < m_actions.size(); ++i) {
        const RefPtr<FiniteTimeAction> a = m_actions[i];
        if (!m_target)
            return 0.0f;
        // It ended in an earlier step and was stopped then.
        if (a->isDone())
            continue;
        // Each part gets the full slice, since they run side by side. With parts of 0.1 and 0.3
        // and a slice of 0.5, 0.4 and 0.2 are left over; the smaller, from the longest part, is
        // what the Spawn returns.
        const float partLeft = a->step(dt);
        if (!m_target)
            return 0.0f;
        if (a->isDone()) {
            a->stop();
            left = std::min(left, partLeft);
        } else {
            allDone = false;
        }
    }
    return allDone ? left : 0.0f;
}

bool Spawn::isDone() const
{
    // True for an empty list, so a Spawn without parts is done at once.
    return std::all_of(m_actions.begin(), m_actions.end(), [](const auto& a) { return a->isDone(); });
}

void Spawn::stop()
{
    // A finished part has no target any more; skipping it keeps its stop from running twice.
    for (auto& a : m_actions)
        if (a->getTarget())
            a->stop();
    FiniteTimeAction::stop();
}

// A null action sets the count to 0, so the loop in step never reaches m_inner.
Repeat::Repeat(const RefPtr<FiniteTimeAction>& action, unsigned times)
    : FiniteTimeAction(action ? action->getDuration() * static_cast<float>(times) : 0.0f),
      m_inner(action), m_times(action ? times : 0)
{
}

RefPtr<Repeat> Repeat::create(const RefPtr<FiniteTimeAction>& action, unsigned times)
{
    return adopt(new Repeat(action, times));
}

RefPtr<FiniteTimeAction> Repeat::clone() const { return create(m_inner ? m_inner->clone() : nullptr, m_times); }

void Repeat::startWithTarget(Node* target)
{
    FiniteTimeAction::startWithTarget(target);
    m_count = 0;
    if (m_inner && m_times > 0)
        m_inner->startWithTarget(target);
}

float Repeat::step(float dt)
{
    float left = dt;
    // With an inner duration of 0.1, three rounds and a slice of 0.25, two rounds end in this
    // frame and the third begins with 0.05.
    while (m_count < m_times) {
        left = m_inner->step(left);
        if (!m_target)
            return 0.0f;
        if (!m_inner->isDone())
            return 0.0f;
        m_inner->stop();
        ++m_count;
        // After the last round the inner action stays stopped, so a later stop() finds no target
        // on it and leaves it alone.
        if (m_count < m_times)
            m_inner->startWithTarget(m_target);
    }
    return left;
}

void Repeat::stop()
{
    if (m_inner && m_inner->getTarget())
        m_inner->stop();
    FiniteTimeAction::stop();
}

RefPtr<RepeatForever> RepeatForever::create(const RefPtr<FiniteTimeAction>& action)
{
    // Null in gives null out, where Repeat would give an action that does nothing. A RepeatForever
    // made here thus has an inner action, and its methods use it unchecked.
    return action ? adopt(new RepeatForever(action)) : nullptr;
}

void RepeatForever::startWithTarget(Node* target)
{
    Action::startWithTarget(target);
    m_rounds = 0;
    m_inner->startWithTarget(target);
}

float RepeatForever::step(float dt)
{
    float left = dt;
    for (;;) {
        left = m_inner->step(left);
        // Either this action was stopped during the round, or the round needs more frames; in both
        // cases no time is left over.
        if (!m_target || !m_inner->isDone())
            return 0.0f;
        m_inner->stop();
        ++m_rounds;
        // Restarted before the return below, so the next frame finds a started round. Time left
        // from the old round goes into the new one, which keeps the rhythm even when rounds end
        // between frames.
        m_inner->startWithTarget(m_target);
        // A round that takes no time runs once per frame, never in a tight loop.
        if (m_inner->getDuration() <= 0.0f || left <= 0.0f)
            return 0.0f;
    }
}

void RepeatForever::stop()
{
    if (m_inner->getTarget())
        m_inner->stop();
    Action::stop();
}

// ---- Frame animation ---------------------------------------------------------------------------

RefPtr<Animation> Animation::create(std::vector<std::string> frames, float delayPerFrame, unsigned loops)
{
    auto a = adopt(new Animation());
    a->m_frames = std::move(frames);
    a->m_delay = delayPerFrame;
    a->m_loops = loops;
    return a;
}

// A null animation is replaced by a new one, so m_animation can be used unchecked everywhere
// below.
Animate::Animate(const RefPtr<Animation>& animation)
    : ActionInterval(animation ? animation->getDuration() : 0.0f),
      m_animation(animation ? animation : Animation::create())
{
}

RefPtr<Animate> Animate::create(const RefPtr<Animation>& animation) { return adopt(new Animate(animation)); }

RefPtr<FiniteTimeAction> Animate::clone() const
{
    // The copy gets its own Animation, so changing one's settings does not reach the other.
    auto copy = Animation::create(m_animation->getFrames(), m_animation->getDelayPerUnit(), m_animation->getLoops());
    copy->setRestoreOriginalFrame(m_animation->getRestoreOriginalFrame());
    return create(copy);
}

void Animate::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // Matches no frame index, so the first update sets a texture even for frame 0.
    m_shown = -1;
    if (auto* sprite = dynamic_cast<Sprite*>(target)) {
        m_original = sprite->getTexturePath();
        m_originalRect = sprite->getTextureRect();
        m_originalHadRect = sprite->hasTextureRect();
    }
    // Shows the first frame at the start instead of waiting for the first step.
    update(0.0f);
}

void Animate::update(float t)
{
    auto* sprite = dynamic_cast<Sprite*>(m_target);
    const auto& frames = m_animation->getFrames();
    if (!sprite || frames.empty())
        return;
    // 64 bits: frames times loops passes 2^31 for a long-running effect, and long is 32 bits on
    // 32-bit ARM.
    const auto perLoop = static_cast<int64_t>(frames.size());
    // A loop count of 0 plays once.
    const int64_t total = perLoop * static_cast<int64_t>(std::max(1u, m_animation->getLoops()));
    auto index = static_cast<int64_t>(std::floor(static_cast<double>(t) * static_cast<double>(total)));
    // With 4 frames and 2 loops, total is 8: t 0.6 gives 4, which is frame 0 of the second loop.
    // At t 1 the index 8 is clamped to 7, so the animation ends on frame 3 instead of jumping back
    // to the first.
    index = std::clamp<int64_t>(index, 0, total - 1) % perLoop;
    if (index != m_shown) {
        m_shown = index;
        sprite->setTexture(frames[static_cast<std::size_t>(index)]);
    }
}

void Animate::stop()
{
    // Runs before the base stop, while m_target is still set. On a second stop the target is null,
    // the cast gives null and nothing is restored again.
    if (m_animation->getRestoreOriginalFrame())
        if (auto* sprite = dynamic_cast<Sprite*>(m_target)) {
            sprite->setTexture(m_original);
            if (m_originalHadRect)
                sprite->setTextureRect(m_originalRect);
        }
    ActionInterval::stop();
}

} // namespace nv
