#pragma once

// The steps the editor-window tests share: the plug-in's editor on the desktop at the screen's
// corner, in front, where the X server's pointer reaches it, and the message loop run meanwhile.

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace quorvel::test
{
inline void dispatchFor (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

// Runs the message loop until the condition holds or the time is up.
inline bool dispatchUntil (const std::function<bool()>& condition, int timeoutMs = 3000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! condition() && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    return condition();
}

inline void showAtScreenCorner (juce::AudioProcessorEditor& editor)
{
    editor.setTopLeftPosition (0, 0);
    editor.addToDesktop (0);
    editor.setVisible (true);
    editor.toFront (false);
    dispatchFor (500);
}
} // namespace quorvel::test
