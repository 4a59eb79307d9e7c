#pragma once
// Intrusive reference counting for records and nodes.
// Game code never calls retain/release: it holds RefPtr<T>, and containers (RefArray, node children)
// hold RefPtr too. An object starts at count 0; the first RefPtr that takes it owns it.

#include <cassert>
#include <cstddef>
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace nv {

class Ref {
public:
    Ref() = default;
    // A copy is a new object: it starts unowned.
    Ref(const Ref&) noexcept {}
    Ref& operator=(const Ref&) noexcept { return *this; }
    virtual ~Ref() = default;

    int refCount() const noexcept { return m_refs; }

private:
    template <class T> friend class RefPtr;
    void retain() const noexcept { ++m_refs; }
    void release() const noexcept
    {
        assert(m_refs > 0);
        if (--m_refs == 0)
            delete this;
    }
    mutable int m_refs = 0;
};

template <class T>
class RefPtr {
public:
    RefPtr() noexcept = default;
    RefPtr(std::nullptr_t) noexcept {}
    // Adopts or shares a raw object (an object of count 0 becomes owned by this pointer).
    explicit RefPtr(T* p) noexcept : m_p(p) { if (m_p) m_p->retain(); }
    RefPtr(const RefPtr& o) noexcept : m_p(o.m_p) { if (m_p) m_p->retain(); }
    RefPtr(RefPtr&& o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
    template <class U>
    RefPtr(const RefPtr<U>& o) noexcept : m_p(o.get()) { if (m_p) m_p->retain(); }
    template <class U>
    RefPtr(RefPtr<U>&& o) noexcept : m_p(o.leakForMove()) {}
    ~RefPtr() { if (m_p) m_p->release(); }

    RefPtr& operator=(RefPtr o) noexcept { std::swap(m_p, o.m_p); return *this; }

    T* get() const noexcept { return m_p; }
    T* operator->() const noexcept { assert(m_p); return m_p; }
    T& operator*() const noexcept { assert(m_p); return *m_p; }
    explicit operator bool() const noexcept { return m_p != nullptr; }
    void reset() noexcept { RefPtr().swap(*this); }
    void swap(RefPtr& o) noexcept { std::swap(m_p, o.m_p); }

    template <class U> bool operator==(const RefPtr<U>& o) const noexcept { return m_p == o.get(); }
    bool operator==(std::nullptr_t) const noexcept { return m_p == nullptr; }
    bool operator==(const T* p) const noexcept { return m_p == p; }

    // Internal: hand over ownership to a converting move.
    T* leakForMove() noexcept { return std::exchange(m_p, nullptr); }

private:
    T* m_p = nullptr;
};

template <class T, class... Args>
RefPtr<T> makeRef(Args&&... args)
{
    return RefPtr<T>(new T(std::forward<Args>(args)...));
}

// Wraps an object this code already owns elsewhere through a RefPtr (e.g. `this` inside a member).
template <class T>
RefPtr<T> refFrom(T* p) noexcept { return RefPtr<T>(p); }

template <class T, class U>
RefPtr<T> refCast(const RefPtr<U>& p) noexcept { return RefPtr<T>(dynamic_cast<T*>(p.get())); }

// An ordered array that retains its elements, like the session's record lists.
template <class T>
class RefArray : public Ref {
public:
    using value_type = RefPtr<T>;
    std::size_t count() const noexcept { return m_items.size(); }
    bool empty() const noexcept { return m_items.empty(); }
    const RefPtr<T>& at(std::size_t i) const { return m_items.at(i); }
    void add(RefPtr<T> p) { m_items.push_back(std::move(p)); }
    void insert(std::size_t i, RefPtr<T> p) { m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(i), std::move(p)); }
    void removeAt(std::size_t i) { m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(i)); }
    bool remove(const T* p)
    {
        for (auto it = m_items.begin(); it != m_items.end(); ++it)
            if (it->get() == p) { m_items.erase(it); return true; }
        return false;
    }
    bool contains(const T* p) const
    {
        for (auto& it : m_items) if (it.get() == p) return true;
        return false;
    }
    void clear() noexcept { m_items.clear(); }
    void sort(const std::function<bool(const T&, const T&)>& less)
    {
        std::stable_sort(m_items.begin(), m_items.end(),
                         [&](const RefPtr<T>& a, const RefPtr<T>& b) { return less(*a, *b); });
    }
    auto begin() const noexcept { return m_items.begin(); }
    auto end() const noexcept { return m_items.end(); }
    std::vector<RefPtr<T>>& items() noexcept { return m_items; }
    const std::vector<RefPtr<T>>& items() const noexcept { return m_items; }

private:
    std::vector<RefPtr<T>> m_items;
};

} // namespace nv
