#pragma once
// Requests of the sign-in messages. All but the login go on GameApp's shared header (nParam
// keeps its earlier value). None of these shows the waiting dialog; the callers do where the
// player waits for the answer.

#include <string>

class GameApp;

namespace request {

// Command 1 with a complete header of its own (device id, version 11, cFlag 1 after a first
// successful login, nParam 1); the body carries the scrambled id and password, the scrambled
// device identity and the device model. It also stamps version 11 into the shared header, so
// every later request carries it. Sent through GameApp::startLogin.
void login(GameApp& app);

// Command 4: the device's push key, as its UTF-16 length and bytes in a 404-byte body. The server
// never answers it.
void pushKey(GameApp& app);
// Command 28: the id and the confirmed password of the join form, each scrambled into 20 bytes.
void join(GameApp& app, const std::string& id, const std::string& password);
// Command 27: the captain name typed, the first 20 bytes of its UTF-16 form.
void nameCheck(GameApp& app, const std::string& name);
// Command 2: the captain number and the captain name (m_nCaptainNo, m_strCaptainName).
void captainCreate(GameApp& app);
// Command 10 and 30: the new captain's starter crew and starter ship (empty bodies).
void starterCards(GameApp& app);
void starterShip(GameApp& app);

} // namespace request
