#pragma once

#include <cmath>

namespace ember
{
/** A peak follower with separate attack and release: one-pole smoothing towards the level,
    faster while the level is above the envelope. */
class EnvelopeFollower
{
public:
    /** Sets the time constants (a time of 0 or less follows instantly) and clears the envelope. */
    void prepare (double sampleRate, float attackMs, float releaseMs) noexcept
    {
        attackCoefficient = coefficientFor (sampleRate, attackMs);
        releaseCoefficient = coefficientFor (sampleRate, releaseMs);
        reset();
    }

    void reset() noexcept { envelope = 0.0f; }

    /** Moves the envelope one sample towards level and returns it. */
    float process (float level) noexcept
    {
        const auto c = level > envelope ? attackCoefficient : releaseCoefficient;
        envelope = level + (envelope - level) * c;
        return envelope;
    }

    float getEnvelope() const noexcept { return envelope; }
    float getAttackCoefficient() const noexcept { return attackCoefficient; }
    float getReleaseCoefficient() const noexcept { return releaseCoefficient; }

private:
    static float coefficientFor (double sampleRate, float ms) noexcept
    {
        return ms > 0.0f ? (float) std::exp (-1.0 / ((double) ms * 0.001 * sampleRate)) : 0.0f;
    }

    float attackCoefficient = 0.0f, releaseCoefficient = 0.0f;
    float envelope = 0.0f;
};

/** The wet gain for a ducking amount (0 to 1) and a key envelope: untouched below about
    -42 dBFS, a straight line in dB up to -12 dBFS, then linear in the envelope, down to
    1/13 at full scale and full amount. */
inline float duckingGain (float envelope, float amount) noexcept
{
    float e = 0.0f;
    if (envelope >= 0.25f)
        e = envelope;
    else if (envelope > 0.0079f)
        e = (20.0f * std::log10 (envelope) + 42.0f) * (0.25f / 30.0f);
    return 1.0f / (1.0f + amount * 12.0f * e);
}
} // namespace ember
