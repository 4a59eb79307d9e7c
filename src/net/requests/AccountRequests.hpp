#pragma once
// Requests of the sign-in messages, all on GameApp's shared header (nParam keeps its earlier
// value). The login itself (command 1) has a header of its own: GameApp::startLogin.
// None of these shows the waiting dialog; the callers do where the player waits for the answer.

#include <string>

class GameApp;

namespace request {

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
