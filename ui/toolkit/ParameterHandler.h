#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace exl
{
// One parameter as the editor sees it. Setters open no gesture of their own: callers bracket
// every edit with beginChangeGesture and endChangeGesture.
class IParameterGesture
{
public:
    virtual ~IParameterGesture() = default;
    virtual void beginChangeGesture() = 0;
    virtual juce::NormalisableRange<float> getNormalisableRange() const = 0;
    virtual void setNormalisedValue (float normalisedValue) = 0;
    virtual void setValue (float value) = 0;
    virtual float getNormalisedValue() const = 0;
    virtual float getValue() const = 0;
    virtual void resetToDefaultValue() = 0;
    virtual void endChangeGesture() = 0;
};

// Nested brackets give the host one begin and one end. A null parameter makes every getter
// neutral and every setter do nothing. The destructor ends no open gesture.
class ParameterHandler : public IParameterGesture
{
public:
    explicit ParameterHandler (juce::RangedAudioParameter* parameter);

    void beginChangeGesture() override;
    juce::NormalisableRange<float> getNormalisableRange() const override;
    // Stored unchanged, without clamping; the host and the parameter's listeners are told.
    void setNormalisedValue (float normalisedValue) override;
    void setValue (float value) override;
    float getNormalisedValue() const override;
    float getValue() const override;
    void resetToDefaultValue() override;
    void endChangeGesture() override;

    juce::RangedAudioParameter* getParameter() const noexcept { return parameter; }
    bool isGestureOpen() const noexcept { return depth > 0; }

private:
    int depth = 0;
    juce::RangedAudioParameter* parameter;
};

// Moves the parameter by whole units of its range: snapped, clamped and truncated toward zero.
// Opens no gesture; the caller brackets it.
void stepParameterValue (IParameterGesture& gesture, int steps);
} // namespace exl
