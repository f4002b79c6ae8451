#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// The test thread is the message thread: trees are used and events applied on it.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
