/*
 * Builds a root node sized from the director's window once, at construction, so the design size
 * must be set first.
 */
#include "platform/Scene.hpp"

#include "platform/Director.hpp"

namespace nv {

Scene::Scene()
{
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(Director::instance().getWinSize());
}

RefPtr<Scene> Scene::create()
{
    return RefPtr<Scene>(new Scene());
}

void Scene::describe(NodeDescription& out) const
{
    out.kind = "Scene";
}

} // namespace nv
