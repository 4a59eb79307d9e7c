#pragma once
// Timed callbacks of the engine, stepped once per frame by the director.
//
// Order is deterministic: callbacks due in a frame run in the order they were first scheduled.
// Time is carried over: a 1 s timer stepped with 1/60 s frames fires exactly once per 60 frames and
// 30 times in 30 s; a frame longer than the interval fires the callback once per elapsed interval.
// A callback scheduled during a frame starts counting from the next frame. Unscheduling (from
// anywhere, including from inside the callback itself) takes effect at once.
// Nodes schedule through Node::schedule; the scheduler is the director's (Director::getScheduler()).

#include "platform/Ref.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace nv {

class Scheduler {
public:
    using Fn = std::function<void(float dt)>;

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Schedules fn for (target, key); see Node::schedule for interval, repeat and delay.
    // `paused` starts a target the scheduler does not know yet paused (a node that is not
    // running); a known target keeps its pause state. Scheduling an existing (target, key)
    // updates interval, repeat, delay and callback and keeps the time already counted.
    // `keepAlive` (a node scheduling for itself) is retained while each call of fn runs, so a
    // callback that removes its own node finishes on a live object.
    void schedule(const void* target, const std::string& key, Fn fn, float interval,
                  unsigned repeat, float delay, bool paused, const Ref* keepAlive = nullptr);
    void unschedule(const void* target, const std::string& key);
    void unscheduleAllForTarget(const void* target);
    void unscheduleAll();
    bool isScheduled(const void* target, const std::string& key) const;

    // Paused targets keep their callbacks and the time counted so far.
    void pauseTarget(const void* target);
    void resumeTarget(const void* target);
    bool isTargetPaused(const void* target) const;

    // Multiplies every dt (1 normally).
    void setTimeScale(float s) { m_timeScale = s; }
    float getTimeScale() const { return m_timeScale; }

    // Marks the start of a frame step: callbacks scheduled from now on count from the next one.
    void beginFrame() { ++m_frame; }
    // One frame: runs every callback that has come due.
    void update(float dt);

    std::size_t count() const;   // live entries (for tests and the inspector)

private:
    struct Entry;
    struct TargetState {
        bool paused = false;
        Entry* first = nullptr;   // the target's live entries, in scheduling order
        Entry* last = nullptr;
    };
    // Every entry in scheduling order. Unscheduled entries are marked dead and stay until the next
    // compaction (after a frame step, or once they outnumber the live ones), so unscheduling many
    // targets costs each a hash look-up instead of a pass over every entry.
    std::vector<std::unique_ptr<Entry>> m_entries;
    std::unordered_map<const void*, TargetState> m_targets;
    std::size_t m_dead = 0;
    float m_timeScale = 1.0f;
    std::uint64_t m_frame = 0;
    std::uint64_t m_lastUpdatedFrame = 0;
    bool m_updating = false;

    Entry* find(const void* target, const std::string& key) const;
    void kill(Entry& e);
    void compactIfSparse();
    void compact();
};

} // namespace nv
