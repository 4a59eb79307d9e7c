#pragma once
// The per-scene popup helper: the toast line and the generic popup. The lobby scene and the
// battle scene each own one, created with themselves as the parent node.
//
//   popup->showToast("골드가 부족합니다.");
//   popup->genericPopup("네트워크 에러", "네트워크 상태를 확인해 주세요.",
//                       [this](nv::MenuItem* s) { networkErrorCallBack(s); }, {}, 1);
//
// Every confirm or cancel callback of a generic popup starts with hideGeneric().

#include "platform/Geometry.hpp"
#include "platform/Layer.hpp"
#include "platform/Menu.hpp"
#include "platform/Node.hpp"

#include <functional>
#include <string>

class GenericP {
public:
    static constexpr int kToastZ = 10001;
    static constexpr int kPopupZ = 12000;

    using Callback = std::function<void(nv::MenuItem* sender)>;

    explicit GenericP(nv::Node* parent);
    ~GenericP();
    GenericP(const GenericP&) = delete;
    GenericP& operator=(const GenericP&) = delete;

    // Replaces the node the overlays go on.
    void setNode(nv::Node* node);

    // Type 1: one confirm button; types 2 and 3: confirm and cancel. A popup already shown by this
    // helper is removed first. The callbacks get the pressed item.
    void genericPopup(const std::string& title, const std::string& message, Callback confirm, Callback cancel,
                      int type);
    // Removes the generic popup; does nothing when none is shown.
    void hideGeneric();
    bool isGenericShown() const { return static_cast<bool>(popupLayer); }
    // The back key on the shown popup: its cancel button, or its one button, as if tapped.
    // False when no popup is shown.
    bool answerBack();

    // A self-removing line near the bottom; replaces a toast still on screen.
    void showToast(const std::string& text);
    // Removes a node from the parent with clean-up (the end of the toast's animations).
    void removeNode(nv::Node* node);

    // Horizontal scale of the toast's strip for a text: 6 per UTF-8 byte, plus 36.
    static float toastStripScale(const std::string& text);

    // Hear every toast and generic popup that any helper puts on screen, as it is shown (the
    // desktop runner prints them). One listener each for the process; an empty one removes it.
    using ToastListener = std::function<void(const std::string& text)>;
    using PopupListener = std::function<void(const std::string& title, const std::string& message, int type)>;
    static void setShowListeners(ToastListener toast, PopupListener popup);

    nv::WeakRef<nv::Node> parent;
    nv::Size screenSize;
    nv::WeakRef<nv::Layer> popupLayer;
    nv::WeakRef<nv::MenuItem> backButton;
    nv::WeakRef<nv::Layer> toastLayer;
};
