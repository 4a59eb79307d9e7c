#pragma once
// The native side of the bridge to the app's Java networking class com/hv/lib/HVNetwork.
// The library owns no socket: requests go out through the selected JavaSide (JavaSide.hpp),
// responses and disconnects come back through the two entry points below, which the exported
// JNI functions, the desktop side and the scripted test side all call, on the main thread,
// one packet at a time.
//
// Receiving a packet
//   NativeCReadCB(command, header, headerLength, body, bodyLength) copies the header to the start
//   of the one receive buffer m_pucQueue and the body right behind it (at byte 16), the rest of
//   the buffer zero (only what an earlier packet left there is cleared), and calls the
//   registered read callback with a ReceivedPacket:
//     packet.command     the code the transport passed; it alone selects the handler
//     packet.header      the decoded 16-byte header (nParam, cFlag, cVersion, ...)
//     packet.headerBytes the header's bytes (m_pucQueue start)
//     packet.body        m_pucQueue + 16; never null, zero-filled past what arrived
//     packet.bodyLength  the number of body bytes that actually arrived
//   Handlers read the body through packet.bodyReader() (wire::PacketReader over exactly the
//   received bytes), so no read goes past what arrived; past the end it reads zeros.
//   A packet whose header is not 16 bytes, or whose header and body together exceed the
//   57,344-byte buffer, is logged and dropped before anything is dispatched.
//   A packet that arrives while a callback is still running (a test or a handler delivering
//   synchronously) waits until that callback returns, so the buffer is never overwritten
//   under a running handler.

#include "wire/PackHeader.hpp"
#include "wire/PacketReader.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

struct ReceivedPacket {
    int command = 0;
    _PACK_HEADER header;
    const unsigned char* headerBytes = nullptr;
    const unsigned char* body = nullptr;
    std::size_t bodyLength = 0;

    wire::PacketReader bodyReader() const noexcept { return wire::PacketReader(body, bodyLength); }
    wire::PacketReader headerReader() const noexcept { return wire::PacketReader(headerBytes, wire::kHeaderSize); }
};

using ConnectCallback = std::function<void(bool connected)>;
using DisconnectCallback = std::function<void(bool result)>;
using ReadCallback = std::function<void(const ReceivedPacket& packet)>;
using WriteCallback = std::function<void(int written)>;

// Process-wide copies of the registered callbacks, used by the entry points (they have no object).
extern ConnectCallback g_conCB;
extern DisconnectCallback g_disConCB;
extern ReadCallback g_readCB;
extern WriteCallback g_writeCB;

class HVNetworkBrg {
public:
    static constexpr int kPort = wire::kServerPort;
    static constexpr const char* kJavaClass = "com/hv/lib/HVNetwork";

    // Connects to `serverHost` (a setting of its owner); the constructor clears the four
    // process-wide callbacks.
    explicit HVNetworkBrg(std::string serverHost);
    virtual ~HVNetworkBrg();
    HVNetworkBrg(const HVNetworkBrg&) = delete;
    HVNetworkBrg& operator=(const HVNetworkBrg&) = delete;

    // Stores the callbacks in the object and in g_conCB, g_disConCB, g_readCB, g_writeCB.
    void SetNetworkLib(ConnectCallback connectCB, DisconnectCallback disconnectCB,
                       ReadCallback readCB, WriteCallback writeCB);

    // Connects to m_strServerHost:60015 through the Java side and hands the result to the connect
    // callback at once. Returns the result; false also when the Java method was missing, in
    // which case the callback is not called.
    bool connect();
    // Hands a request to the Java side. The body is passed as null when bodyLength <= 0.
    // Returns false when nothing was sent (missing method, bad arguments, Java side refused).
    bool send(const unsigned char* header, int headerLength, const unsigned char* body, int bodyLength);

    int getIdentifier(int argument);
    std::string getDeviceUdid();
    std::string getDeviceName();
    std::string getDevicePushKey();
    bool isDevicePushKey() const { return true; }

    // UTF-8 text -> UTF-16 bytes in m_TempEncodeStr (cleared first). Returns the buffer, or null
    // when the conversion failed; encodedLength() tells how many bytes the conversion produced
    // (the rest of the buffer is zero). A result longer than the buffer is cut at a whole unit.
    const unsigned char* UTF16Encoding(const std::string& text);
    std::size_t encodedLength() const noexcept { return m_nTempEncodeLength; }
    // UTF-16 bytes -> UTF-8 text in m_TempDecodeStr (cleared first, always zero-terminated).
    // Returns the buffer, or null when the conversion failed. A longer text is cut at a whole
    // character.
    const char* UTF16Decoding(const unsigned char* bytes, std::size_t length);
    // The same, as an owned text; empty when the conversion failed.
    std::string decodeText(const unsigned char* bytes, std::size_t length);

    // Hands a web address to the phone's browser; anything but http or https is refused.
    void openURL(const std::string& address);
    // Whether an address from the server may be handed to the browser: http or https only,
    // with a host, without blanks or control characters.
    static bool isWebAddress(const std::string& address);
    void kakaoRun(int argument);

    // ---- Entry points (called by the Java side on the main thread) ------------------------------
    static void NativeCReadCB(int command, const unsigned char* header, std::size_t headerLength,
                              const unsigned char* body, std::size_t bodyLength);
    static void NativeCDisconnectCB(int result);
    // Calls the registered connect callback when one is set.
    static void ConnectCB(bool connected);

    // ---- Fields ---------------------------------------------------------------------------------
    ConnectCallback m_conCB;
    DisconnectCallback m_disConCB;
    ReadCallback m_readCB;
    WriteCallback m_writeCB;

    // Byte positions of the header fields; every reader and writer goes through these.
    const int m_nPosId = wire::kPosId;
    const int m_nPosLength = wire::kPosLength;
    const int m_nPosCommand = wire::kPosCommand;
    const int m_nPosVersion = wire::kPosVersion;
    const int m_nPosFlag = wire::kPosFlag;
    const int m_nPosParam = wire::kPosParam;

    std::string m_strServerHost;

    // The receive buffer (header at 0, body at 16) and the two text scratch buffers. Single and
    // static: all packing and dispatching happens on the main thread.
    static std::array<unsigned char, wire::kReceiveBufferSize> m_pucQueue;
    static std::array<unsigned char, wire::kTextScratchSize> m_TempEncodeStr;
    static std::array<char, wire::kTextScratchSize> m_TempDecodeStr;

private:
    std::size_t m_nTempEncodeLength = 0;
};
