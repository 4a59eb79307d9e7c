// Command 1, the login: the only request with a complete header of its own. It also stamps the
// protocol version into the shared header, so every later request carries version 11.

#include "app/GameApp.hpp"

#include "net/HVNetworkBrg.hpp"
#include "net/TextField.hpp"
#include "net/XOREncrypt.hpp"
#include "net/wire/Bodies.hpp"
#include "net/wire/BodyWriter.hpp"
#include "net/wire/Commands.hpp"
#include "net/wire/HVUtil.hpp"
#include "net/wire/PackHeader.hpp"

namespace {

namespace body = wire::loginRequest;
constexpr int kLoginBodySize = static_cast<int>(body::kSize);

} // namespace

void GameApp::startLogin()
{
    // Without the shared table the id, password and device identity cannot be scrambled; a login
    // of zeros would only earn "ID/PW 불일치". The start-up log already names the missing table.
    if (!m_pXOR || !m_pXOR->hasKeyTable()) {
        showNetworkError();
        return;
    }
    // Version 11 as a 4-byte value at the version position: cVersion 11, cFlag and the low
    // bytes of nParam cleared, exactly as every earlier client did.
    HVUtil::reverseIntToByte4(m_header, wire::kProtocolVersion, m_pNetwork->m_nPosVersion);

    _PACK_HEADER header;
    header.nId = m_nDeviceId;
    header.nLength = kLoginBodySize;
    header.nCommand = CMD_LOGIN;
    header.cVersion = wire::kProtocolVersion;
    header.cFlag = m_bLoggedIn ? 1 : 0;
    header.nParam = 1;
    unsigned char headerBytes[wire::kHeaderSize];
    header.encode(headerBytes);

    wire::BodyWriter body(kLoginBodySize);
    body.raw(body::kId, body::kCredentialSize, m_szLoginId, sizeof m_szLoginId);
    body.raw(body::kPassword, body::kCredentialSize, m_szLoginPw, sizeof m_szLoginPw);
    writeScrambledField(*m_pXOR, body, body::kUdid, body::kUdidSize, m_pNetwork->getDeviceUdid());
    writeTextField(*m_pNetwork, body, body::kModel, body::kModelSize, m_pNetwork->getDeviceName());

    m_pNetwork->send(headerBytes, static_cast<int>(sizeof headerBytes), body.data(), kLoginBodySize);
}
