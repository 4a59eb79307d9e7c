// Reading one script line into a command.

#include "Script.hpp"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace host {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string trim(const std::string& s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

// Cuts a comment: `#` at the start or after a blank, outside double quotes.
std::string withoutComment(const std::string& line)
{
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '\\' && i + 1 < line.size())
                ++i;
            else if (c == '"')
                quoted = false;
        } else if (c == '"') {
            quoted = true;
        } else if (c == '#' && (i == 0 || isBlank(line[i - 1]))) {
            return line.substr(0, i);
        }
    }
    return line;
}

bool expandVariables(const std::string& in, const ScriptVariables& variables, std::string& out, std::string& error)
{
    out.clear();
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '$' || i + 1 >= in.size() || in[i + 1] != '{') {
            out += in[i];
            continue;
        }
        const std::size_t close = in.find('}', i + 2);
        if (close == std::string::npos) {
            error = "unterminated ${ in the line";
            return false;
        }
        const std::string name = in.substr(i + 2, close - i - 2);
        auto it = variables.find(name);
        if (it == variables.end()) {
            error = "unknown variable ${" + name + "} (give it with --var " + name + "=VALUE)";
            return false;
        }
        out += it->second;
        i = close;
    }
    return true;
}

// A double-quoted token at the start of `s`; `rest` gets what follows it.
bool readQuoted(const std::string& s, std::string& value, std::string& rest, std::string& error)
{
    value.clear();
    for (std::size_t i = 1; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '\\' && i + 1 < s.size()) {
            const char n = s[++i];
            value += n == 'n' ? '\n' : n;
        } else if (c == '"') {
            rest = trim(s.substr(i + 1));
            return true;
        } else {
            value += c;
        }
    }
    error = "missing closing quote";
    return false;
}

// The first token (quoted or up to a blank) and the rest of the text after it.
bool firstToken(const std::string& s, std::string& token, std::string& rest, std::string& error)
{
    if (!s.empty() && s[0] == '"')
        return readQuoted(s, token, rest, error);
    std::size_t e = 0;
    while (e < s.size() && !isBlank(s[e]))
        ++e;
    token = s.substr(0, e);
    rest = trim(s.substr(e));
    return true;
}

// Either a whole quoted text or the text as it stands.
bool valueOf(const std::string& s, std::string& value, std::string& error)
{
    if (!s.empty() && s[0] == '"') {
        std::string rest;
        if (!readQuoted(s, value, rest, error))
            return false;
        if (!rest.empty()) {
            error = "unexpected text after the quoted value: " + rest;
            return false;
        }
        return true;
    }
    value = s;
    return true;
}

bool number(const std::string& s, double& out)
{
    if (s.empty())
        return false;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size() || !std::isfinite(v) || v < 0)
        return false;
    out = v;
    return true;
}

bool signedNumber(const std::string& s, float& out)
{
    const std::string t = trim(s);
    if (t.empty())
        return false;
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    if (end != t.c_str() + t.size() || !std::isfinite(v))
        return false;
    out = static_cast<float>(v);
    return true;
}

std::vector<std::string> words(const std::string& s)
{
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && isBlank(s[i]))
            ++i;
        std::size_t b = i;
        while (i < s.size() && !isBlank(s[i]))
            ++i;
        if (i > b)
            out.push_back(s.substr(b, i - b));
    }
    return out;
}

ParsedLine failure(std::string message)
{
    ParsedLine p;
    p.error = std::move(message);
    return p;
}

ParsedLine parseSubjectCommand(ScriptCommand c, const std::string& args, bool isUntil)
{
    const char* word = isUntil ? "until" : "expect";
    std::string subject, rest, error;
    firstToken(args, subject, rest, error);
    if (subject == "toast")
        c.subject = ScriptCommand::Subject::Toast;
    else if (subject == "text")
        c.subject = ScriptCommand::Subject::Text;
    else if (subject == "image")
        c.subject = ScriptCommand::Subject::Image;
    else
        return failure(std::string(word) + " needs toast, text or image, then the value");

    if (!rest.empty() && rest[0] == '"') {
        std::string after;
        if (!readQuoted(rest, c.target, after, error))
            return failure(error);
        if (!after.empty()) {
            if (!isUntil || !number(after, c.seconds))
                return failure(std::string(word) + ": unexpected text after the quoted value: " + after);
            c.hasSeconds = true;
        }
    } else {
        c.target = rest;
        if (isUntil) {
            const auto w = words(rest);
            double seconds = 0;
            if (w.size() >= 2 && number(w.back(), seconds)) {
                c.seconds = seconds;
                c.hasSeconds = true;
                c.target = trim(rest.substr(0, rest.rfind(w.back())));
            }
        }
    }
    if (c.target.empty())
        return failure(std::string(word) + " " + subject + " needs a value");
    ParsedLine p;
    p.command = std::move(c);
    return p;
}

} // namespace

const char* subjectName(ScriptCommand::Subject subject)
{
    switch (subject) {
    case ScriptCommand::Subject::Toast:
        return "toast";
    case ScriptCommand::Subject::Text:
        return "text";
    case ScriptCommand::Subject::Image:
        return "image";
    }
    return "?";
}

ParsedLine parseScriptLine(const std::string& rawLine, int lineNumber, const ScriptVariables& variables)
{
    std::string expanded, error;
    if (!expandVariables(withoutComment(rawLine), variables, expanded, error))
        return failure(error);
    const std::string line = trim(expanded);
    if (line.empty())
        return {};

    ScriptCommand c;
    c.line = lineNumber;
    c.source = line;
    std::string keyword, args;
    firstToken(line, keyword, args, error);

    using Kind = ScriptCommand::Kind;
    if (keyword == "tap") {
        if (args.empty())
            return failure("tap needs an image or @X,Y");
        if (args[0] == '@') {
            const std::string xy = args.substr(1);
            const auto comma = xy.find(',');
            if (comma == std::string::npos || !signedNumber(xy.substr(0, comma), c.point.x) ||
                !signedNumber(xy.substr(comma + 1), c.point.y))
                return failure("tap @X,Y needs two numbers, e.g. tap @400,240");
            c.kind = Kind::TapAt;
        } else {
            if (!valueOf(args, c.target, error))
                return failure("tap: " + error);
            c.kind = Kind::Tap;
        }
    } else if (keyword == "type") {
        std::string text;
        if (!firstToken(args, c.target, text, error))
            return failure("type: " + error);
        if (c.target.empty())
            return failure("type needs a box (idBox, passwordBox, nameBox or a placeholder) and the text");
        if (!valueOf(text, c.text, error))
            return failure("type: " + error);
        c.kind = Kind::Type;
    } else if (keyword == "wait") {
        if (!number(args, c.seconds))
            return failure("wait needs a number of seconds, e.g. wait 2.5");
        c.hasSeconds = true;
        c.kind = Kind::Wait;
    } else if (keyword == "until" || keyword == "expect") {
        c.kind = keyword == "until" ? Kind::Until : Kind::Expect;
        return parseSubjectCommand(std::move(c), args, keyword == "until");
    } else if (keyword == "back" || keyword == "dump" || keyword == "quit") {
        if (!args.empty())
            return failure(keyword + " takes nothing after it");
        c.kind = keyword == "back" ? Kind::Back : keyword == "dump" ? Kind::Dump : Kind::Quit;
    } else {
        return failure("unknown command \"" + keyword +
                       "\" (tap, type, wait, until, expect, back, dump, quit)");
    }
    ParsedLine p;
    p.command = std::move(c);
    return p;
}

} // namespace host
