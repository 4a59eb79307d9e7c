#pragma once
// An immutable text shared by reference: copying one takes a reference, not the characters.
// For texts that many records repeat from one table (every card of a character carries the
// same name), so that making a record copies no string. Assigning a new text makes a new
// shared copy; a text already handed out never changes.
//
// Reference counted like every record, so main-thread only, like the records that hold it.

#include "platform/Ref.hpp"

#include <ostream>
#include <string>
#include <string_view>
#include <utility>

namespace nv {

class SharedText {
public:
    SharedText() noexcept = default;
    explicit SharedText(std::string text) { assign(std::move(text)); }
    SharedText(const char* text) { assign(text ? std::string(text) : std::string()); }
    SharedText(const SharedText&) noexcept = default;
    SharedText(SharedText&&) noexcept = default;
    SharedText& operator=(SharedText&&) noexcept = default;
    // Taking the text already held takes no count: a card list sent again names its cards from
    // the same table.
    SharedText& operator=(const SharedText& o) noexcept
    {
        if (m_text != o.m_text)
            m_text = o.m_text;
        return *this;
    }

    SharedText& operator=(std::string text)
    {
        assign(std::move(text));
        return *this;
    }
    SharedText& operator=(const char* text) { return *this = std::string(text ? text : ""); }

    const std::string& str() const noexcept { return m_text ? m_text->value : none(); }
    operator const std::string&() const noexcept { return str(); }
    const char* c_str() const noexcept { return str().c_str(); }
    std::size_t size() const noexcept { return str().size(); }
    bool empty() const noexcept { return str().empty(); }

    friend bool operator==(const SharedText& a, const SharedText& b) noexcept
    {
        return a.m_text == b.m_text || a.str() == b.str();
    }
    friend bool operator==(const SharedText& a, std::string_view b) noexcept { return a.str() == b; }
    friend bool operator==(const SharedText& a, const std::string& b) noexcept { return a.str() == b; }
    friend bool operator==(const SharedText& a, const char* b) noexcept { return a.str() == std::string_view(b ? b : ""); }
    friend std::ostream& operator<<(std::ostream& out, const SharedText& t) { return out << t.str(); }

private:
    struct Text : Ref {
        explicit Text(std::string v) : value(std::move(v)) {}
        const std::string value;
    };

    void assign(std::string text)
    {
        if (text.empty())
            m_text.reset();
        else
            m_text = RefPtr<const Text>(new Text(std::move(text)));
    }
    static const std::string& none() noexcept
    {
        static const std::string nothing;
        return nothing;
    }

    RefPtr<const Text> m_text;
};

} // namespace nv
