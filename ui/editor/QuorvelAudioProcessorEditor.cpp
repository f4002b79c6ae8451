/*
 * Builds the plug-in window around the processor. It fills the editor-side models, creates the
 * main editor over them, and then lets UI model callbacks drive the window's size and scale. The
 * window is also the popup host and the IComponentData that every control is built with: the
 * getters hand out trees owned here or pass calls on to the processor. The height follows the two
 * expanded flags, and the applied scale is the user's choice times the host's.
 */
#include "ui/editor/QuorvelAudioProcessorEditor.h"

#include "parameters/ParameterId.h"
#include "processor/QuorvelAudioProcessor.h"
#include "ui/editor/QuorvelEditor.h"
#include "ui/editor/ThemeColours.h"
#include "ui/editor/models/UiIdentifiers.h"
#include "ui/editor/models/UserScale.h"
#include "ui/toolkit/EmbeddedWindowFront.h"

#include <cmath>

QuorvelAudioProcessorEditor::QuorvelAudioProcessorEditor (QuorvelAudioProcessor& processorToUse)
    : juce::AudioProcessorEditor (processorToUse),
      exl::PopupHost (static_cast<juce::Component&> (*this)),
      quorvelProcessor (processorToUse),
      openEditorCount (processorToUse.openEditorCount),
      monoModulatorsModel (processorToUse),
      polyModulatorsModel (processorToUse),
      uiModel (qvl::userScale::defaultForMainDisplay()),
      propertiesModel (uiModel.getTree()),
      uiModelCallbacks (uiModel.getTree())
{
    auto ui = uiModel.getTree();
    const auto wrapper = quorvelProcessor.wrapperType;
    // Both the readable description and the enum value are stored where components built on the UI
    // model can read them.
    ui.setProperty (qvl::ui::wrapperTypeDesc, juce::AudioProcessor::getWrapperTypeDescription (wrapper), nullptr);
    ui.setProperty (qvl::ui::wrapperType, (int) wrapper, nullptr);

    qvl::applyThemeColour (lookAndFeel, false, qvl::defaultThemeColour);
    setLookAndFeel (&lookAndFeel);

    // Mirror every parameter, and index the modulation amounts under their targets.
    auto values = parameterValuesModel.getTree();
    for (const auto& identifier : quorvelProcessor.getParameterIds())
    {
        auto* parameter = quorvelProcessor.getParameter (identifier);
        if (parameter == nullptr)
            continue;

        parameterValuesModel.addParameter (*parameter);

        // Only ids with a base and a group that differs from the source are indexed. Each such id
        // gets a parent node named by base and group. The node is created once and shared by every
        // amount with the same target.
        const auto id = qvl::parseParameterId (parameter->getParameterID());
        if (id.base.isEmpty() || id.group.isEmpty() || id.group == id.source)
            continue;

        const auto targetType = qvl::ParameterId { id.base, id.group, {} }.toIdentifier();
        auto target = values.getOrCreateChildWithName (targetType, nullptr);

        // A target without a source still gets its node, left empty.
        if (id.source.isNotEmpty())
            target.appendChild (juce::ValueTree (id.toIdentifier()), nullptr);
    }

    // The first pass at once: nothing is built on empty trees.
    parameterValuesModel.mirrorValues();
    monoModulatorsModel.update();
    polyModulatorsModel.update();

    // The main editor is built after the models are filled, since its controls read them during
    // construction.
    mainEditor = std::make_unique<qvl::QuorvelEditor> (*this);
    addAndMakeVisible (*mainEditor);

    uiModelCallbacks.addCallback (
        qvl::ui::transformEditorExpanded,
        [this] (const juce::var& value)
        {
            // Each flag change recomputes the window height through updateSize.
            transformEditorExpanded = (bool) value;
            updateSize();
        },
        true);
    uiModelCallbacks.addCallback (
        qvl::ui::lfoEditorExpanded,
        [this] (const juce::var& value)
        {
            lfoEditorExpanded = (bool) value;
            updateSize();
        },
        true);
    uiModelCallbacks.addCallback (
        qvl::ui::scale,
        [this] (const juce::var& value)
        {
            // A value that does not parse keeps the last good factor, but the scale is still
            // reapplied.
            if (const auto scale = qvl::userScale::parse (value))
                userScaleFactor = (float) *scale;

            updateScale();
        },
        true);

    propertiesModel.addSyncedProperty (qvl::ui::lfoEditorExpanded);
    propertiesModel.addSyncedProperty (qvl::ui::transformEditorExpanded);
    // The stored scale is run through userScale::parse, and the lambda reports whether it parsed.
    propertiesModel.addSyncedProperty (qvl::ui::scale, [] (const juce::var& stored) { return qvl::userScale::parse (stored).has_value(); });
    propertiesModel.addSyncedProperty (qvl::ui::themeColour);
}

