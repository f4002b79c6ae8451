/*
 * Keeps popups as content components owned by the host and laid over a host component, keyed by
 * ids counted up from 1, and closes them from mouse events seen anywhere inside the host.
 * PopupHost's public calls look up a record in Impl's map and change it; show parents the content
 * to the host, and positionPopup places it against its anchor. destroyPopup defers removal to the
 * message queue, while removeAllPopups and the mouse handlers remove at once. The map is ordered
 * by id, so walking it backwards visits the newest popup first. The mouse handlers use this to
 * close only the popups newer than the one under the pointer. PopupClient wraps one id on an
 * IPopupHost and drops the id once the host no longer knows it.
 */
#include "ui/toolkit/PopupHost.h"

#include <vector>

namespace exl
{
PopupHost::Popup::Popup() = default;
// Members go in reverse order: the anchor cover, the anchor, then the content.
PopupHost::Popup::~Popup() = default;

namespace
{
// Converts the screen point into the component's own coordinates and tests it against its size,
// with the right and bottom edges excluded; parents, siblings and visibility play no part.
bool containsPointer (const juce::Component& component, juce::Point<float> screenPosition)
{
    const auto local = component.getLocalPoint (nullptr, screenPosition);
    return local.x >= 0.0f && local.y >= 0.0f && local.x < (float) component.getWidth() && local.y < (float) component.getHeight();
}

// e.position is relative to eventComponent; without one, the position is taken as already in
// screen coordinates.
juce::Point<float> screenPositionOf (const juce::MouseEvent& e)
{
    return e.eventComponent != nullptr ? e.eventComponent->localPointToGlobal (e.position) : e.position;
}
} // namespace

class PopupHost::Impl : private juce::MouseListener
{
public:
    explicit Impl (juce::Component& host)
        : hostComponent (&host)
    {
        // With true, events on every nested child of the host reach this listener too, so clicks
        // on contents and anchors are seen.
        host.addMouseListener (this, true);
    }

    ~Impl() override
    {
        removeAll();
        if (auto* host = hostComponent.getComponent())
            host->removeMouseListener (this);
    }

    Popup* find (int id) const
    {
        const auto found = popups.find (id);
        return found != popups.end() ? found->second.get() : nullptr;
    }

    // The records leave the map before any is deleted: a content's destructor that asks the
    // host about popups finds none of them. Newest first.
    void remove (const std::vector<int>& ids)
    {
        std::vector<std::unique_ptr<Popup>> doomed;
        for (auto id : ids)
        {
            const auto found = popups.find (id);
            if (found != popups.end())
            {
                doomed.push_back (std::move (found->second));
                popups.erase (found);
            }
        }
        // Deleted in the order of `ids`; from removeAll and the mouse handlers that order is
        // newest first.
        for (auto& record : doomed)
            record.reset();
    }

    void removeAll()
    {
        std::vector<int> ids;
        for (auto it = popups.rbegin(); it != popups.rend(); ++it)
            ids.push_back (it->first);
        remove (ids);
    }

    void mouseMove (const juce::MouseEvent& e) override
    {
        const auto pointer = screenPositionOf (e);
        std::vector<int> marked;

        // Newest to oldest, stopping at the first popup whose anchor or content holds the pointer.
        // Every MouseLeave popup passed before that is closed; ClickOutside ones are passed over
        // but kept. Example: with popups 1 (ClickOutside), 2 and 3 (MouseLeave) and the pointer on
        // 2's anchor, 3 closes while 2 and 1 stay.
        for (auto it = popups.rbegin(); it != popups.rend(); ++it)
        {
            const auto& popup = *it->second;
            if (auto* anchor = popup.anchor.get(); anchor != nullptr && containsPointer (*anchor, pointer))
                break;
            if (popup.content != nullptr && containsPointer (*popup.content, pointer))
                break;
            if (popup.closeCondition == PopupCloseCondition::MouseLeave)
                marked.push_back (it->first);
        }

        remove (marked);
    }

    // A pointer that leaves the window straight from an anchor makes no move inside it.
    void mouseExit (const juce::MouseEvent& e) override
    {
        // Runs only when the pointer has left the whole host; a move from one child into another
        // stays inside the host and brings its own mouseMove.
        if (auto* host = hostComponent.getComponent(); host != nullptr && ! containsPointer (*host, screenPositionOf (e)))
            mouseMove (e);
    }

