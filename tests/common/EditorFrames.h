#pragma once

#include "ui/editor/ComponentData.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace quorvel::test
{
// The real editor's trees and parameters, with voice positions (and, when it says so, mono
// source values) of the caller's own: frames of the main editor set position by position.
struct EditorFrameData : qvl::IComponentData, qvl::IVectorSpaceAccess
{
    explicit EditorFrameData (qvl::IComponentData& realData) : real (realData) {}

    juce::ValueTree getParameterValuesModel() override { return real.getParameterValuesModel(); }
    juce::ValueTree getMonoModulatorsModel() override { return ownMono ? mono : real.getMonoModulatorsModel(); }
    juce::ValueTree getPresetTree() override { return real.getPresetTree(); }
    juce::ValueTree getUiModel() override { return real.getUiModel(); }
    juce::ValueTree getModulationsModel() override { return real.getModulationsModel(); }
    std::vector<juce::Identifier> getParameterIds() override { return real.getParameterIds(); }
    exl::Parameter* getParameter (const juce::Identifier& id) override { return real.getParameter (id); }
    IVectorSpaceAccess& getVectorSpaceAccess() override { return *this; }
    Positions getBaseVoicePositions (int k) override { return { base[(size_t) k].data(), 16 }; }
    Positions getVoicePositions (int k) override { return { moved[(size_t) k].data(), 16 }; }

    qvl::IComponentData& real;
    std::array<std::array<float, 16>, 6> base {}, moved {};
    // The ten mono sources: `mono` when set, else the processor's.
    bool ownMono = true;
    juce::ValueTree mono { "QuorvelMonoModulatorsModel" };
};

// Keeps what the components below asked to repaint, in the root's (physical) pixels, and lets
// nothing through: the caller paints the regions as a window would.
struct RepaintRecorder : juce::CachedComponentImage
{
    explicit RepaintRecorder (juce::Component& c) : owner (c) {}
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { return invalidate (owner.getLocalBounds()); }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        dirty.add (area.getIntersection (owner.getLocalBounds()));
        return false;
    }
    void releaseResources() override {}

    juce::Component& owner;
    juce::RectangleList<int> dirty;
};
} // namespace quorvel::test
