/*
 * Patches the shared header in place and passes it with the body to the bridge. Both send
 * overloads end in sendBytes, while sendWithHeader leaves the shared header alone.
 */
#include "net/requests/Outbox.hpp"

#include "net/HVNetworkBrg.hpp"
#include "wire/BodyWriter.hpp"
#include "wire/HVUtil.hpp"

namespace request {

bool Outbox::sendBytes(int16_t command, const unsigned char* body, int length, std::optional<int32_t> nParam)
{
    if (length < 0)
        length = 0;
    // Without a value, the old nParam bytes stay and go out again.
    if (nParam)
        HVUtil::reverseIntToByte4(m_header, *nParam, m_bridge.m_nPosParam);
    HVUtil::reverseIntToByte4(m_header, length, m_bridge.m_nPosLength);
    // The 2-byte writer takes the value first, the 4-byte one the buffer first.
    HVUtil::reverseIntToByte2(command, m_header, m_bridge.m_nPosCommand);
    return m_bridge.send(m_header, static_cast<int>(sizeof m_header), length > 0 ? body : nullptr, length);
}

bool Outbox::send(int16_t command, const wire::BodyWriter* body, std::optional<int32_t> nParam)
{
    const unsigned char* bytes = body ? body->data() : nullptr;
    const int length = body ? static_cast<int>(body->size()) : 0;
    return sendBytes(command, bytes, length, nParam);
}

bool Outbox::sendWithHeader(const unsigned char* header, int headerLength, std::span<const unsigned char> body)
{
    return m_bridge.send(header, headerLength, body.data(), static_cast<int>(body.size()));
}

} // namespace request
