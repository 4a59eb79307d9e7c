#pragma once
// The coverage counters libFuzzer reads after each input (the inline 8-bit counters of every
// instrumented object), for a target that runs the same set-up before each input: cleared once
// the set-up is done, they tell libFuzzer what the input itself reached. Without the
// instrumentation (every build but the fuzz preset) there are none and clear() does nothing.

#include <vector>

namespace fuzzcoverage {

void clear();

// Keeps the counters as they are while it lives: what runs meanwhile (a tear-down that is the
// same every run) leaves no trace.
class Hold {
public:
    Hold();
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    std::vector<unsigned char> m_saved;
};

} // namespace fuzzcoverage
