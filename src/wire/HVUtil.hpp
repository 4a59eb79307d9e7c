#pragma once
// Little-endian number conversions into and out of byte buffers.
// The names say "reverse" for historical reasons: every function copies in little-endian order,
// which is the order of the wire and of every machine the game runs on.
// These are the raw helpers; received bytes are read through PacketReader, which checks bounds.

#include <cstdint>
#include <cstring>

class HVUtil {
public:
    static void reverseIntToByte4(unsigned char* buffer, int32_t value, int position)
    {
        auto v = static_cast<uint32_t>(value);
        for (int i = 0; i < 4; ++i)
            buffer[position + i] = static_cast<unsigned char>((v >> (8 * i)) & 0xFF);
    }
    static int32_t reverseByte4ToInt(const unsigned char* buffer, int position)
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(buffer[position + i]) << (8 * i);
        return static_cast<int32_t>(v);
    }
    static void reverseIntToByte2(int value, unsigned char* buffer, int position)
    {
        buffer[position] = static_cast<unsigned char>(value & 0xFF);
        buffer[position + 1] = static_cast<unsigned char>((value >> 8) & 0xFF);
    }
    static int16_t reverseByte2ToShort(const unsigned char* buffer, int position)
    {
        return static_cast<int16_t>(static_cast<uint16_t>(buffer[position] | (buffer[position + 1] << 8)));
    }
    static float reverseByte4ToFloat(const unsigned char* buffer, int position)
    {
        uint32_t bits = static_cast<uint32_t>(reverseByte4ToInt(buffer, position));
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    static void reverseFloatToByte4(unsigned char* buffer, float value, int position)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        reverseIntToByte4(buffer, static_cast<int32_t>(bits), position);
    }
};
