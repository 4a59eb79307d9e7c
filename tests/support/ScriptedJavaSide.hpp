#pragma once
// A Java side for tests: records every request, answers connects as the test says, converts
// text with the wire's own UTF-16LE code, and lets the test deliver any response or a
// disconnect through the same entry points the real Java sides use.
//
//   auto side = std::make_shared<ScriptedJavaSide>();
//   setJavaSide(side);
//   side->connectAnswers.push_back(true);          // next connect() succeeds
//   ... code under test sends ...
//   ASSERT_EQ(side->sent.size(), 1u);
//   side->sent[0].header.nCommand;                  // decoded header, raw bytes in headerBytes
//   side->deliver(CMD_LOGIN, header, body);         // runs the read callback now
//   side->deliverDisconnect();
//   side->setMissing(ScriptedJavaSide::Method::SendPacket);   // behave like a missing Java method

#include "net/JavaSide.hpp"
#include "wire/PackHeader.hpp"

#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

class ScriptedJavaSide : public JavaSide {
public:
    enum class Method {
        Connect, SendPacket, GetIdentifier, GetPhoneNum, GetModel, GetGcmKey,
        UtfEncoding, UtfDecoding, OpenUrl, KakaoRun
    };

    struct SentPacket {
        std::vector<unsigned char> headerBytes;
        std::vector<unsigned char> body;
        bool bodyWasNull = false;
        int headerLength = 0;
        int bodyLength = 0;
        _PACK_HEADER header;   // decoded from headerBytes
    };

    struct ConnectCall {
        std::string host;
        int port = 0;
    };

    // ---- What the test sets -----------------------------------------------------------------
    // Answers of the next connect() calls, in order; when empty, `defaultConnectAnswer`.
    std::deque<bool> connectAnswers;
    bool defaultConnectAnswer = true;
    bool sendAnswer = true;
    int identifier = 1234;
    std::string phoneNum = "scripted-udid";
    std::string model = "ScriptedPhone";
    std::string gcmKey = "scripted-push-key";
    // Called after a request is recorded, e.g. to answer it; may call deliver().
    std::function<void(const SentPacket&)> onSend;

    void setMissing(Method m, bool missing = true);

    // ---- What the test reads ------------------------------------------------------------------
    std::vector<SentPacket> sent;
    std::vector<ConnectCall> connects;
    std::vector<std::string> openedUrls;
    std::vector<int> kakaoInvites;
    std::vector<int> identifierArguments;

    // ---- Delivering to the library (through HVNetworkBrg's entry points) ------------------------
    // Header bytes are given as they travel; `headerLength` other than 16 simulates a bad packet.
    void deliverRaw(int command, const std::vector<unsigned char>& headerBytes, const std::vector<unsigned char>& body);
    void deliver(int command, const _PACK_HEADER& header, const std::vector<unsigned char>& body = {});
    // A response header as a server writes it: command, nParam, cFlag, version 11, nLength = body size.
    void deliverResponse(int command, int32_t param, const std::vector<unsigned char>& body = {}, uint8_t flag = 0,
                         uint8_t version = wire::kProtocolVersion);
    void deliverDisconnect(int result = 1);

    // The last request with this command, or null.
    const SentPacket* lastSent(int command) const;
    std::size_t countSent(int command) const;

    // ---- JavaSide ---------------------------------------------------------------------------------
    std::optional<bool> connect(const std::string& host, int port) override;
    std::optional<bool> sendPacket(const unsigned char* header, int headerLength, const unsigned char* body,
                                   int bodyLength) override;
    std::optional<int> getIdentifier(int argument) override;
    std::optional<std::string> getPhoneNum() override;
    std::optional<std::string> getModel() override;
    std::optional<std::string> getGcmKey() override;
    std::optional<std::vector<unsigned char>> utfEncoding(const std::string& utf8) override;
    std::optional<std::string> utfDecoding(const unsigned char* bytes, std::size_t length) override;
    bool openUrl(const std::string& address) override;
    bool kakaoRun(int argument) override;

private:
    bool missing(Method m) const { return m_missing.count(m) != 0; }
    std::set<Method> m_missing;
};
