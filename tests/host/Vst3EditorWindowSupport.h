#pragma once

// The steps the editor-window tests share: the plug-in's editor on the desktop at the screen's
// corner, in front, where the X server's pointer reaches it, and the message loop run meanwhile.

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace quorvel::test
{
// How long a step of the editor may take before the test counts it as never happening: it
// guards against a hang, so it is generous enough for a loaded machine.
constexpr int hangTimeoutMs = 20000;

// Runs the message loop until the condition holds or the time is up.
inline bool dispatchUntil (const std::function<bool()>& condition, int timeoutMs = hangTimeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! condition() && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    return condition();
}

// Shows the editor at the screen's corner, in front, and runs the message loop until it shows
// and `drawn` says the plug-in has drawn it.
inline bool showAtScreenCorner (juce::AudioProcessorEditor& editor, const std::function<bool()>& drawn)
{
    editor.setTopLeftPosition (0, 0);
    editor.addToDesktop (0);
    editor.setVisible (true);
    editor.toFront (false);
    return dispatchUntil ([&] { return editor.isShowing() && drawn(); });
}
} // namespace quorvel::test
