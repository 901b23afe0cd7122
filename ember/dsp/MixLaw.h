#pragma once

namespace ember
{
/** The gains applied to the dry and the wet signal. */
struct MixGains
{
    float dry, wet;
};

/** Dry and wet gains for a mix of 0 to 1. equalPower 1 keeps the summed power constant; 0 is
    the older law that keeps both at full level up to 50 %; values between blend the two. */
MixGains mixGains (float mix, float equalPower) noexcept;
} // namespace ember
