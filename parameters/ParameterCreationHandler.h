/*
 * Declares an interface with one create method per parameter spec kind, plus two implementations
 * bound to a processor. createAll drives the interface in a fixed order. ParameterCreationHandler
 * registers host-visible parameters, while PrivateParameterCreationHandler registers private ones.
 * Each holds a reference to the processor it fills.
 */
#pragma once

#include "parameters/ParameterSpecs.h"

namespace qvl
{
// Only a reference reaches createAll, so a forward declaration is enough.
struct ParameterDirector;
}

namespace exl
{
class PluginProcessor;

// Implementations decide where each created parameter goes; the base only sequences the calls.
class IParameterCreationHandler
{
public:
    virtual ~IParameterCreationHandler() = default;
    virtual void createChoiceParameter (const ChoiceParameterSpec&) = 0;
    virtual void createBoolParameter (const BoolParameterSpec&) = 0;
    virtual void createIntParameter (const IntParameterSpec&) = 0;
    virtual void createFloatParameter (const FloatParameterSpec&) = 0;

    // Visits floats, then integers, bools and choices: the host's index order.
    void createAll (const qvl::ParameterDirector& director);
};

class ParameterCreationHandler : public IParameterCreationHandler
{
public:
    explicit ParameterCreationHandler (PluginProcessor& processorToUse) : processor (processorToUse) {}

    void createChoiceParameter (const ChoiceParameterSpec&) override;
    void createBoolParameter (const BoolParameterSpec&) override;
    void createIntParameter (const IntParameterSpec&) override;
    void createFloatParameter (const FloatParameterSpec&) override;

private:
    // Held by reference, so the processor must outlive the handler.
    PluginProcessor& processor;
};

class PrivateParameterCreationHandler : public IParameterCreationHandler
{
public:
    explicit PrivateParameterCreationHandler (PluginProcessor& processorToUse) : processor (processorToUse) {}

    void createChoiceParameter (const ChoiceParameterSpec&) override;
    void createBoolParameter (const BoolParameterSpec&) override;
    void createIntParameter (const IntParameterSpec&) override;
    void createFloatParameter (const FloatParameterSpec&) override;

private:
    PluginProcessor& processor;
};
} // namespace exl
