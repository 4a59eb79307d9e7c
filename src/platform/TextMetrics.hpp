#pragma once
// How wide text is. Labels measure their text with fixed metrics (Latin characters about half the
// font size wide, Hangul the full size) unless a host that really draws text installs the metrics
// of its font: then the label boxes that layout and hit tests use are the boxes drawn on screen.
// Install the metrics before any label is built (a label measures when its text changes); tests
// keep the fixed metrics, so their layouts do not depend on which fonts a machine has.

#include <memory>
#include <string>

namespace nv {

class TextMetrics {
public:
    virtual ~TextMetrics() = default;
    // The advance of one character of the font at the size, in design points.
    virtual float advance(char32_t codePoint, float fontSize, const std::string& fontName) const = 0;
};

// Null goes back to the fixed metrics.
void setTextMetrics(std::shared_ptr<const TextMetrics> metrics);
// The installed metrics, or null for the fixed ones.
const TextMetrics* textMetrics();

} // namespace nv
