/*
 * Plays the Java half of the bridge in memory. Calls coming from the library are answered from
 * fields the test has set, and connects, packets, identifier arguments, opened addresses and
 * invites are also recorded for the test to read. In the other direction, the deliver functions
 * build header and body bytes and call HVNetworkBrg's callbacks directly, so a response has been
 * handled by the time they return. A method marked missing returns before it records anything or
 * uses up a scripted answer.
 */
#include "support/ScriptedJavaSide.hpp"

#include "net/HVNetworkBrg.hpp"
#include "wire/Utf16.hpp"

void ScriptedJavaSide::setMissing(Method m, bool isMissing)
{
    if (isMissing)
        m_missing.insert(m);
    else
        m_missing.erase(m);
}

// An empty vector goes out as a null pointer with length 0, so the callback gets a definite null
// instead of whatever data() yields for an empty vector.
void ScriptedJavaSide::deliverRaw(int command, const std::vector<unsigned char>& headerBytes,
                                  const std::vector<unsigned char>& body)
{
    HVNetworkBrg::NativeCReadCB(command, headerBytes.empty() ? nullptr : headerBytes.data(), headerBytes.size(),
                                body.empty() ? nullptr : body.data(), body.size());
}

// The header is encoded as given: nLength is not adjusted to the body, so a test can send a length
// that disagrees with it.
void ScriptedJavaSide::deliver(int command, const _PACK_HEADER& header, const std::vector<unsigned char>& body)
{
    std::vector<unsigned char> bytes(wire::kHeaderSize);
    header.encode(bytes.data());
    deliverRaw(command, bytes, body);
}

// nLength is taken from the body, so 3 bytes give nLength 3. The header keeps only 16 bits of the
// command, while the callback receives the full int.
void ScriptedJavaSide::deliverResponse(int command, int32_t param, const std::vector<unsigned char>& body, uint8_t flag,
                                       uint8_t version)
{
    _PACK_HEADER h;
    h.nLength = static_cast<int32_t>(body.size());
    h.nCommand = static_cast<int16_t>(command);
    h.cVersion = version;
    h.cFlag = flag;
    h.nParam = param;
    deliver(command, h, body);
}

void ScriptedJavaSide::deliverDisconnect(int result)
{
    HVNetworkBrg::NativeCDisconnectCB(result);
}

// Searches from the newest request back. The pointer refers into `sent`, so the next recorded
// request may invalidate it.
const ScriptedJavaSide::SentPacket* ScriptedJavaSide::lastSent(int command) const
{
    for (auto it = sent.rbegin(); it != sent.rend(); ++it)
        if (it->header.nCommand == command)
            return &*it;
    return nullptr;
}

std::size_t ScriptedJavaSide::countSent(int command) const
{
    std::size_t n = 0;
    for (const auto& p : sent)
        if (p.header.nCommand == command)
            ++n;
    return n;
}

std::optional<bool> ScriptedJavaSide::connect(const std::string& host, int port)
{
    if (missing(Method::Connect))
        return std::nullopt;
    connects.push_back({host, port});
    if (connectAnswers.empty())
        return defaultConnectAnswer;
    // Each call uses up one answer: with {false} queued and a default of true, the first connect
    // fails and the second succeeds.
    bool answer = connectAnswers.front();
    connectAnswers.pop_front();
    return answer;
}

std::optional<bool> ScriptedJavaSide::sendPacket(const unsigned char* header, int headerLength, const unsigned char* body,
                                                 int bodyLength)
{
    if (missing(Method::SendPacket))
        return std::nullopt;
    SentPacket p;
    p.headerLength = headerLength;
    p.bodyLength = bodyLength;
    // Recorded separately because an empty `body` looks the same for a null pointer and for a zero
    // length.
    p.bodyWasNull = body == nullptr;
    if (header && headerLength > 0)
        p.headerBytes.assign(header, header + headerLength);
    if (body && bodyLength > 0)
        p.body.assign(body, body + bodyLength);
    p.header = _PACK_HEADER::decode(p.headerBytes.data(), p.headerBytes.size());
    sent.push_back(std::move(p));
    // The request is already in `sent` here, so the callback's own countSent includes it.
    // sendAnswer is read after the callback, which can therefore still choose the result of this
    // very send.
    if (onSend) {
        // A copy: the callback may send again, which grows `sent`.
        SentPacket copy = sent.back();
        onSend(copy);
    }
    return sendAnswer;
}

std::optional<int> ScriptedJavaSide::getIdentifier(int argument)
{
    if (missing(Method::GetIdentifier))
        return std::nullopt;
    identifierArguments.push_back(argument);
    return identifier;
}

std::optional<std::string> ScriptedJavaSide::getPhoneNum()
{
    if (missing(Method::GetPhoneNum))
        return std::nullopt;
    return phoneNum;
}

std::optional<std::string> ScriptedJavaSide::getModel()
{
    if (missing(Method::GetModel))
        return std::nullopt;
    return model;
}

std::optional<std::string> ScriptedJavaSide::getGcmKey()
{
    if (missing(Method::GetGcmKey))
        return std::nullopt;
    return gcmKey;
}

std::optional<std::vector<unsigned char>> ScriptedJavaSide::utfEncoding(const std::string& utf8)
{
    if (missing(Method::UtfEncoding))
        return std::nullopt;
    return wire::utf8ToUtf16le(utf8);
}

std::optional<std::string> ScriptedJavaSide::utfDecoding(const unsigned char* bytes, std::size_t length)
{
    if (missing(Method::UtfDecoding))
        return std::nullopt;
    return wire::utf16leToUtf8(bytes, length);
}

bool ScriptedJavaSide::openUrl(const std::string& address)
{
    if (missing(Method::OpenUrl))
        return false;
    openedUrls.push_back(address);
    return true;
}

bool ScriptedJavaSide::kakaoRun(int argument)
{
    if (missing(Method::KakaoRun))
        return false;
    kakaoInvites.push_back(argument);
    return true;
}
