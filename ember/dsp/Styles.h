#pragma once

namespace ember
{
/** How a style shapes the reverb: network size, early reflections and modulation. */
struct StyleTraits
{
    float sizeFactor;       // scales the network's lengths
    float earlyLevel;       // scales the early reflections' level; 0 switches them off
    float earlySpacing;     // scales the early reflections' tap times
    float modulationFactor; // scales the modulation depth
};

enum class Style
{
    room,
    hall,
    plate,
    chamber,
    ambient
};

/** The traits of a style index; an unknown index behaves as Hall. */
constexpr StyleTraits styleTraits (int style) noexcept
{
    switch (style)
    {
        case (int) Style::room: return { 0.45f, 1.0f, 0.5f, 0.5f };
        case (int) Style::plate: return { 0.7f, 0.0f, 0.0f, 0.8f };
        case (int) Style::chamber: return { 0.8f, 0.8f, 0.8f, 0.8f };
        case (int) Style::ambient: return { 1.6f, 0.25f, 1.3f, 2.5f };
        case (int) Style::hall:
        default: return { 1.0f, 0.6f, 1.0f, 1.0f };
    }
}
} // namespace ember
