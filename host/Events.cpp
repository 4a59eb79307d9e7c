/*
 * Turns event calls into lines on a stream and records in a history. Each event method prepares
 * the same event three ways, as the text scripts compare, as a text line and as JSON fields, and
 * hands them to write(), which numbers it, records it, then filters and prints it. Since recording
 * comes first, a hidden event can still be found by seenSince(). Callers mark a moment with
 * lastSeq(), act, and ask for what carries a higher number.
 */
#include "Events.hpp"

#include "wire/Commands.hpp"

#include <algorithm>
#include <cstdio>
#include <ostream>

namespace host {

namespace {

// Enough for every script question ("was this toast shown since the last command?") without
// letting a long interactive session grow without end.
constexpr std::size_t kHistoryLimit = 4096;

std::string timeStamp(double t)
{
    char buf[32];
    // The time is padded to eight characters, so columns line up to 99999.99; a longer one is cut
    // at the buffer's end, not written past it.
    std::snprintf(buf, sizeof buf, "[%8.2f] ", t);
    return buf;
}

} // namespace

EventLog::EventLog(EventFormat format, std::ostream& out) : m_format(format), m_out(out) {}

const std::vector<std::string>& EventLog::hideableKinds()
{
    static const std::vector<std::string> kinds{"toast",   "popup",      "sound",      "effects",      "request",
                                                "response", "scene",     "connect",    "disconnect",   "open-url",
                                                "kakao-invite", "command", "note"};
    return kinds;
}

bool EventLog::hide(const std::string& kind)
{
    const auto& kinds = hideableKinds();
    if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end())
        return false;
    // No event carries the kind "effects", so in m_hidden it would match nothing; write() tests
    // this flag against sound events instead.
    if (kind == "effects")
        m_hideEffects = true;
    else
        m_hidden.push_back(kind);
    return true;
}

// Invalid UTF-8 becomes U+FFFD here; with the default handler dump() would throw and a bad string
// would keep the event from being logged.
std::string EventLog::quote(const std::string& text)
{
    // JSON string quoting keeps the text on one line and readable (non-ASCII is left alone).
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void EventLog::write(const std::string& kind, const std::string& remember, const std::string& textForm,
                     nlohmann::ordered_json fields)
{
    const double t = m_clock ? m_clock() : 0.0;
    EventRecord record;
    record.seq = ++m_seq;
    record.time = t;
    record.kind = kind;
    record.text = remember;
    m_history.push_back(std::move(record));
    // The 4097th record drops the oldest 1024 and leaves 3073, so the costly shift to the front is
    // not paid on each event. References into history() do not survive a write.
    if (m_history.size() > kHistoryLimit)
        m_history.erase(m_history.begin(), m_history.begin() + static_cast<std::ptrdiff_t>(kHistoryLimit / 4));

    if (std::find(m_hidden.begin(), m_hidden.end(), kind) != m_hidden.end() ||
        (m_hideEffects && kind == "sound" && remember.rfind("effect", 0) == 0))
        return;
    if (m_format == EventFormat::Json) {
        nlohmann::ordered_json line;
        // Rounds to milliseconds by adding a half before the cut: 12.3456 gives 12346.1, then
        // 12346, then 12.346.
        line["t"] = static_cast<double>(static_cast<long long>(t * 1000.0 + 0.5)) / 1000.0;
        line["event"] = kind;
        for (auto& [key, value] : fields.items())
            line[key] = value;
        m_out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    } else {
        m_out << timeStamp(t) << textForm << '\n';
    }
    // Flushed per event, so a reader on a pipe sees it at once and a crash loses no finished line.
    m_out.flush();
}

void EventLog::toast(const std::string& text)
{
    write("toast", text, "toast " + quote(text), {{"text", text}});
}

void EventLog::popup(const std::string& title, const std::string& message, int type)
{
    // Scripts must ask for title and message joined by a newline, as seenSince() compares the
    // whole text.
    write("popup", title + "\n" + message,
          "popup " + quote(title) + " " + quote(message) + " type=" + std::to_string(type),
          {{"title", title}, {"text", message}, {"type", type}});
}

void EventLog::sound(const std::string& request)
{
    write("sound", request, "sound " + request, {{"request", request}});
}

void EventLog::request(int command, int nParam, int flag, int length)
{
    const std::string name = wire::commandName(command);
    write("request", name,
          "request " + std::to_string(command) + " " + name + " nParam=" + std::to_string(nParam) +
              " flag=" + std::to_string(flag) + " body=" + std::to_string(length),
          {{"command", command}, {"name", name}, {"nParam", nParam}, {"flag", flag}, {"length", length}});
}

void EventLog::response(int command, int nParam, int flag, int length)
{
    const std::string name = wire::commandName(command);
    write("response", name,
          "response " + std::to_string(command) + " " + name + " nParam=" + std::to_string(nParam) +
              " flag=" + std::to_string(flag) + " body=" + std::to_string(length),
          {{"command", command}, {"name", name}, {"nParam", nParam}, {"flag", flag}, {"length", length}});
}

void EventLog::scene(const std::string& change, const std::string& name)
{
    write("scene", change + " " + name, "scene " + change + (name.empty() ? "" : " " + name),
          {{"change", change}, {"scene", name}});
}

void EventLog::connect(const std::string& host, int port, bool ok)
{
    const std::string where = host + ":" + std::to_string(port);
    write("connect", where, "connect " + where + (ok ? " ok" : " failed"),
          {{"host", host}, {"port", port}, {"ok", ok}});
}

void EventLog::disconnect()
{
    write("disconnect", "", "disconnect", nlohmann::ordered_json::object());
}

void EventLog::openUrl(const std::string& address)
{
    write("open-url", address, "open-url " + quote(address), {{"address", address}});
}

void EventLog::kakaoInvite(int argument)
{
    write("kakao-invite", std::to_string(argument), "kakao-invite " + std::to_string(argument),
          {{"argument", argument}});
}

void EventLog::applicationEnd()
{
    write("end", "", "end", nlohmann::ordered_json::object());
}

void EventLog::command(const std::string& line)
{
    write("command", line, "> " + line, {{"line", line}});
}

void EventLog::note(const std::string& text)
{
    write("note", text, "note " + text, {{"text", text}});
}

void EventLog::dumpText(const std::string& text)
{
    write("dump", "", "dump", nlohmann::ordered_json::object());
    // The body bypasses write(), so the history holds just an empty "dump" record; the added
    // newline keeps the next event on its own line.
    m_out << text;
    if (!text.empty() && text.back() != '\n')
        m_out << '\n';
    m_out.flush();
}

void EventLog::dumpJson(const nlohmann::json& screen)
{
    write("dump", "", "dump", {{"screen", screen}});
}

bool EventLog::seenSince(std::uint64_t afterSeq, const std::string& kind, const std::string& text) const
{
    // Numbers rise along the history, so the walk from the newest can stop at the first record not
    // after afterSeq. Records already dropped by the limit are not found.
    for (auto it = m_history.rbegin(); it != m_history.rend() && it->seq > afterSeq; ++it)
        if (it->kind == kind && it->text == text)
            return true;
    return false;
}

} // namespace host
