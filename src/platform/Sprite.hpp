#pragma once
// A picture from the content files ("image/common/pop_bg.png"). Its content size is the image's
// (nv::Content::imageSize: the real file when the asset folder has it, else the placeholder table),
// or the texture rectangle's when one is set.

#include "platform/Node.hpp"

#include <string>

namespace nv {

class Sprite : public Node {
public:
    // An empty sprite (no picture, size 0).
    static RefPtr<Sprite> create();
    static RefPtr<Sprite> create(const std::string& imagePath);
    // A part of the image (x, y from the image's top-left corner, as in the image file).
    static RefPtr<Sprite> create(const std::string& imagePath, const Rect& textureRect);

    // Shows another image; the whole image (the texture rectangle is reset to it).
    void setTexture(const std::string& imagePath);
    const std::string& getTexturePath() const { return m_path; }
    // Shows a part of the current image; the content size becomes the rectangle's size.
    void setTextureRect(const Rect& rect);
    const Rect& getTextureRect() const { return m_rect; }
    // True when a part of the image was chosen.
    bool hasTextureRect() const { return m_hasRect; }
    // Size of the whole current image.
    Size getImageSize() const;

    void describe(NodeDescription& out) const override;

protected:
    Sprite() = default;

private:
    std::string m_path;
    Rect m_rect;
    bool m_hasRect = false;
};

} // namespace nv
