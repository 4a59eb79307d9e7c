/*
 * Measures and wraps text for Label and sizes glyph-sheet numbers for LabelAtlas; nothing is drawn
 * here. Creating a Label, or changing its text, font size or dimensions, leads to layout(), which
 * rebuilds m_lines and sets the content size from character widths. Those widths come from the
 * process-wide g_metrics when it is set, otherwise from fixed fractions of the font size.
 * LabelAtlas needs no measuring: it multiplies the byte count by the glyph width.
 */
#include "platform/Label.hpp"

#include "platform/Content.hpp"
#include "platform/TextMetrics.hpp"
#include "platform/Utf8.hpp"

#include <algorithm>

namespace nv {

namespace {
// Wide characters: Hangul, CJK, full-width forms and the like take a full em.
bool isWide(char32_t cp)
{
    return (cp >= 0x1100 && cp <= 0x11FF) || (cp >= 0x2E80 && cp <= 0xA4CF) || (cp >= 0xAC00 && cp <= 0xD7A3) ||
           (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
           (cp >= 0xFFE0 && cp <= 0xFFE6) || cp >= 0x1F300;
}

std::shared_ptr<const TextMetrics> g_metrics;

// At size 20 a space is 6 wide, any other ASCII character 11, a Hangul syllable 20 and other
// narrow characters 12.
float fixedWidth(char32_t cp, float fontSize)
{
    if (cp == ' ')
        return fontSize * 0.3f;
    if (cp < 0x80)
        return fontSize * 0.55f;
    return isWide(cp) ? fontSize : fontSize * 0.6f;
}

float charWidth(char32_t cp, float fontSize, const std::string& font)
{
    return g_metrics ? g_metrics->advance(cp, fontSize, font) : fixedWidth(cp, fontSize);
}

std::string trimRight(std::string s)
{
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}
} // namespace

void setTextMetrics(std::shared_ptr<const TextMetrics> metrics)
{
    // Labels already laid out keep their lines and size until their next layout().
    g_metrics = std::move(metrics);
}

const TextMetrics* textMetrics()
{
    return g_metrics.get();
}

RefPtr<Label> Label::create(const std::string& text, const std::string& fontName, float fontSize)
{
    return create(text, fontName, fontSize, {0, 0}, TextHAlignment::Left, TextVAlignment::Top);
}

RefPtr<Label> Label::create(const std::string& text, const std::string& fontName, float fontSize,
                            Size dimensions, TextHAlignment hAlign, TextVAlignment vAlign)
{
    RefPtr<Label> l(new Label());
    l->m_text = text;
    l->m_font = fontName;
    l->m_fontSize = fontSize;
    l->m_dimensions = dimensions;
    l->m_hAlign = hAlign;
    l->m_vAlign = vAlign;
    l->layout();
    return l;
}

void Label::setString(const std::string& text)
{
    if (text == m_text)
        return;
    m_text = text;
    layout();
    looksChanged();
}

void Label::setFontSize(float size)
{
    m_fontSize = size;
    layout();
}

void Label::setDimensions(Size dimensions)
{
    m_dimensions = dimensions;
    layout();
}

float Label::measureWidth(const std::string& text) const
{
    float w = 0;
    // Steps by whole UTF-8 sequences, so a multi-byte character is measured once.
    for (std::size_t pos = 0; pos < text.size(); pos += utf8::sequenceLength(text, pos))
        w += charWidth(utf8::decodeAt(text, pos), m_fontSize, m_font);
    return w;
}

void Label::layout()
{
    m_lines.clear();
    const float maxWidth = m_dimensions.width;
    std::string paragraph;
    auto flushParagraph = [&](const std::string& para) {
        // Without a box width the paragraph stays one line and keeps its trailing spaces.
        if (maxWidth <= 0) {
            m_lines.push_back(para);
            return;
        }
        // Greedy wrapping at the last space that fits (Korean text breaks between words too);
        // a word too long for the box breaks where it must.
        std::string line;
        float width = 0;
        std::size_t breakAt = std::string::npos;   // byte offset in `line` where it may break
        for (std::size_t pos = 0; pos < para.size();) {
            const std::size_t n = utf8::sequenceLength(para, pos);
            const std::string ch = para.substr(pos, n);
            const char32_t cp = utf8::decodeAt(para, pos);
            pos += n;
            const float cw = charWidth(cp, m_fontSize, m_font);
            // A space never starts a new line, even past maxWidth; trimRight() drops it if it ends
            // the line.
            if (cp == ' ') {
                line += ch;
                width += cw;
                breakAt = line.size();
                continue;
            }
            // The empty-line test lets a character wider than the box still take a line of its
            // own, with no blank line before it.
            if (width + cw > maxWidth && !line.empty()) {
                // With fixed widths, size 20 and a box 40 wide, "ab cd" reaches 39 at "c" with
                // breakAt 3. The "d" would make 50, so "ab" goes out and "c" starts the next line
                // at width 11. If the line ends in the space itself, breakAt equals its length and
                // the whole line goes out below.
                if (breakAt != std::string::npos && breakAt > 0 && breakAt < line.size()) {
                    std::string rest = line.substr(breakAt);
                    m_lines.push_back(trimRight(line.substr(0, breakAt)));
                    line = rest;
                    width = measureWidth(line);
                } else {
                    m_lines.push_back(trimRight(line));
                    line.clear();
                    width = 0;
                }
                // The old offset pointed into the line just emitted; the new line has no space to
                // break at yet.
                breakAt = std::string::npos;
            }
            line += ch;
            width += cw;
        }
        m_lines.push_back(trimRight(line));
    };
    for (char c : m_text) {
        if (c == '\n') {
            flushParagraph(paragraph);
            paragraph.clear();
        } else {
            paragraph += c;
        }
    }
    // The last paragraph has no "\n" after it. Empty text therefore still gives one empty line,
    // and a trailing "\n" adds one.
    flushParagraph(paragraph);

    float widest = 0;
    for (const auto& l : m_lines)
        widest = std::max(widest, measureWidth(l));
    const float height = getLineHeight() * static_cast<float>(m_lines.size());
    // Width and height are decided separately: a dimension above 0 is used as it is, a zero one
    // takes the measured value. Two lines at size 20 measure 48 high.
    setContentSize({m_dimensions.width > 0 ? m_dimensions.width : widest,
                    m_dimensions.height > 0 ? m_dimensions.height : height});
}

void Label::describe(NodeDescription& out) const
{
    out.kind = "Label";
    out.text = m_text;
    out.extra.emplace_back("font", m_font + " " + std::to_string(static_cast<int>(m_fontSize)));
    const Color3B c = getColor();
    if (!(c == Color3B::white()))
        out.extra.emplace_back("color", colourText(c));
    if (m_lines.size() > 1)
        out.extra.emplace_back("lines", std::to_string(m_lines.size()));
}

// ---- Number labels ---------------------------------------------------------------------------

RefPtr<LabelAtlas> LabelAtlas::create(const std::string& text, const std::string& glyphSheet, int glyphWidth,
                                      int glyphHeight, char firstChar)
{
    RefPtr<LabelAtlas> l(new LabelAtlas());
    l->m_sheet = glyphSheet;
    l->m_glyphWidth = std::max(0, glyphWidth);
    l->m_glyphHeight = std::max(0, glyphHeight);
    l->m_first = firstChar;
    // Comes after the glyph sizes are stored, because setString() computes the content size from
    // them.
    l->setString(text);
    return l;
}

void LabelAtlas::setString(const std::string& text)
{
    m_text = text;
    setContentSize({static_cast<float>(m_glyphWidth) * static_cast<float>(m_text.size()),
                    static_cast<float>(m_glyphHeight)});
    looksChanged();
}

int LabelAtlas::glyphIndex(char c) const
{
    // Both sides are unsigned so that bytes above 127 don't turn negative. With '0' as first
    // character, '7' gives 7, and '/' gives -1 and has no glyph.
    const int index = static_cast<unsigned char>(c) - static_cast<unsigned char>(m_first);
    if (index < 0 || m_glyphWidth <= 0 || m_glyphHeight <= 0)
        return -1;
    // When the sheet's real size is known, a glyph past its end does not exist.
    if (Content::hasPlaceholder(m_sheet)) {
        const Size s = Content::imageSize(m_sheet);
        // Only whole cells count: a 100x20 sheet of 10x20 glyphs has 10 columns and 1 row, so
        // index 10 is refused. A sheet smaller than one glyph gives zero cells and skips the
        // check.
        const int columns = static_cast<int>(s.width) / m_glyphWidth;
        const int rows = static_cast<int>(s.height) / m_glyphHeight;
        if (columns > 0 && rows > 0 && index >= columns * rows)
            return -1;
    }
    return index;
}

void LabelAtlas::describe(NodeDescription& out) const
{
    out.kind = "LabelAtlas";
    out.text = m_text;
    out.image = m_sheet;
    std::string missing;
    for (char c : m_text)
        if (glyphIndex(c) < 0)
            missing += c;
    if (!missing.empty())
        out.extra.emplace_back("noGlyph", missing);
}

} // namespace nv
