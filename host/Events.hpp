#pragma once
// The runner's event stream: one line for each thing a player or a tester wants to see happen,
// written as it happens, as text or as JSON (one object a line).
//
//   [  12.35] request 27 CMD_NAME_CHECK nParam=1 flag=0 body=20
//   {"t":12.35,"event":"request","command":27,"name":"CMD_NAME_CHECK","nParam":1,"flag":0,"length":20}
//
// `t` is the engine clock (virtual in script mode). Texts are quoted in the text form so their
// ends are visible; Korean stays as it is. The log also remembers what it wrote, so a script can
// ask whether a toast was shown while it was not looking.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace host {

enum class EventFormat { Text, Json };

struct EventRecord {
    std::uint64_t seq = 0;
    double time = 0;
    std::string kind;   // "toast", "popup", "sound", "request", ...
    std::string text;   // the toast's or popup's text, the sound request, ...
};

class EventLog {
public:
    EventLog(EventFormat format, std::ostream& out);

    EventFormat format() const { return m_format; }
    // Where the time stamps come from (the engine clock); 0 when unset.
    void setClock(std::function<double()> clock) { m_clock = std::move(clock); }

    // Leaves events of a kind out of the stream (they still count for scripts): "sound",
    // "effects" (sound effects only, the music stays), "request", ... False for a kind that
    // does not exist or cannot be left out (dumps, the end).
    bool hide(const std::string& kind);
    static const std::vector<std::string>& hideableKinds();

    // ---- Events ----------------------------------------------------------------------------
    void toast(const std::string& text);
    void popup(const std::string& title, const std::string& message, int type);
    // A sound engine request as the engine words it ("effect sound/button.mp3").
    void sound(const std::string& request);
    void request(int command, int nParam, int flag, int length);
    void response(int command, int nParam, int flag, int length);
    // "run", "push", "pop", "replace", "end" and the scene's name.
    void scene(const std::string& change, const std::string& name);
    void connect(const std::string& host, int port, bool ok);
    void disconnect();
    void openUrl(const std::string& address);
    void kakaoInvite(int argument);
    void applicationEnd();
    // A script command as it starts (echoed so a transcript reads like a session).
    void command(const std::string& line);
    // A remark of the runner itself (a network wait that ran out, ...).
    void note(const std::string& text);
    // The inspector's view: text as it is, or one JSON object.
    void dumpText(const std::string& text);
    void dumpJson(const nlohmann::json& screen);

    // ---- History ---------------------------------------------------------------------------
    std::uint64_t lastSeq() const { return m_seq; }
    const std::vector<EventRecord>& history() const { return m_history; }
    // Whether an event of the kind with exactly this text was written after `afterSeq`.
    bool seenSince(std::uint64_t afterSeq, const std::string& kind, const std::string& text) const;

    // Quotes a text the way the text form shows it ("a \"b\"\n" -> "\"a \\\"b\\\"\\n\"").
    static std::string quote(const std::string& text);

private:
    void write(const std::string& kind, const std::string& remember, const std::string& textForm,
               nlohmann::ordered_json fields);

    EventFormat m_format;
    std::ostream& m_out;
    std::function<double()> m_clock;
    std::uint64_t m_seq = 0;
    std::vector<EventRecord> m_history;
    std::vector<std::string> m_hidden;
    bool m_hideEffects = false;
};

} // namespace host
