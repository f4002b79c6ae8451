#pragma once

#include "ui/toolkit/PopupHost.h"

namespace quorvel::test
{
// What the plug-in editor is to its popups: a component that is also their host.
struct PopupHostComponent : juce::Component, exl::PopupHost
{
    PopupHostComponent() : exl::PopupHost (static_cast<juce::Component&> (*this)) { setSize (1000, 657); }

    // Both bases size something: the component itself, or a popup by id.
    using juce::Component::setSize;
    using exl::PopupHost::setSize;
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xFF222222)); }
};

struct Box : juce::Component
{
    explicit Box (juce::Colour c = juce::Colours::grey) : colour (c) {}
    void paint (juce::Graphics& g) override { g.fillAll (colour); }
    juce::Colour colour;
};

// Opens a popup through a client, in the order the click menu uses.
inline void openPopup (exl::PopupClient& client, juce::Component& anchor, std::unique_ptr<juce::Component> content,
                       int width, int height, exl::PopupAlignment alignment, exl::PopupCloseCondition condition,
                       bool coverAnchor = false)
{
    if (client.exists())
        return;
    client.id = client.host->createPopup();
    client.setSize (width, height);
    client.setContentComponent (std::move (content));
    client.setCloseCondition (condition);
    client.setRelativeComponent (anchor, coverAnchor);
    client.setAlignment (alignment);
    client.show();
}
} // namespace quorvel::test
