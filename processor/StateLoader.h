#pragma once

namespace exl
{
// A processor that can say whether it took a state document. juce::AudioProcessor's own
// setStateInformation cannot, so format wrappers that must answer the host ask this instead.
class IStateLoader
{
public:
    virtual ~IStateLoader() = default;

    // True when the document was accepted and applied; false when it was refused, in which
    // case nothing changed. `appliedCount`, when given, receives how many values were set: an
    // accepted document may set none.
    virtual bool loadStateDocument (const void* data, int sizeInBytes, int* appliedCount = nullptr) = 0;
};
} // namespace exl
