/*
 * Gives each test its own temporary folder and fresh process-wide state, and keeps the log lines
 * and packets it produces for later checks. NetTest resets the singletons, paths and log sink
 * before and after a test. BridgeTest builds on that: it selects a scripted Java side, creates a
 * bridge on it and registers callbacks that write into its vectors. A delivered packet goes from
 * the Java side through the bridge to record, which copies it and then runs the test's own onRead.
 * The callbacks and the sink point into the fixture, so TearDown has to detach them before the
 * fixture goes away.
 */
#pragma once
// Shared set-up of the bridge tests: a scratch data folder, no Java side selected, empty main
// queue and settings, and captured log lines. Each test starts from nothing.

#include "app/AppConfig.hpp"
#include "net/HVNetworkBrg.hpp"
#include "net/JavaSide.hpp"
#include "support/ScriptedJavaSide.hpp"
#include "platform/Log.hpp"
#include "platform/MainQueue.hpp"
#include "platform/Paths.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

class NetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Suite, test name and process id together keep tests that run at the same time in
        // different processes out of each other's folders.
        m_dir = std::filesystem::temp_directory_path() /
                ("novaren-net-" + std::string(info->test_suite_name()) + "-" + info->name() + "-" +
                 std::to_string(::getpid()));
        // Clears what an aborted run with the same process id may have left.
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        nv::Paths::setDataDir(m_dir.string());
        nv::Paths::setAssetDir((m_dir / "assets").string());
        // Destroying the instance makes the next instance() call start from default settings.
        AppConfig::destroyInstance();
        nv::MainQueue::destroyInstance();
        setJavaSide(nullptr);
        nv::setLogSink([this](const std::string& line) {
            std::lock_guard lock(m_logMutex);
            m_log.push_back(line);
        });
    }

    void TearDown() override
    {
        setJavaSide(nullptr);
        nv::MainQueue::destroyInstance();
        AppConfig::destroyInstance();
        nv::setLogSink({});
        // With an error code, remove_all reports a failure instead of throwing out of TearDown.
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }

    std::filesystem::path dir() const { return m_dir; }

    std::vector<std::string> logLines()
    {
        // The copy is made under the lock, so callers can search it while other threads go on
        // logging.
        std::lock_guard lock(m_logMutex);
        return m_log;
    }
    bool logged(const std::string& part)
    {
        auto lines = logLines();
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }

    // Drains the main queue until `done` holds or `seconds` of real time pass (network tests).
    bool drainUntil(const std::function<bool()>& done, double seconds = 5.0)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            nv::MainQueue::instance().drain();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // One last drain after the deadline, so work that was queued during the final sleep still
        // counts. It also means that the queue is drained once even when seconds is 0.
        nv::MainQueue::instance().drain();
        return done();
    }

private:
    std::filesystem::path m_dir;
    std::mutex m_logMutex;
    std::vector<std::string> m_log;
};

// A bridge on a scripted Java side whose callbacks record what reaches them.
class BridgeTest : public NetTest {
protected:
    // Holds copies because the packet's pointers lead into the one receive buffer, which the next
    // packet overwrites.
    struct Read {
        int command;
        _PACK_HEADER header;
        std::vector<unsigned char> body;            // the bytes that arrived
        std::vector<unsigned char> bufferAfterBody; // what the body pointer shows past them
        bool bodyAtBufferPlus16;
    };

    void SetUp() override
    {
        // Has to come first: the base deselects the Java side and resets the settings that the
        // bridge is built from.
        NetTest::SetUp();
        side = std::make_shared<ScriptedJavaSide>();
        setJavaSide(side);
        bridge = std::make_unique<HVNetworkBrg>(AppConfig::instance().serverHost);
        bridge->SetNetworkLib([this](bool ok) { connects.push_back(ok); },
                              [this](bool result) { disconnects.push_back(result); },
                              [this](const ReceivedPacket& p) { record(p); },
                              [](int) {});
    }
    void TearDown() override
    {
        // The bridge goes before the base clean-up, while the Java side it was created on is still
        // selected.
        bridge.reset();
        side.reset();
        NetTest::TearDown();
    }

    void record(const ReceivedPacket& p)
    {
        Read r;
        r.command = p.command;
        r.header = p.header;
        r.body.assign(p.body, p.body + p.bodyLength);
        // Looks at no more than 64 bytes and stays inside the buffer: a body of the maximum size
        // gives a tail of 0.
        std::size_t tail = std::min<std::size_t>(64, wire::kMaxBodySize - p.bodyLength);
        r.bufferAfterBody.assign(p.body + p.bodyLength, p.body + p.bodyLength + tail);
        r.bodyAtBufferPlus16 = p.body == HVNetworkBrg::m_pucQueue.data() + 16 &&
                               p.headerBytes == HVNetworkBrg::m_pucQueue.data();
        // Recorded before onRead runs, so packets stay in order of arrival even when onRead
        // delivers another one.
        reads.push_back(std::move(r));
        if (onRead)
            onRead(p);
    }

    std::shared_ptr<ScriptedJavaSide> side;
    std::unique_ptr<HVNetworkBrg> bridge;
    std::vector<bool> connects;
    std::vector<bool> disconnects;
    std::vector<Read> reads;
    std::function<void(const ReceivedPacket&)> onRead;
};

// Calls the wire conversion directly and not the bridge, so expected values don't depend on the
// scripted Java method or the scratch buffers.
inline std::vector<unsigned char> utf16(const std::string& s)
{
    return wire::utf8ToUtf16le(s);
}