QuorvelAudioProcessorEditor::~QuorvelAudioProcessorEditor()
{
    // Popups hold pointers into the main editor: they go first, at once.
    removeAllPopups();
    // The main editor goes before the look-and-feel it draws with is detached from the window.
    mainEditor.reset();
    // The look-and-feel member is destroyed after this body, so no component may still point at
    // it.
    setLookAndFeel (nullptr);
}

int QuorvelAudioProcessorEditor::heightFor (bool lfoExpanded, bool transformExpanded) noexcept
{
    // With both groups expanded the height is 462 + 277 + 181 = 920, which MainEditorLayout fills
    // exactly with a 30-high tooltip line. With both collapsed it is 657.
    return 462 + (lfoExpanded ? 277 : 195) + (transformExpanded ? 181 : 0);
}

void QuorvelAudioProcessorEditor::updateSize()
{
    // The position and the fixed width of 1000 are kept; only the height follows the flags.
    setBounds (getX(), getY(), width, heightFor (lfoEditorExpanded, transformEditorExpanded));
}

void QuorvelAudioProcessorEditor::updateScale()
{
    // For example, a user scale of 1.25 with a host scale of 2 gives 2.5.
    juce::AudioProcessorEditor::setScaleFactor (userScaleFactor * hostScaleFactor);
}

void QuorvelAudioProcessorEditor::resized()
{
    if (mainEditor != nullptr)
        mainEditor->setBounds (0, 0, getWidth(), getHeight());
}

bool QuorvelAudioProcessorEditor::hitTest (int x, int y)
{
    // JUCE asks this before it decides which window the pointer is in.
    if (auto* window = getTopLevelComponent(); window->isOnDesktop())
        exl::bringToFrontWhenPointerIsOver (*window);

    return juce::AudioProcessorEditor::hitTest (x, y);
}

void QuorvelAudioProcessorEditor::parentHierarchyChanged()
{
    // The format wrapper holding the editor on the desktop would answer hit tests itself; asking
    // its children brings the question here.
    if (auto* wrapper = getParentComponent(); wrapper != nullptr && wrapper->getParentComponent() == nullptr)
        wrapper->setInterceptsMouseClicks (false, true);
}

void QuorvelAudioProcessorEditor::setScaleFactor (float newScale)
{
    // NaN, infinities, zero and negative values are dropped, and the previous host scale stays.
    if (! std::isfinite (newScale) || newScale <= 0.0f)
        return;

    hostScaleFactor = newScale;
    updateScale();
}

juce::ValueTree QuorvelAudioProcessorEditor::getParameterValuesModel()
{
    return parameterValuesModel.getTree();
}

juce::ValueTree QuorvelAudioProcessorEditor::getMonoModulatorsModel()
{
    return monoModulatorsModel.getTree();
}

juce::ValueTree QuorvelAudioProcessorEditor::getPresetTree()
{
    return quorvelProcessor.getPresetTree();
}

juce::ValueTree QuorvelAudioProcessorEditor::getUiModel()
{
    return uiModel.getTree();
}

juce::ValueTree QuorvelAudioProcessorEditor::getModulationsModel()
{
    return modulationsModel.getTree();
}

std::vector<juce::Identifier> QuorvelAudioProcessorEditor::getParameterIds()
{
    return quorvelProcessor.getParameterIds();
}

exl::Parameter* QuorvelAudioProcessorEditor::getParameter (const juce::Identifier& id)
{
    return quorvelProcessor.getParameter (id);
}

qvl::IVectorSpaceAccess::Positions QuorvelAudioProcessorEditor::getBaseVoicePositions (int polyModulator)
{
    // Both views always span maxVoices entries, whatever number of voices is sounding.
    return { polyModulatorsModel.getBaseValues (polyModulator), qvl::maxVoices };
}

qvl::IVectorSpaceAccess::Positions QuorvelAudioProcessorEditor::getVoicePositions (int polyModulator)
{
    return { polyModulatorsModel.getValues (polyModulator), qvl::maxVoices };
}
