#pragma once

namespace qvl
{
// The preset model, its synchronisation with the processor and the directory models.
// Built by the editor's first request for the preset tree; owned by the processor.
struct PresetSystem
{
    virtual ~PresetSystem() = default;
};
} // namespace qvl
