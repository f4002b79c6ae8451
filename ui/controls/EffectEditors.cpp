/*
 * Builds the editor component of each effect type shown in an effect slot, plus the shared helpers
 * those editors use. Each constructor creates its controls from the slot's parameter identifiers,
 * adds them as children and registers tooltips, and resized() places them with the layouts
 * functions. editorFactories picks the editor for a type index. The distortion and filter editors
 * also keep a type label in step with their type parameter through callbacks on the parameter
 * values model.
 */
#include "ui/controls/EffectEditors.h"

#include "QuorvelResources.h"
#include "dsp/effects/EffectWords.h"
#include "ui/controls/EditorLayouts.h"
#include "ui/controls/EffectParameterNames.h"
#include "ui/controls/ProcessorEditor.h"

#include <cmath>

namespace qvl
{
namespace
{
// Builds the full parameter identifier of an effect's parameter in a slot through
// makeEffectParameterId.
juce::Identifier effectIdentifier (const juce::String& effect, const juce::String& parameter, int slot)
{
    return makeEffectParameterId (effect, parameter, slot).toIdentifier();
}

// Scales the normalised value by lastIndex and rounds it to pick a name: 0.4 with lastIndex 5
// gives 2, the third name. A value that is not finite, or one scaling outside the list, such as
// 1.2·5 = 6, gives "error".
juce::String typeName (float normalisedType, int lastIndex, std::initializer_list<const char*> names)
{
    if (! std::isfinite (normalisedType))
        return "error";
    const auto index = std::round ((double) normalisedType * lastIndex);
    if (index < 0.0 || index >= (double) names.size())
        return "error";
    return names.begin()[(size_t) index];
}

// Wraps an editor's static create in an EditorFactory. The unique_ptr to the concrete editor
// converts to one holding a juce::Component.
template <typename Editor>
EditorFactory factoryOf()
{
    return [] (IComponentData& data, int slot) -> std::unique_ptr<juce::Component> { return Editor::create (data, slot); };
}

void setupTypeLabel (juce::Label& label)
{
    label.setJustificationType (juce::Justification::centred);
}
} // namespace

// Either part may be null and is then skipped. The label is added after the control's parts, so
// addAndMakeVisible puts it above them.
void LabelledParameterControl::addToParent (juce::Component& parent)
{
    if (control != nullptr)
        control->addToParent (parent);
    if (label != nullptr)
        parent.addAndMakeVisible (*label);
}

// Returns null when there is no control, so tooltips are registered against a null component in
// that case.
juce::Component* LabelledParameterControl::getKnob() const noexcept
{
    return control != nullptr ? control->slider.get() : nullptr;
}

// The id is kept in the result. The label's caption comes from the identifier string through
// effectParameterCaption, so it shows the parameter's own word, not the effect's name.
LabelledParameterControl createParameterControl (IComponentData& data, const juce::String& effectName,
                                                 const juce::String& parameterName, int slot)
{
    LabelledParameterControl control;
    control.id = makeEffectParameterId (effectName, parameterName, slot);
    const auto identifier = control.id.toIdentifier();
    control.control = std::make_unique<ModulatedParameterSlider> (data, control.id);
    control.label = std::make_unique<SliderLabel> (data, identifier, effectParameterCaption (identifier.toString()));
    return control;
}

// The knob is inset as an effect parameter, and the control takes the ring square. The area is
// cleared afterwards so the caller cannot lay anything else into it.
void layoutSection (LabelledParameterControl& control, juce::Rectangle<int>& area)
{
    const auto cell = layouts::knobCell (area, true);
    if (control.label != nullptr)
        control.label->setBounds (cell.label);
    if (control.control != nullptr)
        control.control->setBounds (cell.ring);
    area = {};
}

juce::String distortionTypeName (float normalisedType)
{
    // lastIndex 5 matches six names, so normalised steps of 0.2 select successive types.
    return typeName (normalisedType, 5, { "Bitcrush", "Sample and Hold", "Soft Clip", "Hard Clip", "Sine", "Rectify" });
}

juce::String filterTypeName (float normalisedType)
{
    return typeName (normalisedType, 3, { "Low Pass", "High Pass", "Band Pass", "Band Stop" });
}

// Key 0 builds the editor of an empty slot; keys 1 to 6 map each effect type index to its editor's
// create function.
const std::unordered_map<int, EditorFactory> editorFactories {
    { 0, [] (IComponentData& data, int slot) { return ProcessorEditor::NoneEditor::create (data, slot); } },
    { 1, factoryOf<AllpassEditor>() },
    { 2, factoryOf<BalanceEditor>() },
    { 3, factoryOf<DelayEditor>() },
    { 4, factoryOf<DiffuserEditor>() },
    { 5, factoryOf<DistortionEditor>() },
    { 6, factoryOf<FilterEditor>() },
};

// Allpass ------------------------------------------------------------------------------------

AllpassEditor::AllpassEditor (IComponentData& data, int slot)
    : orderSelector (data.getParameter (effectIdentifier (effectWords::allpass, effectWords::allpassOrder, slot))),
      cutoff (createParameterControl (data, effectWords::allpass, effectWords::allpassCutoff, slot)),
      tooltips (data)
{
    // The order selector is added before the cutoff parts, so the knob and its label sit above it.
    addAndMakeVisible (orderSelector);
    cutoff.addToParent (*this);
    tooltips.add (cutoff.getKnob(), "Allpass Cutoff");
    tooltips.add (orderSelector, "Allpass Order");
}

AllpassEditor::~AllpassEditor() = default;

std::unique_ptr<AllpassEditor> AllpassEditor::create (IComponentData& data, int slot)
{
    return std::make_unique<AllpassEditor> (data, slot);
}

void AllpassEditor::resized()
{
    // The cutoff knob and label fill the first centred column, and the order selector fills the
    // second.
    auto columns = layouts::centredEffectColumns (getWidth(), getHeight());
    layoutSection (cutoff, columns[0]);
    orderSelector.setBounds (columns[1]);
}

// Balance ------------------------------------------------------------------------------------

BalanceEditor::BalanceEditor (IComponentData& data, int slot)
    : pan (createParameterControl (data, effectWords::balance, effectWords::balancePan, slot)),
      gain (createParameterControl (data, effectWords::balance, effectWords::balanceGain, slot)),
      tooltips (data)
{
    pan.addToParent (*this);
    gain.addToParent (*this);
    tooltips.add (pan.getKnob(), "Panning");
    tooltips.add (gain.getKnob(), "Gain");
}

BalanceEditor::~BalanceEditor() = default;

std::unique_ptr<BalanceEditor> BalanceEditor::create (IComponentData& data, int slot)
{
    return std::make_unique<BalanceEditor> (data, slot);
}

void BalanceEditor::resized()
{
    auto columns = layouts::centredEffectColumns (getWidth(), getHeight());
    layoutSection (pan, columns[0]);
    layoutSection (gain, columns[1]);
}

// Delay and diffuser -------------------------------------------------------------------------

DelayEditor::DelayEditor (IComponentData& data, int slot)
    : time (createParameterControl (data, effectWords::delay, effectWords::delayTime, slot)),
      feedback (createParameterControl (data, effectWords::delay, effectWords::delayFeedback, slot)),
      mix (createParameterControl (data, effectWords::delay, effectWords::delayMix, slot)),
      tooltips (data)
{
    // The loop takes pointers because LabelledParameterControl holds unique_ptrs and cannot be
    // copied into the initializer list.
    for (auto* control : { &time, &feedback, &mix })
        control->addToParent (*this);
    tooltips.add (time.getKnob(), "Delay Offset");
    tooltips.add (feedback.getKnob(), "Delay Feedback");
    tooltips.add (mix.getKnob(), "Delay Mix");
}

DelayEditor::~DelayEditor() = default;

std::unique_ptr<DelayEditor> DelayEditor::create (IComponentData& data, int slot)
{
    return std::make_unique<DelayEditor> (data, slot);
}

void DelayEditor::resized()
{
    auto columns = layouts::effectColumns (getWidth(), getHeight());
    layoutSection (time, columns[0]);
    layoutSection (feedback, columns[1]);
    layoutSection (mix, columns[2]);
}

DiffuserEditor::DiffuserEditor (IComponentData& data, int slot)
    : delayTime (createParameterControl (data, effectWords::diffuser, effectWords::diffuserDelayTime, slot)),
      feedback (createParameterControl (data, effectWords::diffuser, effectWords::diffuserFeedback, slot)),
      mix (createParameterControl (data, effectWords::diffuser, effectWords::diffuserMix, slot)),
      tooltips (data)
{
    for (auto* control : { &delayTime, &feedback, &mix })
        control->addToParent (*this);
    tooltips.add (delayTime.getKnob(), "Diffuser Offset");
    tooltips.add (feedback.getKnob(), "Diffuser Feedback");
    tooltips.add (mix.getKnob(), "Diffuser Mix");
}

DiffuserEditor::~DiffuserEditor() = default;

std::unique_ptr<DiffuserEditor> DiffuserEditor::create (IComponentData& data, int slot)
{
    return std::make_unique<DiffuserEditor> (data, slot);
}

void DiffuserEditor::resized()
{
    auto columns = layouts::effectColumns (getWidth(), getHeight());
    layoutSection (delayTime, columns[0]);
    layoutSection (feedback, columns[1]);
    layoutSection (mix, columns[2]);
}

// Distortion ---------------------------------------------------------------------------------

DistortionEditor::DistortionEditor (IComponentData& data, int slot)
    : amount (createParameterControl (data, effectWords::distortion, effectWords::distortionAmount, slot)),
      mix (createParameterControl (data, effectWords::distortion, effectWords::distortionMix, slot)),
      tooltips (data),
      typeCallbacks (data.getParameterValuesModel())
{
    // All six buttons share the one type identifier. Button i sets that parameter to choice i,
    // with the icon at the same index, which matches the order of distortionTypeName.
    const auto typeId = effectIdentifier (effectWords::distortion, effectWords::distortionType, slot);
    const char* icons[] = { QuorvelResources::distortion_bitcrush_svg, QuorvelResources::distortion_sample_and_hold_svg,
                            QuorvelResources::distortion_soft_clip_svg, QuorvelResources::distortion_hard_clip_svg,
                            QuorvelResources::distortion_sine_svg, QuorvelResources::distortion_rectify_svg };
    for (size_t i = 0; i < typeButtons.size(); ++i)
        typeButtons[i] = std::make_unique<ParameterSetterButton> (data, typeId, (int) i, icons[i]);

    // Each change of the type value rewrites the label through distortionTypeName.
    // dontSendNotification keeps the label from notifying its own listeners.
    typeCallbacks.addCallback (typeId, [this] (juce::var value) { typeLabel.setText (distortionTypeName ((float) value), juce::dontSendNotification); }, true);

    for (auto& button : typeButtons)
        addAndMakeVisible (*button);
    setupTypeLabel (typeLabel);
    addAndMakeVisible (typeLabel);
    // Children are added in order: buttons, label, amount, then mix, which is added last.
    amount.addToParent (*this);

    const char* tips[] = { "Bitcrush", "Sample and Hold", "Soft clip", "Hard clip", "Sine", "Rectify" };
    for (size_t i = 0; i < typeButtons.size(); ++i)
        tooltips.add (*typeButtons[i], tips[i]);
    tooltips.add (amount.getKnob(), "Distortion Amount");
    tooltips.add (mix.getKnob(), "Distortion Mix");
    mix.addToParent (*this);
}

DistortionEditor::~DistortionEditor() = default;

std::unique_ptr<DistortionEditor> DistortionEditor::create (IComponentData& data, int slot)
{
    // The constructor is private, so std::make_unique cannot call it and create uses new directly.
    return std::unique_ptr<DistortionEditor> (new DistortionEditor (data, slot));
}

void DistortionEditor::resized()
{
    auto columns = layouts::effectColumns (getWidth(), getHeight());
    layoutSection (amount, columns[0]);
    // Button i takes grid box i, so buttons 0 and 1 share the top row.
    const auto grid = layouts::distortionTypeGrid (columns[1]);
    typeLabel.setBounds (grid.label);
    for (size_t i = 0; i < typeButtons.size(); ++i)
        typeButtons[i]->setBounds (grid.buttons[i]);
    layoutSection (mix, columns[2]);
}

// Filter -------------------------------------------------------------------------------------

FilterEditor::FilterEditor (IComponentData& data, int slot)
    : orderSelector (data.getParameter (effectIdentifier (effectWords::filter, effectWords::filterOrder, slot))),
      cutoff (createParameterControl (data, effectWords::filter, effectWords::filterCutoff, slot)),
      typeCallbacks (data.getParameterValuesModel()),
      tooltips (data)
{
    // The four buttons set the filter type parameter to 0..3, ordered like filterTypeName: low
    // pass, high pass, band pass, band stop.
    const auto typeId = effectIdentifier (effectWords::filter, effectWords::filterType, slot);
    const char* icons[] = { QuorvelResources::filter_lp_svg, QuorvelResources::filter_hp_svg,
                            QuorvelResources::filter_bp_svg, QuorvelResources::filter_bs_svg };
    for (size_t i = 0; i < typeButtons.size(); ++i)
        typeButtons[i] = std::make_unique<ParameterSetterButton> (data, typeId, (int) i, icons[i]);

    // The label follows the filter type value the same way the distortion label follows its type.
    typeCallbacks.addCallback (typeId, [this] (juce::var value) { typeLabel.setText (filterTypeName ((float) value), juce::dontSendNotification); }, true);

    for (auto& button : typeButtons)
        addAndMakeVisible (*button);
    setupTypeLabel (typeLabel);
    addAndMakeVisible (typeLabel);
    addAndMakeVisible (orderSelector);
    cutoff.addToParent (*this);

    tooltips.add (cutoff.getKnob(), "Filter Cutoff");
    tooltips.add (orderSelector, "Filter Order");
    const char* tips[] = { "Low Pass", "High Pass", "Band Pass", "Band Stop" };
    for (size_t i = 0; i < typeButtons.size(); ++i)
        tooltips.add (*typeButtons[i], tips[i]);
}

FilterEditor::~FilterEditor() = default;

std::unique_ptr<FilterEditor> FilterEditor::create (IComponentData& data, int slot)
{
    return std::unique_ptr<FilterEditor> (new FilterEditor (data, slot));
}

void FilterEditor::resized()
{
    auto columns = layouts::effectColumns (getWidth(), getHeight());
    layoutSection (cutoff, columns[0]);
    // The type grid leaves its two rows centred in the middle column. The order selector is then
    // shrunk to filterOrderBounds so it lines up in height with those rows.
    const auto grid = layouts::filterTypeGrid (columns[1]);
    typeLabel.setBounds (grid.label);
    for (size_t i = 0; i < typeButtons.size(); ++i)
        typeButtons[i]->setBounds (grid.buttons[i]);
    orderSelector.setBounds (layouts::filterOrderBounds (columns[2]));
}
} // namespace qvl
