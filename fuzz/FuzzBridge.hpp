#pragma once
// The bridge of the targets that go through the client's text fields, over the scripted Java
// side: made once and kept for the whole run, as the game keeps its own.

#include "net/HVNetworkBrg.hpp"
#include "net/JavaSide.hpp"
#include "support/ScriptedJavaSide.hpp"

#include <memory>

namespace fuzzbridge {

inline HVNetworkBrg& bridge()
{
    static HVNetworkBrg* instance = [] {
        setJavaSide(std::make_shared<ScriptedJavaSide>());
        return new HVNetworkBrg("127.0.0.1");
    }();
    return *instance;
}

} // namespace fuzzbridge
