// The shared content tables, read through the engine's content access (the app's assets).
#include "model/GameContent.hpp"

#include "platform/Content.hpp"

#include <memory>
#include <utility>

namespace {
// The one owner of the shared tables. The pointer is created empty on the first call and handed
// out by reference, so that shared, install and destroyInstance all act on the same one.
std::unique_ptr<GameContent>& sharedContent()
{
    static std::unique_ptr<GameContent> content;
    return content;
}
} // namespace

// The reference stays valid only until install or destroyInstance drops the tables, so fetch it
// again after either instead of keeping it.
const GameContent& GameContent::shared()
{
    auto& content = sharedContent();
    if (!content)
        content = std::make_unique<GameContent>(loadFromAssets());
    return *content;
}

void GameContent::destroyInstance()
{
    sharedContent().reset();
}

void GameContent::install(GameContent content)
{
    sharedContent() = std::make_unique<GameContent>(std::move(content));
}

GameContent GameContent::loadFromAssets()
{
    return fromTexts(nv::Content::readText(kCardNamesFile), nv::Content::readText(kShoutsFile));
}
