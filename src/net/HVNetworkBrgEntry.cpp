// The two entry points through which the Java side hands received packets and disconnects to
// the library. They run on the main thread; see HVNetworkBrg.hpp for the packet rules.

#include "net/HVNetworkBrg.hpp"

#include "platform/Log.hpp"
#include "platform/SessionTap.hpp"

#include <algorithm>
#include <deque>
#include <vector>

namespace {

// An event that arrived while a callback was running; replayed in arrival order afterwards.
struct Pending {
    bool disconnect = false;
    int value = 0;   // command or disconnect result
    std::vector<unsigned char> header;
    std::vector<unsigned char> body;
};

bool g_dispatching = false;
std::deque<Pending> g_pending;
// How far the receive buffer may hold bytes of an earlier packet; past it the buffer is zero.
// The whole buffer until the first packet has been placed.
std::size_t g_usedEnd = wire::kReceiveBufferSize;

void dispatchPacket(int command, const unsigned char* header, std::size_t headerLength,
                    const unsigned char* body, std::size_t bodyLength)
{
    auto& queue = HVNetworkBrg::m_pucQueue;
    std::copy_n(header, headerLength, queue.begin());
    if (bodyLength > 0)
        std::copy_n(body, bodyLength, queue.begin() + static_cast<std::ptrdiff_t>(wire::kHeaderSize));
    // Zero past the body as if the buffer had been cleared: only what the packet before left
    // beyond this one's end needs it (a list answer fills nearly the whole buffer every time).
    const std::size_t end = headerLength + bodyLength;
    if (g_usedEnd > end)
        std::fill(queue.begin() + static_cast<std::ptrdiff_t>(end), queue.begin() + static_cast<std::ptrdiff_t>(g_usedEnd),
                  static_cast<unsigned char>(0));
    g_usedEnd = end;

    if (!g_readCB)
        return;
    ReceivedPacket packet;
    packet.command = command;
    packet.header = _PACK_HEADER::decode(queue.data(), wire::kHeaderSize);
    packet.headerBytes = queue.data();
    packet.body = queue.data() + wire::kHeaderSize;
    packet.bodyLength = bodyLength;
    // A copy, so a callback that re-registers (or destroys the bridge) does not pull the
    // function out from under itself.
    ReadCallback cb = g_readCB;
    cb(packet);
}

void dispatchDisconnect(int result)
{
    if (!g_disConCB)
        return;
    DisconnectCallback cb = g_disConCB;
    cb(result != 0);
}

// Runs `first`, then whatever arrived meanwhile, one event at a time.
template <class Fn>
void runExclusive(Fn&& first)
{
    g_dispatching = true;
    struct Reset {
        ~Reset() { g_dispatching = false; }
    } reset;
    try {
        first();
        while (!g_pending.empty()) {
            Pending next = std::move(g_pending.front());
            g_pending.pop_front();
            if (next.disconnect)
                dispatchDisconnect(next.value);
            else
                dispatchPacket(next.value, next.header.data(), next.header.size(), next.body.data(), next.body.size());
        }
    } catch (...) {
        // What queued up behind a failed handler belongs to the state it left; do not replay it later.
        g_pending.clear();
        throw;
    }
}

} // namespace

void HVNetworkBrg::NativeCReadCB(int command, const unsigned char* header, std::size_t headerLength,
                                 const unsigned char* body, std::size_t bodyLength)
{
    nv::log("ReadCB Result : %d", command);
    if (nv::SessionTap* tap = nv::sessionTap())
        tap->packetIn(command, header, headerLength, body, bodyLength);
    if (!header || headerLength != wire::kHeaderSize) {
        nv::log("ReadCB: packet %d dropped: header of %zu bytes, expected %zu", command,
                header ? headerLength : 0, wire::kHeaderSize);
        return;
    }
    if (bodyLength > wire::kMaxBodySize) {
        nv::log("ReadCB: packet %d dropped: %zu bytes do not fit the %zu-byte receive buffer", command,
                headerLength + bodyLength, wire::kReceiveBufferSize);
        return;
    }
    if (bodyLength > 0 && !body) {
        nv::log("ReadCB: packet %d dropped: body of %zu bytes without data", command, bodyLength);
        return;
    }

    if (g_dispatching) {
        Pending p;
        p.value = command;
        p.header.assign(header, header + headerLength);
        if (bodyLength > 0)
            p.body.assign(body, body + bodyLength);
        g_pending.push_back(std::move(p));
        return;
    }
    runExclusive([&] { dispatchPacket(command, header, headerLength, body, bodyLength); });
}

void HVNetworkBrg::NativeCDisconnectCB(int result)
{
    nv::log("disconnect Result : %d", result);
    if (nv::SessionTap* tap = nv::sessionTap())
        tap->disconnect(result);
    if (g_dispatching) {
        Pending p;
        p.disconnect = true;
        p.value = result;
        g_pending.push_back(std::move(p));
        return;
    }
    runExclusive([&] { dispatchDisconnect(result); });
}
