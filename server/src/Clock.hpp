#pragma once
// Wall-clock seconds for the countdowns (repair, fuel, battle timing). Tests use ManualClock
// so a countdown can be crossed without waiting.

#include <atomic>
#include <chrono>
#include <cstdint>

namespace srv {

class Clock {
public:
    virtual ~Clock() = default;
    virtual int64_t now() const = 0;   // seconds since the Unix epoch
};

class SystemClock final : public Clock {
public:
    int64_t now() const override
    {
        using namespace std::chrono;
        return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
    }
};

class ManualClock final : public Clock {
public:
    explicit ManualClock(int64_t start = 1'700'000'000) : m_now(start) {}
    int64_t now() const override { return m_now.load(); }
    void advance(int64_t seconds) { m_now += seconds; }
    void set(int64_t t) { m_now = t; }

private:
    std::atomic<int64_t> m_now;   // the event loops read it too
};

} // namespace srv
