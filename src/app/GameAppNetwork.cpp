// The session's two ends of the protocol: the response dispatcher and the login.

#include "app/GameApp.hpp"

#include "net/Dispatcher.hpp"
#include "net/HVNetworkBrg.hpp"
#include "net/XOREncrypt.hpp"
#include "net/requests/AccountRequests.hpp"
#include "wire/Commands.hpp"
#include "platform/Log.hpp"

// One table lookup per received packet. The command code the transport passed alone selects the
// handler; the handler hides the waiting dialog where its message says so, which is why an
// unknown command leaves the dialog on screen.
void GameApp::ReadCB(const ReceivedPacket& packet)
{
    const Handler* handler = m_pHandlers ? m_pHandlers->find(packet.command) : nullptr;
    if (!handler) {
        nv::log("ReadCB: no handler for command %d (%s), ignored", packet.command, wire::commandName(packet.command));
        return;
    }
    // A copy: a handler may replace entries of the table (tests do) while it runs.
    Handler run = *handler;
    run(*this, packet);
}

void GameApp::startLogin()
{
    // Without the shared table the id, password and device identity cannot be scrambled; a login
    // of zeros would only earn "ID/PW 불일치". The start-up log already names the missing table.
    if (!m_pXOR || !m_pXOR->hasKeyTable()) {
        showNetworkError();
        return;
    }
    request::login(outbox(), *m_pXOR, request::LoginFields{m_nDeviceId, m_bLoggedIn, m_szLoginId, m_szLoginPw});
}
