/*
 * Carries requests, device queries and text conversions to the selected JavaSide, and connection
 * results back to the registered callbacks. Outgoing calls fetch the side anew, and those with a
 * result fall back to false, zero, null or empty text when there is no side or no answer.
 * Callbacks must be registered after construction, since building or destroying a bridge clears
 * the process-wide copies. The conversion buffers are static, so a returned pointer holds its text
 * only until the next conversion in the same direction.
 */
#include "net/HVNetworkBrg.hpp"

#include "net/JavaSide.hpp"
#include "wire/BodyWriter.hpp"
#include "platform/Log.hpp"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

ConnectCallback g_conCB;
DisconnectCallback g_disConCB;
ReadCallback g_readCB;
WriteCallback g_writeCB;

std::array<unsigned char, wire::kReceiveBufferSize> HVNetworkBrg::m_pucQueue{};
std::array<unsigned char, wire::kTextScratchSize> HVNetworkBrg::m_TempEncodeStr{};
std::array<char, wire::kTextScratchSize> HVNetworkBrg::m_TempDecodeStr{};

namespace {

// Logs a missing side under the given name and returns null, leaving the fallback to the caller.
// The shared pointer keeps the side alive for the length of the call.
std::shared_ptr<JavaSide> sideFor(const char* method)
{
    auto side = javaSide();
    if (!side)
        nv::log("Failed to find static method id of %s", method);
    return side;
}

// Cuts UTF-8 text to at most `limit` bytes without splitting a character.
std::size_t utf8CutLength(const std::string& s, std::size_t limit) noexcept
{
    if (s.size() <= limit)
        return s.size();
    // Steps back while the first byte to be dropped is a continuation byte (10xxxxxx). With limit
    // 4, "abc€" has 6 bytes and s[4] lies inside the euro sign, so n moves to 3, its lead byte,
    // and "abc" remains.
    std::size_t n = limit;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

} // namespace

HVNetworkBrg::HVNetworkBrg(std::string serverHost) : m_strServerHost(std::move(serverHost))
{
    g_conCB = nullptr;
    g_disConCB = nullptr;
    g_readCB = nullptr;
    g_writeCB = nullptr;
}

HVNetworkBrg::~HVNetworkBrg()
{
    // The callbacks point into the object that registered them; none may outlive the bridge.
    g_conCB = nullptr;
    g_disConCB = nullptr;
    g_readCB = nullptr;
    g_writeCB = nullptr;
}

void HVNetworkBrg::SetNetworkLib(ConnectCallback connectCB, DisconnectCallback disconnectCB,
                                 ReadCallback readCB, WriteCallback writeCB)
{
    m_conCB = connectCB;
    m_disConCB = disconnectCB;
    m_readCB = readCB;
    m_writeCB = writeCB;
    // The members are copied first because these moves may leave the parameters empty.
    g_conCB = std::move(connectCB);
    g_disConCB = std::move(disconnectCB);
    g_readCB = std::move(readCB);
    g_writeCB = std::move(writeCB);
}

bool HVNetworkBrg::connect()
{
    auto side = sideFor("connect");
    if (!side)
        return false;
    auto result = side->connect(m_strServerHost, kPort);
    // No value means there was no answer to report, so the callback stays silent; a value of false
    // is an answer and is passed on.
    if (!result)
        return false;
    ConnectCB(*result);
    return *result;
}

void HVNetworkBrg::ConnectCB(bool connected)
{
    if (g_conCB)
        g_conCB(connected);
}

bool HVNetworkBrg::send(const unsigned char* header, int headerLength, const unsigned char* body, int bodyLength)
{
    if (!header || headerLength <= 0) {
        nv::log("send: no header; nothing sent");
        return false;
    }
    if (bodyLength > 0 && !body) {
        nv::log("send: body of %d bytes without data; nothing sent", bodyLength);
        return false;
    }
    auto side = sideFor("sendPacket");
    if (!side)
        return false;
    // A negative length counts as zero, so the side sees just one form of empty body.
    if (bodyLength <= 0) {
        body = nullptr;
        bodyLength = 0;
    }
    auto result = side->sendPacket(header, headerLength, body, bodyLength);
    return result.value_or(false);
}

int HVNetworkBrg::getIdentifier(int argument)
{
    auto side = sideFor("JniGetIdentifier");
    if (!side)
        return 0;
    return side->getIdentifier(argument).value_or(0);
}

std::string HVNetworkBrg::getDeviceUdid()
{
    auto side = sideFor("JniGetPhoneNum");
    return side ? side->getPhoneNum().value_or(std::string()) : std::string();
}

std::string HVNetworkBrg::getDeviceName()
{
    auto side = sideFor("JniGetModel");
    return side ? side->getModel().value_or(std::string()) : std::string();
}

std::string HVNetworkBrg::getDevicePushKey()
{
    auto side = sideFor("JniGetGcmKey");
    return side ? side->getGcmKey().value_or(std::string()) : std::string();
}

const unsigned char* HVNetworkBrg::UTF16Encoding(const std::string& text)
{
    m_TempEncodeStr.fill(0);
    // Reset before the early returns, so encodedLength() gives 0 after a failure, not the previous
    // text's size.
    m_nTempEncodeLength = 0;
    auto side = sideFor("JniUTFEncoding");
    if (!side)
        return nullptr;
    auto bytes = side->utfEncoding(text);
    if (!bytes) {
        nv::log("UTF16Encoding: the conversion failed");
        return nullptr;
    }
    std::size_t n = wire::utf16CutLength(bytes->data(), bytes->size(), m_TempEncodeStr.size());
    if (n < bytes->size())
        nv::log("UTF16Encoding: %zu bytes cut to the %zu-byte buffer", bytes->size(), n);
    std::copy_n(bytes->begin(), n, m_TempEncodeStr.begin());
    m_nTempEncodeLength = n;
    return m_TempEncodeStr.data();
}

const char* HVNetworkBrg::UTF16Decoding(const unsigned char* bytes, std::size_t length)
{
    m_TempDecodeStr.fill('\0');
    // Null is refused only with a nonzero length; null with length 0 still goes to the side as
    // empty input.
    if (!bytes && length > 0)
        return nullptr;
    auto side = sideFor("JniUTFDecoding");
    if (!side)
        return nullptr;
    auto text = side->utfDecoding(bytes, length);
    if (!text) {
        nv::log("UTF16Decoding: the conversion failed");
        return nullptr;
    }
    // One byte stays for the terminating zero.
    std::size_t n = utf8CutLength(*text, m_TempDecodeStr.size() - 1);
    // At most size minus one bytes are written, so a zero from the fill always ends the text.
    std::copy_n(text->begin(), n, m_TempDecodeStr.begin());
    return m_TempDecodeStr.data();
}

std::string HVNetworkBrg::decodeText(const unsigned char* bytes, std::size_t length)
{
    const char* text = UTF16Decoding(bytes, length);
    // Building from a C string stops at the first zero byte, so zero padding after the text is
    // dropped.
    return text ? std::string(text) : std::string();
}

bool HVNetworkBrg::isWebAddress(const std::string& address)
{
    auto startsWith = [&](std::string_view prefix) {
        if (address.size() < prefix.size())
            return false;
        for (std::size_t i = 0; i < prefix.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(address[i])) != prefix[i])
                return false;
        return true;
    };
    std::size_t hostAt = 0;
    if (startsWith("https://"))
        hostAt = 8;
    else if (startsWith("http://"))
        hostAt = 7;
    else
        return false;
    if (hostAt >= address.size() || address[hostAt] == '/' || address[hostAt] == ':' || address[hostAt] == '@')
        return false;
    // No blanks or control characters: they could end the address early in the browser.
    for (unsigned char c : address)
        if (c <= 0x20 || c == 0x7F)
            return false;
    return true;
}

void HVNetworkBrg::openURL(const std::string& address)
{
    // Addresses come from the server (the update offer, notice links): only a web address goes
    // to the browser, never another scheme the phone would hand to some other program.
    if (!isWebAddress(address)) {
        nv::log("openURL: not an http or https address; not opened");
        return;
    }
    if (auto side = sideFor("JniOpenUrl"))
        side->openUrl(address);
}

void HVNetworkBrg::kakaoRun(int argument)
{
    if (auto side = sideFor("kakaoRun"))
        side->kakaoRun(argument);
}
