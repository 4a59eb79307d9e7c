#pragma once
// The sending end of the requests: the shared 16-byte request header and the bridge that takes
// header and body to the Java side. Requests are built on it rather than on the whole
// application, so they reach nothing else.

#include <cstdint>
#include <optional>
#include <span>

class HVNetworkBrg;
namespace wire {
class BodyWriter;
}

namespace request {

class Outbox {
public:
    // `header` is the application's shared header; both outlive the outbox.
    Outbox(unsigned char (&header)[16], HVNetworkBrg& bridge) noexcept : m_header(header), m_bridge(bridge) {}

    // Writes nLength and nCommand into the shared header, and nParam when given; every other
    // header byte keeps what earlier requests or the set-up left there. An empty body goes out
    // as no body. Returns false when nothing was sent.
    bool send(int16_t command, const wire::BodyWriter* body = nullptr, std::optional<int32_t> nParam = std::nullopt);
    bool send(int16_t command, const wire::BodyWriter& body, std::optional<int32_t> nParam = std::nullopt)
    {
        return send(command, &body, nParam);
    }
    // A body a table encoded.
    bool send(int16_t command, std::span<const unsigned char> body, std::optional<int32_t> nParam = std::nullopt)
    {
        return sendBytes(command, body.data(), static_cast<int>(body.size()), nParam);
    }
    // Raw bytes on the shared header (GameApp::sendRequest's form).
    bool sendBytes(int16_t command, const unsigned char* body, int length, std::optional<int32_t> nParam = std::nullopt);
    // A request with a complete header of its own (the login).
    bool sendWithHeader(const unsigned char* header, int headerLength, std::span<const unsigned char> body);

    unsigned char* header() noexcept { return m_header; }
    HVNetworkBrg& bridge() noexcept { return m_bridge; }

private:
    unsigned char (&m_header)[16];
    HVNetworkBrg& m_bridge;
};

} // namespace request
