/*
 * Builds the three-slot effect area. Each slot's type parameter has a callback that makes a new
 * editor from the factory table and swaps it into that slot's section, where the arrows swap the
 * effect with a neighbouring slot. The background goes through a pixel cache whose key folds in
 * the background colour and the drop-downs' bounds, so a change to either gives a new key. On
 * resize, each section gets its column from the layout helper and hands what is left below its
 * drop-down to its editor.
 */
#include "ui/controls/ProcessorEditor.h"

#include "QuorvelResources.h"
#include "processor/ProcessorIdentifiers.h"
#include "ui/controls/EditorLayouts.h"
#include "ui/controls/EffectEditors.h"
#include "ui/controls/EffectParameterNames.h"
#include "ui/controls/EffectSlotMove.h"
#include "ui/editor/ThemeColours.h"

namespace qvl
{
namespace
{
const juce::Identifier& typeParameterId (int slot)
{
    static const juce::Identifier* const ids[] = { &identifiers::processorType1, &identifiers::processorType2, &identifiers::processorType3 };
    // The slot indexes the three type ids, so callers pass 0, 1 or 2.
    return *ids[slot];
}
} // namespace

void ProcessorEditor::NoneEditor::paint (juce::Graphics& g)
{
    g.setColour (findComponentColour (*this, ThemeColourId::Normal));
    g.drawText (getName(), getLocalBounds().toFloat(), juce::Justification::centred, true);
}

std::unique_ptr<juce::Component> ProcessorEditor::NoneEditor::create (IComponentData&, int slot)
{
    // Slots are shown 1-based: slot 0 reads "Effect Slot 1".
    return std::make_unique<NoneEditor> ("Effect Slot " + juce::String (slot + 1));
}

ProcessorEditor::EffectSection::EffectSection (IComponentData& data, const juce::Identifier& typeParameterIdentifier)
    : typeDropDown (data, typeParameterIdentifier),
      leftArrow (QuorvelResources::arrow_left_svg),
      rightArrow (QuorvelResources::arrow_right_svg),
      tooltips (data)
{
    tooltips.add (leftArrow, "Move this effect left");
    tooltips.add (rightArrow, "Move this effect right");
}

void ProcessorEditor::EffectSection::layout (juce::Rectangle<int>& area)
{
    typeDropDown.setBounds (layouts::takeTop (area, 30));
    layouts::takeTop (area, 6);

    // Each arrow is at most 25 px square, placed at the top corners. The right arrow only gets
    // what the left one leaves, so an area 40 px wide gives 25 and 15 with no overlap.
    const auto lw = juce::jmin (25, area.getWidth());
    const auto ah = juce::jmin (25, area.getHeight());
    const auto rw = juce::jmin (25, area.getWidth() - lw);
    leftArrow.setBounds (area.getX(), area.getY(), lw, ah);
    rightArrow.setBounds (area.getRight() - rw, area.getY(), rw, ah);

    if (editor != nullptr)
    {
        // The editor fills the whole remaining area, under the arrows too, and the area is emptied
        // to show it was used. Without an editor, the area is left as it is.
        editor->setBounds (area);
        area = {};
    }
}

ProcessorEditor::ProcessorEditor (IComponentData& componentData)
    : data (componentData),
      typeCallbacks (data.getParameterValuesModel()),
      tooltips (data)
{
    // Sections exist before any callback is registered, because the callbacks dereference them.
    for (int slot = 0; slot < 3; ++slot)
        sections[(size_t) slot] = std::make_unique<EffectSection> (data, typeParameterId (slot));

    for (auto& section : sections)
        addAndMakeVisible (section->typeDropDown);

    for (int slot = 0; slot < 3; ++slot)
        typeCallbacks.addCallback (typeParameterId (slot), [this, slot] (juce::var value)
        {
            updateSlotEditor (*sections[(size_t) slot], slot, (float) value);
        }, true);

    for (int slot = 0; slot < 3; ++slot)
        tooltips.add (sections[(size_t) slot]->typeDropDown, "Effect Slot " + juce::String (slot + 1) + " Type");
}

ProcessorEditor::~ProcessorEditor() = default;

void ProcessorEditor::updateSlotEditor (EffectSection& section, int slot, float typeValue)
{
    // An unknown type, or a factory that returns null, leaves the current editor in place.
    const auto factory = editorFactories.find (effectTypeIndex (typeValue));
    if (factory == editorFactories.end())
        return;

    auto newEditor = factory->second (data, slot);
    if (newEditor == nullptr)
        return;

    // Replacing the pointer deletes the old editor, which also removes it from this component.
    section.editor = std::move (newEditor);
    addAndMakeVisible (*section.editor);

    // Slot 0 has no left arrow and slot 2 has no right arrow. Each time an editor is installed,
    // the arrows are brought in front of it without taking focus.
    if (slot != 0)
    {
        addAndMakeVisible (section.leftArrow);
        section.leftArrow.toFront (false);
        section.leftArrow.onClick = [this, slot]
        {
            // Lays out again after the swap.
            swapEffectSlots (data, slot, true);
            resized();
        };
    }

    if (slot != 2)
    {
        addAndMakeVisible (section.rightArrow);
        section.rightArrow.toFront (false);
        section.rightArrow.onClick = [this, slot]
        {
            swapEffectSlots (data, slot, false);
            resized();
        };
    }

    resized();
}

void ProcessorEditor::paint (juce::Graphics& g)
{
    // The modulation rings of the effect knobs repaint over it while voices move.
    auto key = (juce::uint64) findComponentColour (*this, ThemeColourId::Background).getARGB();
    for (auto& section : sections)
    {
        const auto r = section->typeDropDown.getBoundsInParent();
        for (auto v : { r.getX(), r.getY(), r.getWidth(), r.getHeight() })
            key = key * 31 + (juce::uint64) (juce::uint32) v;
    }
    // paintBackground draws into the cache's picture, not directly onto the screen.
    backgroundCache.paint (g, *this, getLocalBounds(), (juce::int64) key, [this] (juce::Graphics& picture) { paintBackground (picture); });
}

void ProcessorEditor::paintBackground (juce::Graphics& g)
{
    const auto colour = findComponentColour (*this, ThemeColourId::Background);
    // A diagonal gradient runs from the colour at the top-left to 40% darker at the bottom-right.
    g.setGradientFill (juce::ColourGradient (colour, 0.0f, 0.0f, colour.darker (0.4f), (float) getWidth(), (float) getHeight(), false));
    g.fillAll();

    for (auto& section : sections)
    {
        const auto r = section->typeDropDown.getBoundsInParent();
        // A 100 px shade falls below each drop-down, from black at alpha 0x0D down to clear.
        g.setGradientFill (juce::ColourGradient (juce::Colour (0x0D000000), 0.0f, (float) r.getBottom(),
                                                 juce::Colours::transparentBlack, 0.0f, (float) r.getBottom() + 100.0f, false));
        g.fillRect (r.getX(), r.getBottom(), r.getWidth(), 100);
    }
}

void ProcessorEditor::lookAndFeelChanged()
{
    // An opaque background spares the main editor painting its own beneath it on every frame.
    setOpaque (findComponentColour (*this, ThemeColourId::Background).isOpaque());
}

void ProcessorEditor::resized()
{
    // Each section's layout takes its column by reference and uses it up. A section that has not
    // been created yet is skipped.
    auto columns = layouts::effectColumns (getWidth(), getHeight());
    for (size_t slot = 0; slot < sections.size(); ++slot)
        if (sections[slot] != nullptr)
            sections[slot]->layout (columns[slot]);
}
} // namespace qvl
