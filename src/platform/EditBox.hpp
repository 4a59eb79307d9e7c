#pragma once
// A text input box, as the phone platform provides it: a native field drawn above every layer of
// the scene (whatever its z), so a screen that must cover one moves it away instead of hiding it.
//
// Touch: while on the running scene and visible, a tap inside the box focuses it (the keyboard
// opens); the box is asked before every menu (kTouchPriority) and swallows only taps that land on it.
// Typing goes to the focused box: insertText() as a keyboard would send it (characters beyond the
// maximum length, or not allowed by the input mode, are dropped; the length counts characters, not
// bytes), deleteBackward(), pressReturn(). setText() sets the text as the program wants it (the
// maximum length is applied there too, so a box never holds more than it allows).
// Masked boxes (EditBoxInputFlag::Password) show one "*" per character in the inspector.
// A keyboard that composes characters (Hangul jamo into a syllable) shows the one being composed
// after the text until it is typed: setComposition(); it is not part of the text.

#include "platform/Node.hpp"
#include "platform/TouchDispatcher.hpp"

#include <functional>
#include <limits>
#include <string>

namespace nv {

enum class EditBoxInputMode { Any, EmailAddress, Numeric, PhoneNumber, Url, Decimal, SingleLine };
enum class EditBoxInputFlag { None, Password, Sensitive, InitialCapsWord, InitialCapsSentence, InitialCapsAllCharacters };
enum class KeyboardReturnType { Default, Done, Send, Search, Go };

class EditBox : public Node, public TouchDelegate {
public:
    static constexpr int kTouchPriority = -100000;
    static constexpr int kNoMaxLength = -1;

    // A box of the given size with a stretchable background image (stretched to the size).
    static RefPtr<EditBox> create(Size size, const std::string& backgroundImage);
    ~EditBox() override;

    void setText(const std::string& text);
    const std::string& getText() const { return m_text; }
    // What the box shows: the text (one "*" per character when masked), or the placeholder.
    std::string getDisplayText() const;
    void setPlaceHolder(const std::string& text) { m_placeholder = text; }
    const std::string& getPlaceHolder() const { return m_placeholder; }
    // Characters, not bytes; kNoMaxLength (or any value < 0) for no limit.
    void setMaxLength(int characters);
    int getMaxLength() const { return m_maxLength; }
    void setInputMode(EditBoxInputMode mode) { m_mode = mode; }
    EditBoxInputMode getInputMode() const { return m_mode; }
    void setInputFlag(EditBoxInputFlag flag) { m_flag = flag; }
    EditBoxInputFlag getInputFlag() const { return m_flag; }
    bool isMasked() const { return m_flag == EditBoxInputFlag::Password; }
    void setReturnType(KeyboardReturnType t) { m_return = t; }
    KeyboardReturnType getReturnType() const { return m_return; }
    void setFontName(const std::string& name) { m_font = name; }
    const std::string& getFontName() const { return m_font; }
    void setFontSize(float size) { m_fontSize = size; }
    float getFontSize() const { return m_fontSize; }
    void setFontColor(Color3B c) { m_fontColor = c; }
    Color3B getFontColor() const { return m_fontColor; }
    void setPlaceholderFontColor(Color3B c) { m_placeholderColor = c; }
    Color3B getPlaceholderFontColor() const { return m_placeholderColor; }
    const std::string& getBackgroundImage() const { return m_background; }
    void setEnabled(bool on);
    bool isEnabled() const { return m_enabled; }

    // ---- Keyboard ----------------------------------------------------------------------------
    // Focuses the box (opens the keyboard); the previously focused box loses focus.
    void openKeyboard();
    void closeKeyboard();
    bool isEditing() const;
    // Types as a keyboard would; returns the number of characters taken.
    std::size_t insertText(const std::string& utf8);
    void deleteBackward();
    // The keyboard's return key: calls the return handler and closes the keyboard.
    void pressReturn();
    // Whether the input mode lets a keyboard type this character.
    bool accepts(char32_t codePoint) const;
    // What the keyboard is still composing, shown after the text (only the characters the box
    // would take: allowed by the input mode and within the room left). Typing, setting the text,
    // deleting and losing the focus end it; empty ends it too.
    void setComposition(const std::string& utf8);
    const std::string& getComposition() const { return m_composition; }

    void setOnEditingBegin(std::function<void(EditBox*)> fn) { m_onBegin = std::move(fn); }
    void setOnEditingEnd(std::function<void(EditBox*)> fn) { m_onEnd = std::move(fn); }
    void setOnTextChanged(std::function<void(EditBox*, const std::string&)> fn) { m_onChanged = std::move(fn); }
    void setOnReturn(std::function<void(EditBox*)> fn) { m_onReturn = std::move(fn); }

    // ---- Engine ------------------------------------------------------------------------------
    bool onTouchBegan(const Touch& touch) override;
    void onTouchEnded(const Touch& touch) override;
    void onEnter() override;
    void onExit() override;
    void describe(NodeDescription& out) const override;

protected:
    EditBox(Size size, std::string background);

private:
    std::string m_text, m_placeholder, m_background;
    std::string m_composition;
    std::string m_font = "Helvetica";
    float m_fontSize = 20;
    int m_maxLength = kNoMaxLength;
    EditBoxInputMode m_mode = EditBoxInputMode::SingleLine;
    EditBoxInputFlag m_flag = EditBoxInputFlag::InitialCapsAllCharacters;
    KeyboardReturnType m_return = KeyboardReturnType::Default;
    Color3B m_fontColor = Color3B::white();
    Color3B m_placeholderColor{128, 128, 128};
    bool m_enabled = true;
    bool m_registered = false;
    std::function<void(EditBox*)> m_onBegin, m_onEnd, m_onReturn;
    std::function<void(EditBox*, const std::string&)> m_onChanged;

    friend class Director;
    void focusLost();   // the director tells the box it lost focus
    std::size_t takeable(const std::string& utf8, std::string& out, bool& lineBreak) const;
};

} // namespace nv
