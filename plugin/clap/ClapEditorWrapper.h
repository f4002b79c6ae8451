#pragma once

#include "plugin/clap/ClapAbi.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace exl
{
// Holds the processor's editor inside the host's window. Sizes given to and taken from the
// host are in host pixels: the editor's bounds after the host's scale.
class ClapEditorWrapper : public juce::Component
{
public:
    // Asks the host to resize its window; true when the host agreed.
    using HostResize = std::function<bool (uint32_t width, uint32_t height)>;

    ClapEditorWrapper (juce::AudioProcessor& processor, HostResize requestResize);
    ~ClapEditorWrapper() override;

    bool hasEditor() const noexcept { return editor != nullptr; }

    void setHostScale (float scale);
    void getHostSize (uint32_t& width, uint32_t& height) const;
    bool canResize() const;
    bool getResizeHints (clap_gui_resize_hints_t& hints) const;
    bool adjustHostSize (uint32_t& width, uint32_t& height) const;
    bool setHostSize (uint32_t width, uint32_t height);

    // Embeds the editor as a child of the host's native window and shows it.
    bool attachTo (void* nativeParent);
    bool isAttached() const noexcept { return attached; }
    void setShown (bool shouldBeShown);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void childBoundsChanged (juce::Component* child) override;

private:
    juce::Rectangle<int> getEditorArea() const;

    juce::AudioProcessor& processor;
    const HostResize requestResize;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    bool resizingEditor = false;
    bool attached = false;

    JUCE_DECLARE_NON_COPYABLE (ClapEditorWrapper)
};
} // namespace exl
