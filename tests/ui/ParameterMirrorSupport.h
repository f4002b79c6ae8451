#pragma once

#include "ControlsTestSupport.h"

#include <initializer_list>

namespace quorvel::test
{
// Waits until the editor's values tree shows the parameters' current values, however long the
// 16 ms refresh takes on a slow (sanitizer) build.
inline bool waitForMirror (ControlsRig& rig, std::initializer_list<const char*> ids)
{
    auto values = rig.editor->getParameterValuesModel();
    return pumpUntil ([&]
    {
        for (auto* id : ids)
            if ((float) (double) values[juce::Identifier (id)] != rig.parameter (id).getValue())
                return false;
        return true;
    });
}

// Sets a parameter as the host would and waits until the editor has followed.
inline void setAndMirror (ControlsRig& rig, const char* id, float normalised)
{
    rig.parameter (id).setValueNotifyingHost (normalised);
    waitForMirror (rig, { id });
}
} // namespace quorvel::test
