#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>

namespace exl
{
// Where a popup sits relative to its anchor. Any other value places it as Centred does.
enum class PopupAlignment : std::int32_t
{
    Below = 0,
    Above = 1,
    TopAligned = 2,
    BottomAligned = 3,
    Centred = 4,
    RightOf = 5
};

enum class PopupCloseCondition : std::int32_t
{
    // Closed by a mouse-down outside its content, or by its client.
    ClickOutside = 0,
    // Also closed when the pointer moves outside both the popup and its anchor.
    MouseLeave = 1
};

// Popups by integer id: contents that the host owns, laid over the host component.
class IPopupHost
{
public:
    virtual ~IPopupHost() = default;

    // Ids start at 1 and are never reused.
    virtual int createPopup() = 0;
    virtual bool exists (int id) const = 0;
    // Without a popup under the id, the content stays with the caller.
    virtual void setContentComponent (int id, std::unique_ptr<juce::Component>&& content) = 0;
    virtual void setRelativeComponent (int id, juce::Component& anchor, bool coverAnchor) = 0;
    // A negative width or height keeps the stored one.
    virtual void setSize (int id, int width, int height) = 0;
    virtual void setAlignment (int id, PopupAlignment alignment) = 0;
    virtual void setCloseCondition (int id, PopupCloseCondition closeCondition) = 0;
    virtual void show (int id) = 0;
    // Deferred to the message queue; until then the popup still exists.
    virtual void destroyPopup (int id) = 0;
};

// What a popup's content may do with its own popup.
class IPopupHandle
{
public:
    virtual ~IPopupHandle() = default;
    virtual void setSize (int width, int height) = 0;
    virtual void destroy() = 0;
    virtual bool exists() = 0;
};

// Usually a second base of the host component itself; such a class brings both setSize
// functions into scope (using juce::Component::setSize; using exl::PopupHost::setSize;).
// The popups are deleted before the component goes when PopupHost is the later base.
class PopupHost : public IPopupHost
{
public:
    struct Popup
    {
        Popup();
        ~Popup();

        std::unique_ptr<juce::Component> content;
        int width = 0;
        int height = 0;
        PopupAlignment alignment = PopupAlignment::Below;
        PopupCloseCondition closeCondition = PopupCloseCondition::ClickOutside;
        juce::WeakReference<juce::Component> anchor;
        std::unique_ptr<juce::Component> anchorCover;
    };

    explicit PopupHost (juce::Component& hostComponent);
    ~PopupHost() override;

    int createPopup() override;
    bool exists (int id) const override;
    void setContentComponent (int id, std::unique_ptr<juce::Component>&& content) override;
    void setRelativeComponent (int id, juce::Component& anchor, bool coverAnchor) override;
    void setSize (int id, int width, int height) override;
    void setAlignment (int id, PopupAlignment alignment) override;
    void setCloseCondition (int id, PopupCloseCondition closeCondition) override;
    void show (int id) override;
    void destroyPopup (int id) override;

    // Removes every popup at once, synchronously (for the owner's teardown).
    void removeAllPopups();

    juce::Component& getHostComponent() const noexcept;
    // The content of a popup, or null.
    juce::Component* getContent (int id) const;

private:
    class Impl;
    std::unique_ptr<Impl> impl;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PopupHost)
    JUCE_DECLARE_NON_COPYABLE (PopupHost)
};

// Places a popup's content (and its anchor cover) against its anchor inside the host.
void positionPopup (PopupHost::Popup& popup, const juce::Component& hostComponent);

// The first PopupHost among the component and its parents, nearest first; null when none.
PopupHost* findPopupHost (juce::Component* component);

// A component's handle on one popup of the host it found. Ignores every call while it has no
// live popup.
class PopupClient : public IPopupHandle
{
public:
    PopupClient() = default;
    ~PopupClient() override;

    bool exists() override;
    void setSize (int width, int height) override;
    void destroy() override;

    void show();
    void setContentComponent (std::unique_ptr<juce::Component>&& content);
    void setRelativeComponent (juce::Component& anchor, bool coverAnchor);
    void setAlignment (PopupAlignment alignment);
    void setCloseCondition (PopupCloseCondition closeCondition);

    IPopupHost* host = nullptr;
    int id = 0;

    JUCE_DECLARE_NON_COPYABLE (PopupClient)
};
} // namespace exl
