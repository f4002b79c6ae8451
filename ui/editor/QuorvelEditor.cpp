/*
 * Builds and lays out the main editor: the preset controls, voice count, bypass, mix and four
 * macros, the LFO and transform groups, three vector-space visualizer pairs, the tooltip line and
 * the effect area. Every control is built from the one IComponentData, and resized takes every
 * rectangle from MainEditorLayout::compute. The theme colour in the UI model drives two
 * look-and-feels. One is the effect area's own, owned here; the other is the window's, written
 * only once the editor sits in a window. The background is painted through a cached image, and the
 * whole component through a banded painter.
 */
#include "ui/editor/QuorvelEditor.h"

#include "QuorvelResources.h"
#include "ui/editor/AboutPopup.h"
#include "ui/editor/ComponentData.h"
#include "ui/editor/ThemeColours.h"
#include "ui/editor/models/UiIdentifiers.h"
#include "dsp/modulation/MacroModulator.h"
#include "processor/ProcessorIdentifiers.h"

namespace qvl
{
namespace
{
// An accent the user cannot see through; anything else falls back to the default.
juce::Colour accentFrom (const juce::var& themeColour)
{
    // The theme string is read as hex ARGB. "FF2080C0" is opaque and is used; "2080C0" parses with
    // alpha 0 and falls back to the default.
    const auto accent = juce::Colour ((juce::uint32) themeColour.toString().getHexValue32());
    return accent.getAlpha() == 0xFF ? accent : defaultThemeColour;
}

// Builds items 1 .. N in turn, so that each group is complete before the next member starts.
template <typename Item, size_t N, typename Make>
std::array<std::unique_ptr<Item>, N> makeEach (Make&& make)
{
    std::array<std::unique_ptr<Item>, N> items;
    for (size_t i = 0; i < N; ++i)
        items[i] = make ((int) i + 1);
    return items;
}
} // namespace

// data is kept so that the about popup can be built from it later.
QuorvelEditor::QuorvelEditor (IComponentData& componentData)
    : data (componentData),
      presetSelector (componentData),
      voiceCountSlider (componentData),
      voiceCountLabel (componentData, identifiers::voiceCount),
      bypassButton (componentData, identifiers::bypass),
      macros { { { componentData, MacroModulator::makeParameterId (1), MonoModulatorId::Macro1 },
                 { componentData, MacroModulator::makeParameterId (2), MonoModulatorId::Macro2 },
                 { componentData, MacroModulator::makeParameterId (3), MonoModulatorId::Macro3 },
                 { componentData, MacroModulator::makeParameterId (4), MonoModulatorId::Macro4 } } },
      mix (componentData, identifiers::mix),
      lfoToggle (componentData.getUiModel(), ui::lfoEditorExpanded, "Monophonic Modulators"),
      lfoEditors (makeEach<LfoEditor, 6> ([&] (int n) { return std::make_unique<LfoEditor> (componentData, LfoModulatorController::makeParameterIds (n)); })),
      transformToggle (componentData.getUiModel(), ui::transformEditorExpanded, "Transforms"),
      vectorSpaceEditors (makeEach<VectorSpaceEditor, 3> ([&] (int v) { return std::make_unique<VectorSpaceEditor> (componentData, v); })),
      vectorSpaceVisualizers (makeEach<VectorSpaceVisualizerPair, 3> ([&] (int v) { return std::make_unique<VectorSpaceVisualizerPair> (componentData, v); })),
      tooltips (componentData),
      tooltipComponent (componentData),
      uiModelCallbacks (componentData.getUiModel()),
      processorEditor (componentData)
{
    // The typeface lives in JUCE's default look-and-feel: its typeface cache asks that one.
    juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypeface (
        juce::Typeface::createSystemTypefaceFor (QuorvelResources::Inconsolata_otf, (size_t) QuorvelResources::Inconsolata_otfSize));

    // Any click on the logo reaches openAboutPopup, which accepts only the left button.
    logoClickListener.onClick = [this] (const juce::ModifierKeys& modifiers) { openAboutPopup (modifiers); };

    addAndMakeVisible (logoButton);
    addAndMakeVisible (voiceCountSlider);
    addAndMakeVisible (voiceCountLabel);
    addAndMakeVisible (bypassButton);
    for (auto& macro : macros)
    {
        addAndMakeVisible (macro.slider);
        addAndMakeVisible (macro.label);
    }
    addAndMakeVisible (mix.slider);
    addAndMakeVisible (mix.label);
    addAndMakeVisible (lfoToggle);
    for (auto& lfo : lfoEditors)
        lfo->addToParent (*this);
    addAndMakeVisible (transformToggle);
    for (auto& editor : vectorSpaceEditors)
    {
        for (auto& transform : editor->transformEditors)
            transform->addToParent (*this);
        addAndMakeVisible (editor->shapeSelector);
    }
    // Each visualizer pair adds four direct children.
    for (auto& pair : vectorSpaceVisualizers)
        for (juce::Component* part : { (juce::Component*) &pair->xEmphasisArea, (juce::Component*) &pair->yEmphasisArea,
                                       (juce::Component*) &pair->layoutVisualizer, (juce::Component*) &pair->voicesVisualizer })
            addAndMakeVisible (part);
    addAndMakeVisible (tooltipComponent.label);
    addAndMakeVisible (presetSelector.getPreviousButton());
    addAndMakeVisible (presetSelector.getNextButton());
    addAndMakeVisible (presetSelector.getPresetNameButton());
    addAndMakeVisible (presetSelector.getSaveButton());
    addAndMakeVisible (presetSelector.getInitButton());
    addAndMakeVisible (presetSelector.getModulationsButton());

    // The effect area starts with the default accent until applyTheme rewrites it.
    applyThemeColour (effectAreaLookAndFeel, true, defaultThemeColour);
    processorEditor.setLookAndFeel (&effectAreaLookAndFeel);
    addAndMakeVisible (processorEditor);

    // A toggle change relays out at once with the toggles' new states.
    uiModelCallbacks.addCallback (ui::lfoEditorExpanded, [this] (const juce::var&) { resized(); }, false);
    uiModelCallbacks.addCallback (ui::transformEditorExpanded, [this] (const juce::var&) { resized(); }, false);
    uiModelCallbacks.addCallback (ui::themeColour, [this] (const juce::var& value) { applyTheme (value); }, true);

    // The moving parts lie at the top (LFO traces), in the middle (rings, views) and at the bottom
    // (effect rings): painted in bands, the children between them are not visited every frame.
    bandedPainting = new exl::BandedPainting (*this);
    setCachedComponentImage (bandedPainting);

    tooltips.add (voiceCountSlider, "Voice Count");
    tooltips.add (bypassButton, "Bypass Entire Plugin");
    // Macro tooltips are numbered from 1.
    for (size_t i = 0; i < macros.size(); ++i)
        tooltips.add (macros[i].slider, "Macro " + juce::String (i + 1));
    tooltips.add (mix.slider, "Global Mix");
    tooltips.add (transformToggle, "Expand Transform Editor");
    tooltips.add (lfoToggle, "Expand Lfo Editor");
    for (size_t i = 0; i < vectorSpaceVisualizers.size(); ++i)
        tooltips.add (vectorSpaceVisualizers[i]->voicesVisualizer, "Vector Space " + juce::String (i + 1) + " Visualizer");
}

QuorvelEditor::~QuorvelEditor()
{
    // The popup is closed first, while the editor it was opened from still exists.
    aboutPopup.destroy();
    // effectAreaLookAndFeel is a member, so the effect area must not keep pointing at it once
    // members go.
    processorEditor.setLookAndFeel (nullptr);
}

void QuorvelEditor::applyTheme (const juce::var& themeColour)
{
    accent = accentFrom (themeColour);
    applyThemeColour (effectAreaLookAndFeel, true, accent);
    // The effect area's look-and-feel object is the same one, only recoloured, so the effect area
    // must be told about the change.
    processorEditor.lookAndFeelChanged();
    // The window's look-and-feel takes the same accent, and a single repaint covers both.
    applyNeutralTheme();
    repaint();
}

// The rest of the editor draws with the look-and-feel of the window it sits in. Until it sits in
// one (the first theme arrives while it is being built) that would be JUCE's default, which every
// editor of the process shares: that one is never written, the accent waits for a parent.
void QuorvelEditor::applyNeutralTheme()
{
    auto& windowLookAndFeel = getLookAndFeel();
    // The accent is kept in the member, so a later parent or look-and-feel change can still write
    // it.
    if (&windowLookAndFeel != &juce::LookAndFeel::getDefaultLookAndFeel())
        applyThemeColour (windowLookAndFeel, false, accent);
}

void QuorvelEditor::parentHierarchyChanged()
{
    // Once the editor sits in the window, the stored accent reaches the window's look-and-feel.
    applyNeutralTheme();
}

void QuorvelEditor::lookAndFeelChanged()
{
    // A new look-and-feel gets the stored accent as well.
    applyNeutralTheme();
}

void QuorvelEditor::openAboutPopup (const juce::ModifierKeys& modifiers)
{
    // The host is looked up on the first click and cached.
    if (aboutPopup.host == nullptr)
        aboutPopup.host = exl::findPopupHost (this);

    // Only a left click opens the popup, and never a second copy.
    if (! modifiers.isLeftButtonDown() || aboutPopup.host == nullptr || aboutPopup.exists())
        return;

    aboutPopup.id = aboutPopup.host->createPopup();
    aboutPopup.setRelativeComponent (*this, true);
    aboutPopup.setAlignment (exl::PopupAlignment::Centred);
    // The popup is 100 smaller than the editor in each direction and centred on it. For example,
    // 1000 by 920 gives 900 by 820. It never goes below zero.
    aboutPopup.setSize (juce::jmax (getWidth() - 100, 0), juce::jmax (getHeight() - 100, 0));
    aboutPopup.setContentComponent (std::make_unique<AboutPopup> (data));
    aboutPopup.setCloseCondition (exl::PopupCloseCondition::ClickOutside);
    aboutPopup.show();
}

void QuorvelEditor::resized()
{
    // The toggles' own states, not the window's flags, choose the layout.
    layout = MainEditorLayout::compute (getWidth(), getHeight(), lfoToggle.isOn(), transformToggle.isOn());

    logoButton.setBounds (layout.logo);
    presetSelector.getPreviousButton().setBounds (layout.previousPreset);
    presetSelector.getPresetNameButton().setBounds (layout.presetName);
    presetSelector.getNextButton().setBounds (layout.nextPreset);
    presetSelector.getInitButton().setBounds (layout.initPreset);
    presetSelector.getSaveButton().setBounds (layout.savePreset);
    presetSelector.getModulationsButton().setBounds (layout.modulationOverlay);
    voiceCountLabel.setBounds (layout.voiceCountLabel);
    voiceCountSlider.setBounds (layout.voiceCountSlider);
    bypassButton.setBounds (layout.bypass);
    mix.label.setBounds (layout.mixLabel);
    mix.slider.setBounds (layout.mixSlider);

    for (size_t i = 0; i < macros.size(); ++i)
    {
        macros[i].slider.setBounds (layout.macroSliders[i]);
        macros[i].label.setBounds (layout.macroLabels[i]);
    }

    // The groups consume the rectangle they are given: each gets a copy of the layout's cell.
    lfoToggle.setBounds (layout.lfoToggle);
    for (size_t i = 0; i < lfoEditors.size(); ++i)
    {
        auto cell = layout.lfoEditors[i];
        lfoEditors[i]->layout (cell);
    }

    transformToggle.setBounds (layout.transformToggle);
    for (size_t i = 0; i < vectorSpaceEditors.size(); ++i)
    {
        auto cell = layout.vectorSpaceEditors[i];
        vectorSpaceEditors[i]->layout (cell);
    }

    for (size_t i = 0; i < vectorSpaceVisualizers.size(); ++i)
    {
        auto cell = layout.visualizerPairs[i];
        vectorSpaceVisualizers[i]->layout (cell);
    }

    tooltipComponent.label.setBounds (layout.tooltip);
    // The effect area is laid out last, at the bottom.
    processorEditor.setBounds (layout.processorEditor);
}

void QuorvelEditor::paint (juce::Graphics& g)
{
    // Every frame of the moving displays repaints the background under them: it is drawn once
    // per scale, size and theme and copied from then on.
    const auto top = processorEditor.getY();
    const auto background = findComponentColour (*this, ThemeColourId::Background);
    // The colour fills the low 32 bits and the effect area's top the high 32. A theme change, or a
    // height change that moves the effect area, gives a new key.
    const auto key = (juce::int64) ((juce::uint64) background.getARGB() ^ ((juce::uint64) (juce::uint32) top << 32));
    backgroundCache.paint (g, *this, getLocalBounds(), key, [this] (juce::Graphics& picture) { paintBackground (picture); });
}

void QuorvelEditor::paintBackground (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();

    // The grain is one random number per pixel: made once, again only when the editor outgrows it.
    if (noiseImage.isNull() || noiseImage.getWidth() < w || noiseImage.getHeight() < h)
    {
        // The image is at least 1 by 1, so a zero-sized editor still gets one.
        noiseImage = juce::Image (juce::Image::ARGB, juce::jmax (1, w), juce::jmax (1, h), false);
        juce::Image::BitmapData pixels (noiseImage, juce::Image::BitmapData::writeOnly);
        auto& random = juce::Random::getSystemRandom();

        for (int x = 0; x < noiseImage.getWidth(); ++x)
            for (int y = 0; y < noiseImage.getHeight(); ++y)
                pixels.setPixelColour (x, y, juce::Colours::white.withAlpha ((juce::uint8) juce::roundToInt (random.nextFloat() * 255.0f)));
    }

    const auto top = processorEditor.getY();
    const auto background = findComponentColour (*this, ThemeColourId::Background);
    // The gradient runs from the background colour at y 0 to the background darkened by 0.4 at the
    // effect area's top, and is filled only above that top.
    g.setGradientFill (juce::ColourGradient::vertical (background, 0.0f, background.darker (0.4f), (float) juce::jmax (top, 0)));
    g.fillRect (0, juce::jmin (top, 0), w, juce::jmax (top, 0));

    // The noise is tiled over the whole editor at 5% opacity, effect area included.
    g.setTiledImageFill (noiseImage, 0, 0, 0.05f);
    g.fillAll();

    // This is a 30-high band centred on the effect area's top edge. It shades from transparent 15
    // above the edge to black at alpha 0x40 15 below it.
    const auto band = juce::Rectangle<int> (w, 30).withCentre ({ processorEditor.getBounds().getCentreX(), top });
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::black.withAlpha ((juce::uint8) 0), (float) (top - 15),
                                                       juce::Colours::black.withAlpha ((juce::uint8) 0x40), (float) (top + 15)));
    g.fillRect (band.withY (top - 15));
}
} // namespace qvl
