#pragma once
// Text labels.
//
// Label: a system-font text ("Helvetica", size in points). Without dimensions its content size is
// the measured text (one line per "\n"); with dimensions the text is wrapped into that box and
// aligned in it. Widths are measured with fixed metrics (Latin characters about half the font size
// wide, Hangul and other wide characters the full size), which is enough for layout and for hit
// testing, unless a host that draws text installed its font's metrics (platform/TextMetrics.hpp).
//
// LabelAtlas: a bitmap-font number label. One glyph sheet image holds the glyphs in a row from
// `firstChar` on, each `glyphWidth` x `glyphHeight`; the content size is the text's length times
// the glyph width by the glyph height.

#include "platform/Node.hpp"

#include <string>
#include <vector>

namespace nv {

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

class Label : public Node {
public:
    static RefPtr<Label> create(const std::string& text, const std::string& fontName, float fontSize);
    static RefPtr<Label> create(const std::string& text, const std::string& fontName, float fontSize,
                                Size dimensions, TextHAlignment hAlign,
                                TextVAlignment vAlign = TextVAlignment::Top);

    void setString(const std::string& text);
    const std::string& getString() const { return m_text; }
    void setFontName(const std::string& name) { m_font = name; }
    const std::string& getFontName() const { return m_font; }
    void setFontSize(float size);
    float getFontSize() const { return m_fontSize; }
    // Size (0, 0) means no wrapping box.
    void setDimensions(Size dimensions);
    Size getDimensions() const { return m_dimensions; }
    void setHorizontalAlignment(TextHAlignment a) { m_hAlign = a; }
    TextHAlignment getHorizontalAlignment() const { return m_hAlign; }
    void setVerticalAlignment(TextVAlignment a) { m_vAlign = a; }
    TextVAlignment getVerticalAlignment() const { return m_vAlign; }

    // The text as laid out, one entry per line (after wrapping).
    const std::vector<std::string>& getLines() const { return m_lines; }
    // Measured width of a text in this label's font, and the line height.
    float measureWidth(const std::string& text) const;
    float getLineHeight() const { return m_fontSize * 1.2f; }

    void describe(NodeDescription& out) const override;

protected:
    Label() = default;

private:
    std::string m_text;
    std::string m_font = "Helvetica";
    float m_fontSize = 12;
    Size m_dimensions;
    TextHAlignment m_hAlign = TextHAlignment::Left;
    TextVAlignment m_vAlign = TextVAlignment::Top;
    std::vector<std::string> m_lines;
    void layout();
};

class LabelAtlas : public Node {
public:
    static RefPtr<LabelAtlas> create(const std::string& text, const std::string& glyphSheet,
                                     int glyphWidth, int glyphHeight, char firstChar);

    void setString(const std::string& text);
    const std::string& getString() const { return m_text; }
    const std::string& getGlyphSheet() const { return m_sheet; }
    int getGlyphWidth() const { return m_glyphWidth; }
    int getGlyphHeight() const { return m_glyphHeight; }
    char getFirstChar() const { return m_first; }
    // Index of a character's glyph on the sheet, or -1 when the sheet has none for it.
    int glyphIndex(char c) const;

    void describe(NodeDescription& out) const override;

protected:
    LabelAtlas() = default;

private:
    std::string m_text;
    std::string m_sheet;
    int m_glyphWidth = 0;
    int m_glyphHeight = 0;
    char m_first = '0';
};

} // namespace nv
