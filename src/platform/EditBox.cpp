/*
 * Runs the focus, typing and touch handling of a text input box. A tap opens the keyboard by
 * making this box the director's focused one, and the box keeps no focus flag of its own but asks
 * the director. Typed and composed text go through the same filter, while text set by the program
 * is only cut to the maximum length. Handlers may release the box, so methods that still use it
 * after a handler hold a reference to it.
 */
#include "platform/EditBox.hpp"

#include "platform/Director.hpp"
#include "platform/SessionTap.hpp"
#include "platform/Utf8.hpp"

namespace nv {

EditBox::EditBox(Size size, std::string background) : m_background(std::move(background))
{
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(size);
}

EditBox::~EditBox() = default;

RefPtr<EditBox> EditBox::create(Size size, const std::string& backgroundImage)
{
    return RefPtr<EditBox>(new EditBox(size, backgroundImage));
}

// Skips the input mode check and does not call the text-changed handler; only keyboard edits do
// that.
void EditBox::setText(const std::string& text)
{
    m_text = m_maxLength >= 0 ? utf8::prefix(text, static_cast<std::size_t>(m_maxLength)) : text;
    m_composition.clear();
}

std::string EditBox::getDisplayText() const
{
    if (m_text.empty())
        return m_placeholder;
    // Counts characters, not bytes: two Hangul syllables, six bytes in UTF-8, show as "**". The
    // placeholder above is returned unmasked.
    if (isMasked())
        return std::string(utf8::length(m_text), '*');
    return m_text;
}

void EditBox::setMaxLength(int characters)
{
    m_maxLength = characters < 0 ? kNoMaxLength : characters;
}

void EditBox::setEnabled(bool on)
{
    m_enabled = on;
    if (!on)
        closeKeyboard();
}

// ---- Keyboard --------------------------------------------------------------------------------

void EditBox::openKeyboard()
{
    // A box that already has the focus returns here, so its begin handler is not called twice.
    if (!m_enabled || isEditing())
        return;
    RefPtr<EditBox> keep(this);
    Director::instance().setFocusedEditBox(this);
    if (m_onBegin)
        m_onBegin(this);
}

void EditBox::closeKeyboard()
{
    if (isEditing())
        Director::instance().setFocusedEditBox(nullptr);   // tells focusLost
}

bool EditBox::isEditing() const
{
    // Uses existing() so that a mere question, perhaps during teardown, never creates a director.
    Director* d = Director::existing();
    return d && d->getFocusedEditBox() == this;
}

void EditBox::focusLost()
{
    // Unfinished composition is dropped, not added to the text; this comes first so the end
    // handler no longer sees it.
    m_composition.clear();
    if (m_onEnd)
        m_onEnd(this);
}

// Judges one character by itself, without regard to the text around it. Modes without a case of
// their own take anything but the characters refused first.
bool EditBox::accepts(char32_t cp) const
{
    if (cp < 0x20 || cp == 0x7F || cp == 0xFFFD)
        return false;   // control characters and broken sequences never reach a field
    const bool digit = cp >= '0' && cp <= '9';
    switch (m_mode) {
    case EditBoxInputMode::Numeric: return digit;
    case EditBoxInputMode::Decimal: return digit || cp == '.';
    case EditBoxInputMode::PhoneNumber:
        return digit || cp == '+' || cp == '*' || cp == '#' || cp == '-' || cp == '(' || cp == ')' || cp == ' ';
    default: return true;
    }
}

// What of `utf8Text` a keyboard would get into the box, in order: characters the input mode
// allows, while there is room, up to a line break (the keyboard's return key). Counts what it
// appends to `out`.
std::size_t EditBox::takeable(const std::string& utf8Text, std::string& out, bool& lineBreak) const
{
    std::size_t length = utf8::length(m_text);
    std::size_t taken = 0;
    lineBreak = false;
    for (std::size_t pos = 0; pos < utf8Text.size();) {
        const std::size_t n = utf8::sequenceLength(utf8Text, pos);
        const char32_t cp = utf8::decodeAt(utf8Text, pos);
        const std::size_t at = pos;
        // Advanced before the checks, so a skipped character cannot stall the loop.
        pos += n;
        // Must come before accepts(), which would refuse a line break as a control character.
        if (cp == '\n' || cp == '\r') {
            lineBreak = true;
            break;
        }
        if (!accepts(cp))
            continue;
        // Only accepted characters use up room. With a limit of 5 and "abc" in a Numeric box,
        // "x12" skips x and takes both digits.
        if (m_maxLength >= 0 && length >= static_cast<std::size_t>(m_maxLength))
            break;
        out.append(utf8Text, at, n);
        ++length;
        ++taken;
    }
    return taken;
}

namespace {

// Typing the keyboard did, for the recorder: only the outermost call (typing a line break
// presses return itself). A masked box's text stays out of it; its length is kept.
int g_typingDepth = 0;
// Created first in each typing method, so the input is recorded as it came, even when the box then
// refuses it. The destructor lowers the depth on every way out.
struct Typing {
    Typing(const EditBox& box, TapText op, const std::string& text)
    {
        if (g_typingDepth++ == 0)
            if (SessionTap* tap = sessionTap())
                tap->text(op, box.isMasked(), box.isMasked() ? std::string() : text, utf8::length(text));
    }
    ~Typing() { --g_typingDepth; }
    Typing(const Typing&) = delete;
    Typing& operator=(const Typing&) = delete;
};

} // namespace

void EditBox::setComposition(const std::string& utf8Text)
{
    Typing typing(*this, TapText::Compose, utf8Text);
    m_composition.clear();
    if (!m_enabled || !isEditing())
        return;
    bool lineBreak = false;
    // Room is measured against the typed text alone: with a limit of 3 and "ab" typed, only one
    // composed character is shown.
    takeable(utf8Text, m_composition, lineBreak);
}

std::size_t EditBox::insertText(const std::string& utf8Text)
{
    Typing typing(*this, TapText::Insert, utf8Text);
    m_composition.clear();   // what was composed arrives as typed text
    if (!m_enabled)
        return 0;
    RefPtr<EditBox> keep(this);
    std::string added;
    bool returnPressed = false;
    const std::size_t taken = takeable(utf8Text, added, returnPressed);
    // Typing "abc" and a line break followed by "xyz" adds "abc", calls the changed handler once,
    // then presses return; "xyz" is dropped and 3 is returned. The return handler therefore sees
    // the new text.
    if (taken > 0) {
        m_text += added;
        if (m_onChanged)
            m_onChanged(this, m_text);
    }
    if (returnPressed)
        pressReturn();
    return taken;
}

void EditBox::deleteBackward()
{
    Typing typing(*this, TapText::DeleteBackward, {});
    m_composition.clear();
    if (!m_enabled || m_text.empty())
        return;
    m_text = utf8::dropLast(m_text);
    if (m_onChanged)
        m_onChanged(this, m_text);
}

void EditBox::pressReturn()
{
    Typing typing(*this, TapText::Return, {});
    RefPtr<EditBox> keep(this);
    if (m_onReturn)
        m_onReturn(this);
    // If the return handler moved the focus to another box, this does nothing and that box keeps
    // the keyboard.
    closeKeyboard();
}

// ---- Engine ----------------------------------------------------------------------------------

bool EditBox::onTouchBegan(const Touch& touch)
{
    if (!m_enabled || !isRunning() || !isVisibleInTree())
        return false;
    return containsWorldPoint(touch.getLocation());
}

void EditBox::onTouchEnded(const Touch& touch)
{
    // The touch must also end inside the box, so sliding off cancels the tap. The state is checked
    // again because it may have changed since the touch began.
    if (m_enabled && isRunning() && containsWorldPoint(touch.getLocation()))
        openKeyboard();
}

void EditBox::onEnter()
{
    Node::onEnter();
    // The flag keeps the box from being registered twice; onExit clears it so that entering again
    // registers anew.
    if (!m_registered) {
        Director::instance().getTouchDispatcher().addTargetedDelegate(this, kTouchPriority, true);
        m_registered = true;
    }
}

void EditBox::onExit()
{
    // Done before the base class exits, so the end handler runs while the box is still registered
    // for touches.
    closeKeyboard();   // a box that leaves the screen loses the keyboard
    if (m_registered) {
        if (Director* d = Director::existing())
            d->getTouchDispatcher().removeDelegate(this);
        m_registered = false;
    }
    Node::onExit();
}

void EditBox::describe(NodeDescription& out) const
{
    out.kind = "EditBox";
    out.image = m_background;
    // An empty box reports empty text, with the placeholder listed apart, so the two cannot be
    // confused. A masked box reports only its stars.
    out.text = m_text.empty() ? std::string() : getDisplayText();
    out.hasEnabledState = true;
    out.enabled = m_enabled;
    if (!m_placeholder.empty())
        out.extra.emplace_back("placeholder", m_placeholder);
    if (m_maxLength >= 0)
        out.extra.emplace_back("max", std::to_string(m_maxLength));
    if (isMasked())
        out.extra.emplace_back("masked", "yes");
    if (m_mode == EditBoxInputMode::Numeric || m_mode == EditBoxInputMode::Decimal)
        out.extra.emplace_back("numeric", "yes");
    if (isEditing())
        out.extra.emplace_back("focused", "yes");
}

} // namespace nv
