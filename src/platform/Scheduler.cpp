#include "platform/Scheduler.hpp"

#include <algorithm>
#include <utility>

namespace nv {

namespace {
// Float frame times add up to a hair under the interval (60 x 1/60 s < 1 s); a timer due within
// this margin fires on the frame where it is due rather than one frame late.
constexpr double kDueMargin = 1e-4;
} // namespace

struct Scheduler::Entry {
    const void* target = nullptr;
    std::string key;
    std::shared_ptr<Fn> fn;   // shared so a callback may reschedule itself while it runs
    double interval = 0;
    unsigned repeat = kRepeatForever;
    double delay = 0;
    double elapsed = 0;
    unsigned fired = 0;
    bool waitingForDelay = false;
    bool dead = false;
    std::uint64_t addedFrame = 0;
    const Ref* keepAlive = nullptr;
    TargetState* state = nullptr;   // the target's state while the entry lives (map nodes stay put)
    Entry* prevInTarget = nullptr;  // the target's list of live entries
    Entry* nextInTarget = nullptr;

    static constexpr unsigned kRepeatForever = 0xFFFFFFFFu;
};

namespace {
// Below this many dead entries a compaction is not worth a pass over the entries.
constexpr std::size_t kCompactAtLeast = 64;
} // namespace

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

Scheduler::Entry* Scheduler::find(const void* target, const std::string& key) const
{
    auto it = m_targets.find(target);
    if (it == m_targets.end())
        return nullptr;
    for (Entry* e = it->second.first; e; e = e->nextInTarget)
        if (e->key == key)
            return e;
    return nullptr;
}

void Scheduler::schedule(const void* target, const std::string& key, Fn fn, float interval,
                         unsigned repeat, float delay, bool paused, const Ref* keepAlive)
{
    if (!fn)
        return;
    // A target already known keeps its pause state: scheduling on a paused node must not
    // wake its other callbacks.
    auto [it, isNew] = m_targets.try_emplace(target);
    auto& state = it->second;
    if (isNew)
        state.paused = paused;
    if (Entry* e = find(target, key)) {
        e->fn = std::make_shared<Fn>(std::move(fn));
        e->interval = static_cast<double>(std::max(0.0f, interval));
        e->repeat = repeat;
        e->delay = static_cast<double>(std::max(0.0f, delay));
        e->keepAlive = keepAlive;
        return;
    }
    auto e = std::make_unique<Entry>();
    e->target = target;
    e->key = key;
    e->fn = std::make_shared<Fn>(std::move(fn));
    e->interval = static_cast<double>(std::max(0.0f, interval));
    e->repeat = repeat;
    e->delay = static_cast<double>(std::max(0.0f, delay));
    e->waitingForDelay = delay > 0.0f;
    e->addedFrame = m_frame;
    e->keepAlive = keepAlive;
    e->state = &state;
    e->prevInTarget = state.last;
    (state.last ? state.last->nextInTarget : state.first) = e.get();
    state.last = e.get();
    m_entries.push_back(std::move(e));
}

void Scheduler::kill(Entry& e)
{
    if (e.dead)
        return;
    e.dead = true;
    ++m_dead;
    TargetState* state = std::exchange(e.state, nullptr);
    if (!state)
        return;
    (e.prevInTarget ? e.prevInTarget->nextInTarget : state->first) = e.nextInTarget;
    (e.nextInTarget ? e.nextInTarget->prevInTarget : state->last) = e.prevInTarget;
    e.prevInTarget = e.nextInTarget = nullptr;
    if (!state->first && !state->paused)
        m_targets.erase(e.target);
}

void Scheduler::compactIfSparse()
{
    if (m_dead >= kCompactAtLeast && 2 * m_dead > m_entries.size())
        compact();
}

void Scheduler::compact()
{
    if (m_updating)
        return;   // entries stay in place while callbacks run; they go after the frame
    std::erase_if(m_entries, [](const std::unique_ptr<Entry>& e) { return e->dead; });
    m_dead = 0;
}

void Scheduler::unschedule(const void* target, const std::string& key)
{
    if (Entry* e = find(target, key)) {
        kill(*e);
        compactIfSparse();
    }
}

void Scheduler::unscheduleAllForTarget(const void* target)
{
    auto it = m_targets.find(target);
    if (it == m_targets.end())
        return;
    for (Entry* e = it->second.first; e;) {
        Entry* next = e->nextInTarget;
        e->dead = true;
        e->state = nullptr;
        e->prevInTarget = e->nextInTarget = nullptr;
        ++m_dead;
        e = next;
    }
    m_targets.erase(it);
    compactIfSparse();
}

void Scheduler::unscheduleAll()
{
    for (auto& e : m_entries) {
        e->dead = true;
        e->state = nullptr;
        e->prevInTarget = e->nextInTarget = nullptr;
    }
    m_dead = m_entries.size();
    m_targets.clear();
    compact();
}

bool Scheduler::isScheduled(const void* target, const std::string& key) const
{
    return find(target, key) != nullptr;
}

void Scheduler::pauseTarget(const void* target)
{
    auto it = m_targets.find(target);
    if (it != m_targets.end())
        it->second.paused = true;
}

void Scheduler::resumeTarget(const void* target)
{
    auto it = m_targets.find(target);
    if (it == m_targets.end())
        return;
    it->second.paused = false;
    if (!it->second.first)
        m_targets.erase(it);
}

bool Scheduler::isTargetPaused(const void* target) const
{
    auto it = m_targets.find(target);
    return it != m_targets.end() && it->second.paused;
}

std::size_t Scheduler::count() const
{
    return m_entries.size() - m_dead;
}

void Scheduler::update(float rawDt)
{
    if (m_lastUpdatedFrame == m_frame)
        ++m_frame;   // called without beginFrame (a bare scheduler); still one frame per update
    m_lastUpdatedFrame = m_frame;
    const double dt = static_cast<double>(rawDt) * static_cast<double>(m_timeScale);
    m_updating = true;
    const std::size_t n = m_entries.size();   // entries added meanwhile wait for the next frame
    for (std::size_t i = 0; i < n; ++i) {
        Entry* e = m_entries[i].get();
        if (e->dead || e->addedFrame == m_frame || e->state->paused)
            continue;
        e->elapsed += dt;
        while (!e->dead) {
            const double due = e->waitingForDelay ? e->delay : e->interval;
            if (due > 0 && e->elapsed + kDueMargin < due)
                break;
            double passed;
            if (due > 0) {
                e->elapsed = std::max(0.0, e->elapsed - due);
                passed = due;
            } else {
                passed = e->elapsed;   // every frame: the frame's time
                e->elapsed = 0;
            }
            e->waitingForDelay = false;
            ++e->fired;
            const bool last = e->repeat != Entry::kRepeatForever && e->fired > e->repeat;
            if (last)
                kill(*e);
            // Both held for the call: the callback may replace itself or remove its node.
            auto fn = e->fn;
            RefPtr<const Ref> keep(e->keepAlive);
            (*fn)(static_cast<float>(passed));
            // An every-frame callback runs once per frame (also right after its delay ran out);
            // a paused target waits.
            if (e->dead || e->interval <= 0 || e->state->paused)
                break;
        }
    }
    m_updating = false;
    if (m_dead > 0)
        compact();
}

} // namespace nv
