// Reading one script line into a command.

#include "Script.hpp"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace host {

namespace {

// Plain comparisons keep the bytes of non-ASCII text, which may be negative as char, from ever
// counting as blanks. The carriage return is included, so a script saved with CRLF line ends
// parses like any other.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Text made only of blanks ends with b == e and gives an empty string. Callers rely on this to
// recognise blank lines and missing arguments.
std::string trim(const std::string& s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

// Cuts a comment: `#` at the start or after a blank, outside double quotes, unless a digit
// follows it (`#2` is a selector's index).
std::string withoutComment(const std::string& line)
{
    // The quote state is followed along the whole line, also from a quote in the middle of a word.
    // "tap a.png #2 # second" is cut before "# second", while "a#b" stays whole because no blank
    // stands before its `#`.
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            // An escaped character is stepped over, so \" does not end the quoted part and a later
            // `#` inside it is still kept.
            if (c == '\\' && i + 1 < line.size())
                ++i;
            else if (c == '"')
                quoted = false;
        } else if (c == '"') {
            quoted = true;
        } else if (c == '#' && (i == 0 || isBlank(line[i - 1])) &&
                   !(i + 1 < line.size() && std::isdigit(static_cast<unsigned char>(line[i + 1])))) {
            return line.substr(0, i);
        }
    }
    return line;
}

// Replaces each ${NAME} in one pass from left to right. Replaced text is not scanned again, so a
// ${ inside a variable's value stays as it is, and so does a `$` without a brace after it. When it
// fails, `out` holds only the part built so far and must not be used.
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
        // The loop's own ++i then moves on to the character after the brace.
        i = close;
    }
    return true;
}

