/*
 * Maps an image path and an optional rectangle onto a node's content size, and reports both for
 * inspection. setTexture() discards any earlier rectangle and sizes the node to the whole image;
 * setTextureRect() then narrows it, so a caller wanting a part must use them in that order.
 */
#include "platform/Sprite.hpp"

#include "platform/Content.hpp"

#include <cstdio>

namespace nv {

RefPtr<Sprite> Sprite::create()
{
    return RefPtr<Sprite>(new Sprite());
}

RefPtr<Sprite> Sprite::create(const std::string& imagePath)
{
    RefPtr<Sprite> s(new Sprite());
    s->setTexture(imagePath);
    return s;
}

RefPtr<Sprite> Sprite::create(const std::string& imagePath, const Rect& textureRect)
{
    RefPtr<Sprite> s(new Sprite());
    s->setTexture(imagePath);
    s->setTextureRect(textureRect);
    return s;
}

void Sprite::setTexture(const std::string& imagePath)
{
    m_path = imagePath;
    m_hasRect = false;
    // An empty path skips the content lookup and gives a 0 x 0 sprite.
    const Size size = imagePath.empty() ? Size{0, 0} : Content::imageSize(imagePath);
    m_rect = Rect(0, 0, size.width, size.height);
    setContentSize(size);
    looksChanged();
}

void Sprite::setTextureRect(const Rect& rect)
{
    m_rect = rect;
    m_hasRect = true;
    setContentSize(rect.size);
}

Size Sprite::getImageSize() const
{
    return m_path.empty() ? Size{0, 0} : Content::imageSize(m_path);
}

void Sprite::describe(NodeDescription& out) const
{
    out.kind = "Sprite";
    out.image = m_path;
    if (m_hasRect) {
        char buf[96];
        // Each %g takes at most 13 characters, so 56 bytes suffice with commas and terminator; a
        // 32 x 16 part at the origin gives "0,0,32,16".
        std::snprintf(buf, sizeof buf, "%g,%g,%g,%g", static_cast<double>(m_rect.origin.x),
                      static_cast<double>(m_rect.origin.y), static_cast<double>(m_rect.size.width),
                      static_cast<double>(m_rect.size.height));
        out.extra.emplace_back("rect", buf);
    }
    if (isFlipX())
        out.extra.emplace_back("flipX", "yes");
    if (isFlipY())
        out.extra.emplace_back("flipY", "yes");
    const Color3B c = getColor();
    if (!(c == Color3B::white()))
        out.extra.emplace_back("color", colourText(c));
}

} // namespace nv
