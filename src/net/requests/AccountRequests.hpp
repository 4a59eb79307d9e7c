#pragma once
// Requests of the sign-in messages. All but the login go on the shared header (nParam keeps its
// earlier value). None of these shows the waiting dialog; the callers do where the player waits
// for the answer.

#include "net/requests/Outbox.hpp"

#include <cstdint>
#include <span>
#include <string>

class XOREncrypt;

namespace request {

// What the login carries from the session: the device id, whether a login already succeeded in
// this run, and the scrambled id and password as the forms placed them.
struct LoginFields {
    int32_t deviceId = 0;
    bool loggedInBefore = false;
    std::span<const unsigned char, 20> id;
    std::span<const unsigned char, 20> password;
};

// Command 1 with a complete header of its own (device id, version 11, cFlag 1 after a first
// successful login, nParam 1); the body carries the scrambled id and password, the scrambled
// device identity and the device model. It also stamps version 11 into the shared header, so
// every later request carries it. Sent through GameApp::startLogin.
void login(Outbox& out, XOREncrypt& scrambler, const LoginFields& fields);

// Command 4: the device's push key, as its UTF-16 length and bytes in a 404-byte body. The server
// never answers it.
void pushKey(Outbox& out);
// Command 28: the id and the confirmed password of the join form, each scrambled into 20 bytes.
void join(Outbox& out, XOREncrypt& scrambler, const std::string& id, const std::string& password);
// Command 27: the captain name typed, the first 20 bytes of its UTF-16 form.
void nameCheck(Outbox& out, const std::string& name);
// Command 2: the captain number and the captain name (m_nCaptainNo, m_strCaptainName).
void captainCreate(Outbox& out, int32_t captainNo, const std::string& captainName);
// Command 10 and 30: the new captain's starter crew and starter ship (empty bodies).
void starterCards(Outbox& out);
void starterShip(Outbox& out);
// Command 3: the notice board, empty body.
void notice(Outbox& out);

} // namespace request