// A double-quoted token at the start of `s`; `rest` gets what follows it.
bool readQuoted(const std::string& s, std::string& value, std::string& rest, std::string& error)
{
    // The caller has already seen the opening quote at s[0], so reading starts at 1.
    value.clear();
    for (std::size_t i = 1; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '\\' && i + 1 < s.size()) {
            const char n = s[++i];
            // \n gives a line break; any other escaped character stands for itself, which covers
            // \" and \\.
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
    // A quote counts only as the very first character; one inside an unquoted token is an ordinary
    // part of it. The rest comes back trimmed in both cases, so callers can test it for empty
    // directly.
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
    // Used where nothing may follow the value (the text of type, the file of shot). Quotes are the
    // way to keep blanks at its ends, since the unquoted form arrives trimmed.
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

// Reads a finite number of zero or more, used for seconds. `out` is written only on success, so a
// default or an earlier value survives a refused word.
bool number(const std::string& s, double& out)
{
    if (s.empty())
        return false;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // strtod stops at the first character it cannot use, so the end must be the string's end: "5s"
    // is refused, not read as 5. It also accepts "inf" and "nan", which the isfinite test turns
    // away.
    if (end != s.c_str() + s.size() || !std::isfinite(v) || v < 0)
        return false;
    out = v;
    return true;
}

// One coordinate of a point, so negative values are allowed. It trims first because strtod skips
// leading blanks only, and "12.5 , -3" leaves a blank after the 12.5.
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

// Splits at blanks with no regard for quotes, which is enough for gestures because their arguments
// are only numbers, points and fixed words.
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

// The message must not be empty: ParsedLine::ok() looks only at whether there is an error text.
ParsedLine failure(std::string message)
{
    ParsedLine p;
    p.error = std::move(message);
    return p;
}

// The words of a command's arguments, quoted ones read whole, with where each lies in the text.
struct Token {
    // For a quoted token this is the text with quotes and escapes removed, while begin and end
    // (one past the last character) still span the quotes. Code that needs the line as written
    // cuts it by these positions instead of joining texts.
    std::string text;
    bool quoted = false;
    std::size_t begin = 0, end = 0;
};

// A quote opens a quoted token only at the start of a token. Text directly after a closing quote
// becomes a token of its own: "a"b gives a (quoted) and b.
bool tokenize(const std::string& s, std::vector<Token>& out, std::string& error)
{
    std::size_t i = 0;
    while (i < s.size()) {
        if (isBlank(s[i])) {
            ++i;
            continue;
        }
        Token t;
        t.begin = i;
        if (s[i] == '"') {
            // The closing quote, skipping escaped characters.
            std::size_t e = i + 1;
            // A backslash and the character after it are passed together, by the same rule
            // readQuoted uses, so the two agree on which quote closes the token.
            while (e < s.size() && s[e] != '"')
                e += s[e] == '\\' && e + 1 < s.size() ? 2 : 1;
            if (e >= s.size()) {
                error = "missing closing quote";
                return false;
            }
            std::string rest;
            // The result needs no check: the piece passed in ends exactly at the closing quote
            // found above, so reading succeeds and `rest` stays empty.
            readQuoted(s.substr(i, e + 1 - i), t.text, rest, error);
            t.quoted = true;
            t.end = e + 1;
        } else {
            while (i < s.size() && !isBlank(s[i]))
                ++i;
            t.end = i;
            t.text = s.substr(t.begin, t.end - t.begin);
        }
        i = t.end;
        out.push_back(std::move(t));
    }
    return true;
}

// A decimal integer that fills the whole string. A sign is accepted, so negative tags and rows
// work, and callers that need a lower limit test it themselves.
bool integer(const std::string& s, int& out)
{
    if (s.empty() || s.size() > 10)
        return false;
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (end != s.c_str() + s.size())
        return false;
    out = static_cast<int>(v);
    return true;
}

// "#N", N from 1.
bool indexToken(const Token& t, int& index)
{
    // A quoted "#2" is a value, not an index. #0 is no index either, so an unquoted text or image
    // value keeps it as its last word.
    return !t.quoted && t.text.size() > 1 && t.text[0] == '#' && integer(t.text.substr(1), index) && index > 0;
}

// The @ is optional here, so drag and hold accept it too. `out` may have its x changed even when
// the y is refused; callers drop the command in that case.
bool pointOf(std::string s, nv::Vec2& out)
{
    if (!s.empty() && s[0] == '@')
        s.erase(0, 1);
    const auto comma = s.find(',');
    return comma != std::string::npos && signedNumber(s.substr(0, comma), out.x) &&
           signedNumber(s.substr(comma + 1), out.y);
}

bool colourOf(const std::string& s, nv::Color3B& out)
{
    int v[3];
    std::size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        const std::size_t comma = s.find(',', start);
        // The first two parts must end at a comma and the third must not, which allows exactly
        // three parts: "255,0" fails at its second part and "1,2,3,4" at its third.
        if ((comma == std::string::npos) != (i == 2))
            return false;
        if (!integer(s.substr(start, comma == std::string::npos ? std::string::npos : comma - start), v[i]) ||
            v[i] < 0 || v[i] > 255)
            return false;
        start = comma + 1;
    }
    out = {static_cast<std::uint8_t>(v[0]), static_cast<std::uint8_t>(v[1]), static_cast<std::uint8_t>(v[2])};
    return true;
}

// The value made of tokens [from, to): one quoted token, or the text as written (quotes inside an
// unquoted value are part of it).
bool valueOfTokens(const std::string& args, const std::vector<Token>& t, std::size_t from, std::size_t to,
                   std::string& value, std::string& error)
{
    // An empty range is not an error here. The callers test for an empty value and report it in
    // their own words, which also catches a quoted "".
    if (from >= to) {
        value.clear();
        return true;
    }
    if (to - from > 1) {
        if (t[from].quoted) {
            error = "unexpected text after the quoted value: " + args.substr(t[from + 1].begin, t[to - 1].end - t[from + 1].begin);
            return false;
        }
    }
    if (t[from].quoted) {
        value = t[from].text;
        return true;
    }
    // Cutting from the arguments keeps the blanks between words exactly as typed, so a label with
    // two blanks in a row can be matched.
    value = args.substr(t[from].begin, t[to - 1].end - t[from].begin);
    return true;
}

// A selector's tokens [from, to) after its word (image, tag, text): the value, then an optional #N.
bool selectorOf(ScriptSelector::By by, const std::string& args, const std::vector<Token>& t, std::size_t from,
                std::size_t to, ScriptSelector& out, std::string& error)
{
    // Starts from a fresh selector, so index is 0 (the topmost) unless a #N is found.
    out = {};
    out.by = by;
    // The index is taken off first, even when it is the only token: "tap #2" is left without a
    // value and fails. An image really called #2 has to be quoted.
    if (to > from && indexToken(t[to - 1], out.index))
        --to;
    if (by == ScriptSelector::By::Tag) {
        // After the index is removed exactly one token may remain. It must be unquoted, since a
        // tag is compared as a number and not as text.
        if (to != from + 1 || t[from].quoted || !integer(t[from].text, out.tag)) {
            error = "tag needs a number" + std::string(to > from + 1 ? " (and then only #N)" : "");
            return false;
        }
        return true;
    }
    if (!valueOfTokens(args, t, from, to, out.value, error))
        return false;
    if (out.value.empty()) {
        error = std::string(by == ScriptSelector::By::Image ? "image" : "text") + " needs a value";
        return false;
    }
    return true;
}

// `by` is left untouched when the word is none of the three; parseTap depends on that to keep
// Image as its default.
bool selectorWord(const std::string& word, ScriptSelector::By& by)
{
    if (word == "image")
        by = ScriptSelector::By::Image;
    else if (word == "tag")
        by = ScriptSelector::By::Tag;
    else if (word == "text")
        by = ScriptSelector::By::Text;
    else
        return false;
    return true;
}

// Parses the fact of an until or expect. c.kind is already set by the caller. Optional parts are
// peeled off the right end by lowering `to`, in the reverse of their written order: the limit,
// then the colour, then #N inside selectorOf. What remains in [from, to) is the value, so changing
// this order would let one part be read as another.
ParsedLine parseSubjectCommand(ScriptCommand c, const std::string& args, bool isUntil)
{
    const std::string word = isUntil ? "until" : "expect";
    std::vector<Token> t;
    std::string error;
    if (!tokenize(args, t, error))
        return failure(word + ": " + error);
    static const char* kFacts = " needs toast, text, image, tag, node or count, then what to look for";
    if (t.empty() || t[0].quoted)
        return failure(word + kFacts);
    const std::string subject = t[0].text;
    std::size_t from = 1, to = t.size();

    // Whatever the fact, an until may end in its limit: a number that is not the whole value.
    auto takeSeconds = [&](std::size_t least) {
        // `least` is the number of tokens the fact needs for itself. "until text 5" looks for the
        // text 5, because only one token is there, while "until text Level 5" looks for Level with
        // a limit of 5 seconds. Quoting "Level 5" keeps the number in the value. For expect
        // nothing is taken.
        if (isUntil && to > from + least && !t[to - 1].quoted && number(t[to - 1].text, c.seconds)) {
            c.hasSeconds = true;
            --to;
        }
    };

    using Subject = ScriptCommand::Subject;
    if (subject == "toast") {
        c.subject = Subject::Toast;
        takeSeconds(1);
        // A toast takes no index, so a #2 at the end stays part of the value. Only `target` is
        // filled, not the selector.
        if (!valueOfTokens(args, t, from, to, c.target, error))
            return failure(word + ": " + error);
        if (c.target.empty())
            return failure(word + " toast needs a value");
    } else if (subject == "text" || subject == "image" || subject == "tag") {
        c.subject = subject == "text" ? Subject::Text : subject == "image" ? Subject::Image : Subject::Tag;
        takeSeconds(1);
        // The colour word must be the last but one token, after the limit has gone: "until text
        // Ready #2 colour 255,0,0 5" first loses the 5, then these two tokens, and leaves "Ready
        // #2" for selectorOf.
        if (c.subject == Subject::Text && to >= from + 2 && !t[to - 2].quoted &&
            (t[to - 2].text == "colour" || t[to - 2].text == "color")) {
            nv::Color3B colour;
            if (t[to - 1].quoted || !colourOf(t[to - 1].text, colour))
                return failure(word + " text ... colour needs R,G,B (each 0 to 255), e.g. colour 255,0,0");
            c.colour = colour;
            to -= 2;
        }
        ScriptSelector::By by{};
        selectorWord(subject, by);
        if (!selectorOf(by, args, t, from, to, c.selector, error))
            return failure(word + " " + error);
        c.target = c.selector.value;
    } else if (subject == "node") {
        c.subject = Subject::Node;
        // The three tokens are tag, its number and the state. In "until node tag 7 visible 5" the
        // 5 is a fourth one and becomes the limit.
        takeSeconds(3);
        static const char* kUsage = " node needs tag N and visible, hidden, selected or disabled";
        if (to < from + 3 || t[from].text != "tag")
            return failure(word + kUsage);
        const std::string& state = t[to - 1].text;
        using State = ScriptCommand::NodeState;
        if (state == "visible")
            c.state = State::Visible;
        else if (state == "hidden")
            c.state = State::Hidden;
        else if (state == "selected")
            c.state = State::Selected;
        else if (state == "disabled")
            c.state = State::Disabled;
        else
            return failure(word + kUsage);
        // The range leaves out the word tag in front and the state at the end, so only the number
        // and an optional #N are left.
        if (!selectorOf(ScriptSelector::By::Tag, args, t, from + 1, to - 1, c.selector, error))
            return failure(word + " node " + error);
    } else if (subject == "count") {
        c.subject = Subject::Count;
        // The last number is the limit only when a fourth token exists: "until count tag 7 2"
        // expects two nodes, "until count tag 7 2 10" gives them 10 seconds. With an unquoted
        // value of several words the count may be taken for the limit, so such values need quotes.
        takeSeconds(3);
        ScriptSelector::By by{};
        if (to < from + 3 || t[from].quoted || !selectorWord(t[from].text, by) || t[to - 1].quoted ||
            !integer(t[to - 1].text, c.count) || c.count < 0)
            return failure(word + " count needs image, text or tag, what to look for, then how many");
        if (!selectorOf(by, args, t, from + 1, to - 1, c.selector, error))
            return failure(word + " count " + error);
        // An index picks one match out of several, which has no meaning when all matches are
        // counted.
        if (c.selector.index != 0)
            return failure(word + " count takes no #N");
        c.target = c.selector.value;
    } else {
        return failure(word + kFacts);
    }
    ParsedLine p;
    p.command = std::move(c);
    return p;
}

// The form is chosen by the first character and then the first word. An image whose name starts
// with @, or is just image, tag or text, must therefore be quoted.
ParsedLine parseTap(ScriptCommand c, const std::string& args)
{
    if (args.empty())
        return failure("tap needs an image, image/tag/text and what to look for, or @X,Y");
    // The point is read from the raw arguments and not from tokens, because blanks around the
    // comma would split it.
    if (args[0] == '@') {
        // Blanks may stand around the numbers: "tap @ 12.5 , -3".
        if (!pointOf(args, c.point))
            return failure("tap @X,Y needs two numbers, e.g. tap @400,240");
        c.kind = ScriptCommand::Kind::TapAt;
        ParsedLine p;
        p.command = std::move(c);
        return p;
    }
    std::vector<Token> t;
    std::string error;
    if (!tokenize(args, t, error))
        return failure("tap: " + error);
    ScriptSelector::By by = ScriptSelector::By::Image;
    std::size_t from = 0;
    // t[0] exists here: the arguments are trimmed and not empty, so tokenize found at least one
    // token.
    if (!t[0].quoted && selectorWord(t[0].text, by))
        from = 1;
    if (!selectorOf(by, args, t, from, t.size(), c.selector, error))
        return failure("tap " + error);
    c.target = c.selector.value;
    c.kind = ScriptCommand::Kind::Tap;
    ParsedLine p;
    p.command = std::move(c);
    return p;
}

// Handles drag, hold and scroll; any keyword other than the first two is treated as scroll. Points
// must be written without blanks inside, as each has to be a single word.
ParsedLine parseGesture(ScriptCommand c, const std::string& keyword, const std::string& args)
{
    const auto w = words(args);
    if (keyword == "drag") {
        static const char* kUsage = "drag needs two points and may take seconds, e.g. drag 400,300 400,100 0.5";
        if (w.size() < 2 || w.size() > 3 || !pointOf(w[0], c.point) || !pointOf(w[1], c.to))
            return failure(kUsage);
        // The default is set without hasSeconds, which stays false unless the script names a time
        // itself.
        c.seconds = 0.3;
        if (w.size() == 3) {
            if (!number(w[2], c.seconds))
                return failure(kUsage);
            c.hasSeconds = true;
        }
        c.kind = ScriptCommand::Kind::Drag;
    } else if (keyword == "hold") {
        if (w.size() != 2 || !pointOf(w[0], c.point) || !number(w[1], c.seconds))
            return failure("hold needs a point and seconds, e.g. hold 400,240 1.5");
        c.hasSeconds = true;
        c.kind = ScriptCommand::Kind::Hold;
    } else {
        static const char* kUsage = "scroll needs rows (other than 0), after list or tag N when given, e.g. scroll list 5";
        // `i` is where the rows are expected: 0 for "scroll 5", 1 for "scroll list 5", 2 for
        // "scroll tag 7 -3". The first two give the same command, with listTag empty.
        std::size_t i = 0;
        if (!w.empty() && w[0] == "list") {
            i = 1;
        } else if (!w.empty() && w[0] == "tag") {
            int tag = 0;
            if (w.size() < 2 || !integer(w[1], tag))
                return failure("scroll tag needs the table view's tag, then rows, e.g. scroll tag 7 -3");
            c.listTag = tag;
            i = 2;
        }
        // The size is tested first, so w[i] is read only when it exists. Zero rows are refused
        // because the sign gives the direction.
        if (w.size() != i + 1 || !integer(w[i], c.rows) || c.rows == 0)
            return failure(kUsage);
        c.kind = ScriptCommand::Kind::Scroll;
    }
    ParsedLine p;
    p.command = std::move(c);
    return p;
}

} // namespace

