#pragma once
// A scene: the root of what the director shows. It covers the whole design screen and is placed by
// its bottom-left corner at (0, 0).

#include "platform/Node.hpp"

namespace nv {

class Scene : public Node {
public:
    static RefPtr<Scene> create();
    void describe(NodeDescription& out) const override;

protected:
    Scene();
};

} // namespace nv
