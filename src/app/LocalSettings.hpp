#pragma once
// The three groups of local settings in the engine's settings store, read into and written from
// the session's mirror fields: the configuration (sound switches, opening story), the first-visit
// guide flags, and the saved login, whose password is stored only in protected form.

struct SessionData;

namespace settings {

void loadConfig(SessionData& app);
void saveConfig(const SessionData& app);
void loadFirstVisits(SessionData& app);
void saveFirstVisits(const SessionData& app);
void loadLogin(SessionData& app);
void saveLogin(const SessionData& app);

} // namespace settings
