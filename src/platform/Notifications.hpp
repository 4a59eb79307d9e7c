#pragma once
// Engine-wide notices by name, for parts that must react to the host's lifecycle without being
// reachable from it (drawing state that must be rebuilt after the drawing context was lost).
// Main thread only: post() calls the observers of the name at once, in the order they were added.

#include <functional>
#include <string>
#include <vector>

namespace nv {

// Posted when the host's drawing surface started again after its context was lost; observers
// rebuild what they drew with.
inline constexpr const char* kComeToForegroundNotice = "come_to_foreground";

class Notifications {
public:
    static Notifications& instance();
    // Drops every observer so the next instance() starts empty.
    static void destroyInstance();

    using Observer = std::function<void()>;
    // Returns an id for removeObserver.
    int addObserver(const std::string& name, Observer observer);
    void removeObserver(int id);
    // Returns the number of observers called. An observer added or removed while posting takes
    // effect at the next post.
    std::size_t post(const std::string& name);

private:
    struct Entry {
        int id;
        std::string name;
        Observer observer;
    };
    std::vector<Entry> m_entries;
    int m_nextId = 1;
};

} // namespace nv
