#include "NetworkWait.hpp"

#include <algorithm>
#include <thread>

namespace host {

NetworkWait::NetworkWait(std::chrono::milliseconds limit, Probe probe) : m_limit(limit), m_probe(std::move(probe))
{
    if (!m_probe.sleep)
        m_probe.sleep = [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); };
    if (!m_probe.clock)
        m_probe.clock = [] { return Clock::now(); };
}

void NetworkWait::requestSent(bool expectsAnswer)
{
    if (expectsAnswer)
        ++m_outstanding;
    m_gaveUp = false;   // a new question deserves a new wait
}

void NetworkWait::responseArrived()
{
    // A server may answer one request with several packets; never count below zero.
    if (m_outstanding > 0)
        --m_outstanding;
}

void NetworkWait::connectionLost()
{
    m_outstanding = 0;
}

NetworkWait::Result NetworkWait::beforeFrame()
{
    const bool dialog = m_probe.dialogShown && m_probe.dialogShown();
    const bool fetching = m_probe.fetching && m_probe.fetching() > 0;
    if (!dialog && m_outstanding == 0 && !fetching) {
        m_gaveUp = false;
        return Result::Idle;
    }
    if (m_probe.pending() > 0) {
        m_gaveUp = false;
        return Result::Ready;
    }
    if (m_gaveUp)
        return Result::GaveUp;

    const Clock::time_point start = m_probe.clock();
    for (;;) {
        if (m_probe.pending() > 0)
            return Result::Ready;
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(m_probe.clock() - start);
        if (waited >= m_limit) {
            m_gaveUp = true;
            m_outstanding = 0;
            return Result::TimedOut;
        }
        // The rest of the limit at once: the probe returns as soon as something arrives.
        m_probe.sleep(std::max(m_limit - waited, std::chrono::milliseconds(1)));
    }
}

} // namespace host
