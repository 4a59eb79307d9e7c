#include "net/JavaSide.hpp"

#include <mutex>
#include <utility>

namespace {

// Guarded because a JNI library unload may run on another thread than the one that set it.
std::mutex g_sideMutex;
std::shared_ptr<JavaSide> g_side;

} // namespace

void setJavaSide(std::shared_ptr<JavaSide> side)
{
    std::shared_ptr<JavaSide> old;
    {
        std::lock_guard lock(g_sideMutex);
        old = std::exchange(g_side, std::move(side));
    }
    // `old` is released outside the lock: its destructor may join a network thread.
}

std::shared_ptr<JavaSide> javaSide()
{
    std::lock_guard lock(g_sideMutex);
    return g_side;
}