// The switch has no default, so compilers that check enum switches can point out a new Subject
// that is missing here. The final return serves values outside the enum.
const char* subjectName(ScriptCommand::Subject subject)
{
    switch (subject) {
    case ScriptCommand::Subject::Toast:
        return "toast";
    case ScriptCommand::Subject::Text:
        return "text";
    case ScriptCommand::Subject::Image:
        return "image";
    case ScriptCommand::Subject::Tag:
        return "tag";
    case ScriptCommand::Subject::Node:
        return "node";
    case ScriptCommand::Subject::Count:
        return "count";
    }
    return "?";
}

// There are three results: a command, an error, or neither for a blank line or comment. ok() is
// true for the last as well, so callers must also check that `command` is set before running it.
ParsedLine parseScriptLine(const std::string& rawLine, int lineNumber, const ScriptVariables& variables)
{
    std::string expanded, error;
    // The comment is cut before variables are replaced. A `#` inside a variable's value therefore
    // survives, and an unknown variable named in a comment is no error.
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
        return parseTap(std::move(c), args);
    } else if (keyword == "drag" || keyword == "hold" || keyword == "scroll") {
        return parseGesture(std::move(c), keyword, args);
    } else if (keyword == "type") {
        std::string text;
        // Here `text` gets everything after the box and is empty when nothing follows. An empty
        // text is accepted, which leaves the command with nothing to type; only the box is
        // required.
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
        // The kind is set here because parseSubjectCommand serves both keywords and leaves it
        // alone, unlike parseTap and parseGesture, which set their own.
        c.kind = keyword == "until" ? Kind::Until : Kind::Expect;
        return parseSubjectCommand(std::move(c), args, keyword == "until");
    } else if (keyword == "shot") {
        if (!valueOf(args, c.target, error))
            return failure("shot: " + error);
        // Five characters is the shortest name with something before ".png". The comparison is
        // case-sensitive, so "title.PNG" is refused.
        if (c.target.size() < 5 || c.target.compare(c.target.size() - 4, 4, ".png") != 0)
            return failure("shot needs a picture file ending in .png, e.g. shot title.png");
        c.kind = Kind::Shot;
    } else if (keyword == "back" || keyword == "dump" || keyword == "restart" || keyword == "quit") {
        if (!args.empty())
            return failure(keyword + " takes nothing after it");
        c.kind = keyword == "back"      ? Kind::Back
                 : keyword == "dump"    ? Kind::Dump
                 : keyword == "restart" ? Kind::Restart
                                        : Kind::Quit;
    } else {
        return failure("unknown command \"" + keyword +
                       "\" (tap, drag, hold, scroll, type, wait, until, expect, shot, back, dump, restart, quit)");
    }
    ParsedLine p;
    p.command = std::move(c);
    return p;
}

} // namespace host
