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
    // case nothing changed.
    virtual bool loadStateDocument (const void* data, int sizeInBytes) = 0;
};
} // namespace exl
