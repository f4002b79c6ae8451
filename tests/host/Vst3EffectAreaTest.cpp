#include "Vst3EditorWindowSupport.h"
#include "Vst3Host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// Last: Xlib defines names that other headers use.
#include "tests/XTestSupport.h"

using quorvel::test::dispatchUntil;
using quorvel::test::findParameterWithIdentifier;
using quorvel::test::loadQuorvelVst3;
namespace x11 = quorvel::test::x11;

namespace
{
// The order in which the host hears the gestures of a few parameters.
struct GestureOrder
{
    struct Spy : juce::AudioProcessorParameter::Listener
    {
        Spy (GestureOrder& o, juce::AudioProcessorParameter& p, std::string i) : owner (o), parameter (p), id (std::move (i)) { parameter.addListener (this); }
        ~Spy() override { parameter.removeListener (this); }
        void parameterValueChanged (int, float) override {}
        void parameterGestureChanged (int, bool starting) override
        {
            if (starting)
                owner.begun.push_back (id);
        }

        GestureOrder& owner;
        juce::AudioProcessorParameter& parameter;
        std::string id;
    };

    std::vector<std::unique_ptr<Spy>> spies;
    std::vector<std::string> begun;
};

// Shows the editor at the screen's corner and waits until the plug-in has drawn it there.
bool showDrawn (juce::AudioProcessorEditor& editor)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;
    const bool drawn = quorvel::test::showAtScreenCorner (editor, [&]
    {
        const auto origin = editor.getScreenPosition();
        return x11::coloursIn (x11::picture (display, origin.x, origin.y, editor.getWidth(), editor.getHeight())) > 8;
    });
    XCloseDisplay (display);
    return drawn;
}

// Runs the message loop until the editor has its new height and the X server shows the area
// it grew into (or shows no more) differently from before.
bool dispatchUntilHeight (Display* display, juce::AudioProcessorEditor& editor, int height, const std::vector<unsigned long>& before)
{
    const auto origin = editor.getScreenPosition();
    return dispatchUntil ([&] { return editor.getHeight() == height; })
           && dispatchUntil ([&] { return x11::picture (display, origin.x, origin.y + 650, 1000, 280) != before; });
}
} // namespace

// Clicks with the X server's pointer, so it runs alone (RUN_SERIAL).
TEST (Vst3EditorWindow, AnArrowMovesTheFirstEffectAndEveryAreaOpens)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "no X display";

    x11::TemporaryHome home;
    auto plugin = loadQuorvelVst3();
    ASSERT_NE (plugin, nullptr);

    // The starter preset: Distortion, Allpass, Delay; the host order is not the identifiers'.
    const char* watched[] = { "DelayTime2_Effect", "DistortionAmount1_Effect", "AllpassCutoff0_Effect", "ProcessorType2",
                              "DistortionAmount0_Effect", "AllpassCutoff1_Effect", "ProcessorType1", "DistortionType0_Effect" };
    GestureOrder order;
    for (auto* id : watched)
    {
        auto* parameter = findParameterWithIdentifier (*plugin, id);
        ASSERT_NE (parameter, nullptr) << id;
        order.spies.push_back (std::make_unique<GestureOrder::Spy> (order, *parameter, id));
    }
    auto* type1 = findParameterWithIdentifier (*plugin, "ProcessorType1");
    auto* type2 = findParameterWithIdentifier (*plugin, "ProcessorType2");
    const auto distortion = type1->getValue(), allpass = type2->getValue();

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    ASSERT_TRUE (showDrawn (*editor));
    x11::screenshot ("vst3-effects-657.png");

    auto* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr);
    const auto origin = editor->getScreenPosition();

    // Slot 1's right arrow: (306, 42, 25, 25) in the effect area, which starts at y 487.
    ASSERT_TRUE (x11::leftClickAt (display, origin.x + 318, origin.y + 487 + 54));
    EXPECT_TRUE (dispatchUntil ([&] { return order.begun.size() >= 7u; }));
    EXPECT_EQ (type1->getValue(), allpass);
    EXPECT_EQ (type2->getValue(), distortion);
    EXPECT_EQ (order.begun, (std::vector<std::string> { "ProcessorType1", "ProcessorType2", "AllpassCutoff0_Effect", "AllpassCutoff1_Effect",
                                                         "DistortionAmount0_Effect", "DistortionAmount1_Effect", "DistortionType0_Effect" }));
    x11::screenshot ("vst3-effects-moved-657.png");

    // The LFO header (y 113), then the transform header (y 236 once the LFOs are open).
    // Each waits until the editor has its height and has drawn the change below the old one.
    const auto below = [&] { return x11::picture (display, origin.x, origin.y + 650, 1000, 280); };
    auto before = below();
    ASSERT_TRUE (x11::leftClickAt (display, origin.x + 200, origin.y + 130));
    EXPECT_TRUE (dispatchUntilHeight (display, *editor, 739, before));
    EXPECT_EQ (editor->getHeight(), 739);
    x11::screenshot ("vst3-effects-739.png");
    before = below();
    ASSERT_TRUE (x11::leftClickAt (display, origin.x + 200, origin.y + 253));
    EXPECT_TRUE (dispatchUntilHeight (display, *editor, 920, before));
    EXPECT_EQ (editor->getHeight(), 920);
    x11::screenshot ("vst3-effects-920.png");
    before = below();
    ASSERT_TRUE (x11::leftClickAt (display, origin.x + 200, origin.y + 130));
    EXPECT_TRUE (dispatchUntilHeight (display, *editor, 838, before));
    EXPECT_EQ (editor->getHeight(), 838);
    x11::screenshot ("vst3-effects-838.png");

    XCloseDisplay (display);
    editor->removeFromDesktop();
    editor.reset();
    order.spies.clear();
    plugin.reset();
}
