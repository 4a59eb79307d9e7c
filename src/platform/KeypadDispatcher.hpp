#pragma once
// The phone's hardware keys (back and menu). The host reports a key press; every registered
// delegate is told, in the order it registered. Layers register while they are on the running
// scene and have the keypad enabled (Layer::setKeypadEnabled).

#include <memory>
#include <vector>

namespace nv {

class KeypadDelegate {
public:
    virtual ~KeypadDelegate();
    virtual void keyBackClicked() {}
    virtual void keyMenuClicked() {}

protected:
    KeypadDelegate() = default;
    KeypadDelegate(const KeypadDelegate&) = delete;
    KeypadDelegate& operator=(const KeypadDelegate&) = delete;
};

class KeypadDispatcher {
public:
    KeypadDispatcher();
    ~KeypadDispatcher();
    KeypadDispatcher(const KeypadDispatcher&) = delete;
    KeypadDispatcher& operator=(const KeypadDispatcher&) = delete;

    void addDelegate(KeypadDelegate* delegate);
    void removeDelegate(KeypadDelegate* delegate);
    bool isRegistered(const KeypadDelegate* delegate) const;
    std::size_t count() const;

    // Returns the number of delegates told.
    std::size_t dispatchBackClicked();
    std::size_t dispatchMenuClicked();

private:
    struct Entry {
        KeypadDelegate* delegate;
        bool alive = true;
    };
    std::vector<std::shared_ptr<Entry>> m_entries;
    template <class F> std::size_t dispatch(F&& f);
};

} // namespace nv
