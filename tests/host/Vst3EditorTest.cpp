#include "Vst3Host.h"

#include <gtest/gtest.h>

using quorvel::test::loadQuorvelVst3;

TEST (Vst3Editor, OpensInAWindowAndCloses)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "no X display";

    auto plugin = loadQuorvelVst3();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->hasEditor());

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_GT (editor->getWidth(), 0);
    EXPECT_GT (editor->getHeight(), 0);

    editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor->setVisible (true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (500);
    EXPECT_TRUE (editor->isShowing());

    // A picture of the screen, for a person to look at: the plug-in draws into its own
    // child window, which a snapshot of the host-side component would not show.
    juce::ChildProcess screenshot;
    if (screenshot.start ("import -window root vst3-editor.png"))
        screenshot.waitForProcessToFinish (10000);

    editor->removeFromDesktop();
    editor.reset();
    plugin.reset();
}
