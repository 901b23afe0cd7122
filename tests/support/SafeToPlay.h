#pragma once

#include "ember/plugin/EmberProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tundra::test
{
/** Whether every parameter is finite and in range, and noise played through the processor
    comes out finite: what a loaded state or preset must leave behind, whatever it held. */
inline ::testing::AssertionResult safeToPlay (ember::EmberProcessor& p)
{
    for (auto* parameter : p.getParameters())
        if (! (parameter->getValue() >= 0.0f && parameter->getValue() <= 1.0f))
            return ::testing::AssertionFailure() << parameter->getName (32) << " at " << parameter->getValue();

    p.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> block (4, 512);
    juce::MidiBuffer midi;
    juce::Random random (5);
    for (int b = 0; b < 8; ++b)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                block.setSample (c, i, random.nextFloat() - 0.5f);
        p.processBlock (block, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                if (! std::isfinite (block.getSample (c, i)))
                    return ::testing::AssertionFailure() << "output not finite in block " << b << " at " << i;
    }
    return ::testing::AssertionSuccess();
}
} // namespace tundra::test
