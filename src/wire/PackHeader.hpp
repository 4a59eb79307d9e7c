#pragma once
// The 16-byte packet header that precedes every body, in both directions, and the protocol's
// fixed sizes. Numbers are little-endian on the wire; encode/decode go through HVUtil so the
// layout never depends on the compiler's struct packing.

#include "wire/HVUtil.hpp"
#include "wire/PacketReader.hpp"

#include <cstddef>
#include <cstdint>

namespace wire {

inline constexpr std::size_t kHeaderSize = 16;
// The one receive buffer holds header and body of a packet together.
inline constexpr std::size_t kReceiveBufferSize = 57344;
inline constexpr std::size_t kMaxBodySize = kReceiveBufferSize - kHeaderSize;
// Scratch buffers of the text conversions.
inline constexpr std::size_t kTextScratchSize = 20480;
inline constexpr uint8_t kProtocolVersion = 11;
inline constexpr uint16_t kServerPort = 60015;

// Byte positions of the header fields.
inline constexpr int kPosId = 0;
inline constexpr int kPosLength = 4;
inline constexpr int kPosCommand = 8;
inline constexpr int kPosVersion = 10;
inline constexpr int kPosFlag = 11;
inline constexpr int kPosParam = 12;

struct _PACK_HEADER {
    int32_t nId = 0;       // request: device identifier
    int32_t nLength = 0;   // body length in bytes
    int16_t nCommand = 0;
    uint8_t cVersion = 0;
    uint8_t cFlag = 0;     // meaning per command
    int32_t nParam = 0;    // meaning per command

    // Writes the 16 header bytes to `out`, which must hold kHeaderSize bytes.
    void encode(unsigned char* out) const noexcept
    {
        HVUtil::reverseIntToByte4(out, nId, kPosId);
        HVUtil::reverseIntToByte4(out, nLength, kPosLength);
        HVUtil::reverseIntToByte2(nCommand, out, kPosCommand);
        out[kPosVersion] = cVersion;
        out[kPosFlag] = cFlag;
        HVUtil::reverseIntToByte4(out, nParam, kPosParam);
    }

    // Reads a header from received bytes; fields past what arrived read as 0.
    static _PACK_HEADER decode(const unsigned char* bytes, std::size_t size) noexcept
    {
        PacketReader r(bytes, size);
        _PACK_HEADER h;
        h.nId = r.i32(kPosId);
        h.nLength = r.i32(kPosLength);
        h.nCommand = r.i16(kPosCommand);
        h.cVersion = r.u8(kPosVersion);
        h.cFlag = r.u8(kPosFlag);
        h.nParam = r.i32(kPosParam);
        return h;
    }
};
static_assert(sizeof(_PACK_HEADER) == kHeaderSize);

// True when a length field announces a body that fits the receive buffer behind a header.
constexpr bool bodyLengthFits(int64_t length) noexcept
{
    return length >= 0 && static_cast<uint64_t>(length) <= kMaxBodySize;
}

} // namespace wire

// Handlers and the reference server spell the header type without a namespace.
using wire::_PACK_HEADER;