    void mouseDown (const juce::MouseEvent& e) override
    {
        const auto pointer = screenPositionOf (e);
        std::vector<int> passed;

        // A click inside some popup's content closes only the popups newer than it, whatever their
        // close condition. A click on an anchor, or outside every content, closes every popup
        // passed. Example: a click in popup 2's content, with popups 1 to 3 open, closes 3.
        for (auto it = popups.rbegin(); it != popups.rend(); ++it)
        {
            const auto& popup = *it->second;
            if (popup.content != nullptr && containsPointer (*popup.content, pointer))
                break;
            passed.push_back (it->first);
        }

        remove (passed);
    }

    juce::Component::SafePointer<juce::Component> hostComponent;
    std::map<int, std::unique_ptr<Popup>> popups;
    int lastId = 0;
};

//==============================================================================
PopupHost::PopupHost (juce::Component& hostComponent)
    : impl (std::make_unique<Impl> (hostComponent))
{
}

PopupHost::~PopupHost()
{
    // Emptied while the rest of the host is still whole.
    impl->removeAll();
    impl.reset();
}

int PopupHost::createPopup()
{
    // Pre-increment from 0, so the first id is 1 and 0 stays free as PopupClient's value for no
    // popup.
    const auto id = ++impl->lastId;
    impl->popups.emplace (id, std::make_unique<Popup>());
    return id;
}

bool PopupHost::exists (int id) const
{
    // Answers false once the destructor has reset impl.
    return impl != nullptr && impl->find (id) != nullptr;
}

void PopupHost::setContentComponent (int id, std::unique_ptr<juce::Component>&& content)
{
    if (auto* popup = impl->find (id))
        popup->content = std::move (content);
}

void PopupHost::setRelativeComponent (int id, juce::Component& anchor, bool coverAnchor)
{
    auto* popup = impl->find (id);
    if (popup == nullptr)
        return;

    // Held weakly: once the anchor is deleted it reads as null, and positionPopup then leaves the
    // popup's bounds alone.
    popup->anchor = &anchor;

    if (coverAnchor)
    {
        // Each call with coverAnchor replaces any earlier cover, which is deleted. The cover gets
        // its bounds only when positionPopup runs.
        popup->anchorCover = std::make_unique<juce::Component>();
        if (auto* host = impl->hostComponent.getComponent())
            host->addAndMakeVisible (*popup->anchorCover);
    }
}

void PopupHost::setSize (int id, int width, int height)
{
    auto* popup = impl->find (id);
    if (popup == nullptr)
        return;

    if (width >= 0)
        popup->width = width;
    if (height >= 0)
        popup->height = height;

    // A hidden or unset content keeps its old bounds; show places it later with the stored size.
    if (popup->content != nullptr && popup->content->isVisible())
        if (auto* host = impl->hostComponent.getComponent())
            positionPopup (*popup, *host);
}

void PopupHost::setAlignment (int id, PopupAlignment alignment)
{
    if (auto* popup = impl->find (id))
        popup->alignment = alignment;
}

void PopupHost::setCloseCondition (int id, PopupCloseCondition closeCondition)
{
    if (auto* popup = impl->find (id))
        popup->closeCondition = closeCondition;
}

void PopupHost::show (int id)
{
    auto* popup = impl->find (id);
    auto* host = impl->hostComponent.getComponent();
    if (popup == nullptr || popup->content == nullptr || host == nullptr)
        return;

    // Added hidden and made visible below; the parenting happens only when the content is not
    // already the host's child.
    if (popup->content->getParentComponent() != host)
        host->addChildComponent (*popup->content);
    popup->content->setVisible (true);
    positionPopup (*popup, *host);
}

void PopupHost::destroyPopup (int id)
{
    // Both the host component and this PopupHost may be gone when the message runs, so each is
    // checked then; until then the popup keeps working.
    juce::MessageManager::callAsync ([hostComponent = impl->hostComponent, host = juce::WeakReference<PopupHost> (this), id]
                                     {
                                         if (hostComponent != nullptr && host != nullptr)
                                             host->impl->remove ({ id });
                                     });
}

void PopupHost::removeAllPopups()
{
    impl->removeAll();
}

juce::Component& PopupHost::getHostComponent() const noexcept
{
    return *impl->hostComponent.getComponent();
}

juce::Component* PopupHost::getContent (int id) const
{
    auto* popup = impl->find (id);
    return popup != nullptr ? popup->content.get() : nullptr;
}

//==============================================================================
void positionPopup (PopupHost::Popup& popup, const juce::Component& hostComponent)
{
    auto* anchor = popup.anchor.get();
    if (anchor == nullptr || popup.content == nullptr)
        return;

    // The anchor's origin in host coordinates; the host itself as the anchor gives (0,0).
    const auto anchorPosition = anchor == &hostComponent ? juce::Point<int>() : hostComponent.getLocalPoint (anchor, juce::Point<int>());
    const auto ax = anchorPosition.x, ay = anchorPosition.y;
    const auto aw = anchor->getWidth(), ah = anchor->getHeight();
    const auto w = popup.width, h = popup.height;

    // Centred on both axes by default, and each alignment overrides just one axis. Example: an
    // anchor at (100,40) sized 80x20 and a 120x60 popup Below give x = (80 − 120) / 2 + 100 = 80
    // and y = 40 + 20 = 60.
    auto x = (aw - w) / 2 + ax;
    auto y = (ah - h) / 2 + ay;

    switch (popup.alignment)
    {
        case PopupAlignment::Below: y = ay + ah; break;
        case PopupAlignment::Above: y = ay - h; break;
        case PopupAlignment::TopAligned: y = ay; break;
        case PopupAlignment::BottomAligned: y = ay + ah - h; break;
        case PopupAlignment::RightOf: x = ax + aw; break;
        case PopupAlignment::Centred:
        default: break;
    }

    const auto hw = hostComponent.getWidth(), hh = hostComponent.getHeight();
    // Kept inside the host. With a host 150 wide, the x of 80 becomes min(150 − 120, 80) = 30. A
    // popup wider than the host starts at 0 and is cut to the host's width.
    const auto clampedX = x < 0 ? 0 : std::min (std::max (hw - w, 0), x);
    const auto clampedY = y < 0 ? 0 : std::min (std::max (hh - h, 0), y);
    popup.content->setBounds (clampedX, clampedY, std::min (hw, w), std::min (hh, h));

    // The cover takes the anchor's bounds in host coordinates.
    if (popup.anchorCover != nullptr)
        popup.anchorCover->setBounds (ax, ay, aw, ah);
}

PopupHost* findPopupHost (juce::Component* component)
{
    // The dynamic_cast finds a PopupHost that is another base of the same component class.
    for (auto* c = component; c != nullptr; c = c->getParentComponent())
        if (auto* host = dynamic_cast<PopupHost*> (c))
            return host;
    return nullptr;
}

//==============================================================================
PopupClient::~PopupClient()
{
    // Destruction is deferred, so the popup outlives this client until the message queue runs.
    if (host != nullptr && id != 0 && host->exists (id))
        host->destroyPopup (id);
}

bool PopupClient::exists()
{
    if (host == nullptr || id == 0)
        return false;

    // Forgets an id the host has dropped (e.g. after a click closed the popup), so every later
    // call is skipped.
    if (! host->exists (id))
    {
        id = 0;
        return false;
    }
    return true;
}

void PopupClient::setSize (int width, int height)
{
    if (exists())
        host->setSize (id, width, height);
}

void PopupClient::destroy()
{
    if (host == nullptr)
        return;
    if (exists())
        host->destroyPopup (id);
    id = 0;
}

void PopupClient::show()
{
    if (exists())
        host->show (id);
}

void PopupClient::setContentComponent (std::unique_ptr<juce::Component>&& content)
{
    if (exists())
        host->setContentComponent (id, std::move (content));
}

void PopupClient::setRelativeComponent (juce::Component& anchor, bool coverAnchor)
{
    if (exists())
        host->setRelativeComponent (id, anchor, coverAnchor);
}

void PopupClient::setAlignment (PopupAlignment alignment)
{
    if (exists())
        host->setAlignment (id, alignment);
}

void PopupClient::setCloseCondition (PopupCloseCondition closeCondition)
{
    if (exists())
        host->setCloseCondition (id, closeCondition);
}
} // namespace exl
