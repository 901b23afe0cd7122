#pragma once

namespace ember
{
/** What block control hands the reverb core once per changed block. */
struct CoreSettings
{
    float size = 1.0f;             // scales line and diffuser lengths, about 0.16 to 2.81
    float decay = 2.0f;            // mid-band RT60, seconds
    float lowDecayFactor = 1.2f;   // low-band RT60 = decay x this
    float highDecayFactor = 0.5f;  // high-band RT60 = decay x this
    float lowCrossover = 250.0f;   // Hz
    float highCrossover = 4000.0f; // Hz
    float modulationDepth = 0.3f;  // 0 to 1
    float diffusion = 1.0f;        // 0.1 to 1, scales the input diffuser's delays
    bool freeze = false;

    bool operator== (const CoreSettings& o) const noexcept
    {
        return size == o.size && decay == o.decay && lowDecayFactor == o.lowDecayFactor
               && highDecayFactor == o.highDecayFactor && lowCrossover == o.lowCrossover
               && highCrossover == o.highCrossover && modulationDepth == o.modulationDepth && diffusion == o.diffusion
               && freeze == o.freeze;
    }
    bool operator!= (const CoreSettings& o) const noexcept { return ! (*this == o); }
};
} // namespace ember
