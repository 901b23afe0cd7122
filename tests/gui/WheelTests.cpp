/*
 * Checks the mappings that turn one wheel step into a parameter's next value. A mapping takes the
 * current value, a direction and a fine flag, and returns the new value in the parameter's own
 * unit. The first tests feed tables of single steps to the basic mappings; the later ones ask
 * defaultFor which mapping it picks for a parameter and recognise it by the steps it makes. Ratio
 * mappings are also walked from value to value up to where they stop.
 */
#include "atlas/gui/Wheel.h"
#include "atlas/processor/ParameterMakers.h"
#include "ember/plugin/EmberProcessor.h"

#include <gtest/gtest.h>

namespace
{
constexpr int up = 1, down = -1;

// One independent wheel step: each row starts from its own value, so a wrong result does not carry
// over into the next row.
struct Step
{
    float value;
    int direction;
    bool fine;
    float expected;
};

void expectSteps (const atlas::wheel::Mapping& mapping, std::initializer_list<Step> steps, const char* what)
{
    // A mapping can be empty, and calling an empty one would throw. The assertion leaves this
    // function before that happens.
    ASSERT_TRUE (mapping) << what;
    for (const auto& s : steps)
        EXPECT_NEAR (mapping (s.value, s.direction, s.fine), s.expected, 1.0e-4f)
            << what << " from " << s.value << (s.direction > 0 ? " up" : " down") << (s.fine ? " fine" : "");
}

/** Every value the mapping visits going up from `start` until it stops moving. */
std::vector<float> walkUp (const atlas::wheel::Mapping& mapping, float start)
{
    std::vector<float> visited { start };
    // The limit ends the walk for a mapping that never settles; the longest walk here visits 12
    // values.
    for (int i = 0; i < 40; ++i)
    {
        const auto next = mapping (visited.back(), up, false);
        // At its end a mapping returns the value it was given, so exact equality marks the stop,
        // and the last value is not listed twice.
        if (next == visited.back())
            break;
        visited.push_back (next);
    }
    return visited;
}

atlas::params::FloatParameter ratio (float end)
{
    return atlas::params::makeFloat (
        "ratio", "Ratio", { 1.0f, end }, 4.0f, [] (float v) { return juce::String (v, 1) + ": 1"; },
        atlas::params::genericValue);
}
} // namespace

TEST (WheelMappings, LinearMovesOnItsGridAndAFifthOfItWhenFine)
{
    // A value between grid points moves to the next point in the given direction, not by a whole
    // step: 0.3 goes up to 1 and down to 0. Below zero, down still means lower, so -0.3 gives -1.
    // The fine grid is 1 / 5 = 0.2, hence 0.25 goes up to 0.4 and down to 0.2.
    expectSteps (atlas::wheel::linear (1.0f),
                 { { 0.3f, up, false, 1.0f },
                   { 0.3f, down, false, 0.0f },
                   { 2.0f, up, false, 3.0f },
                   { 2.0f, down, false, 1.0f },
                   { 2.0005f, up, false, 3.0f }, // a hair off the grid is on it
                   { 1.9995f, down, false, 1.0f },
                   { -0.3f, down, false, -1.0f },
                   { 0.25f, up, true, 0.4f },
                   { 0.25f, down, true, 0.2f } },
                 "linear(1)");
    // From 52, down lands on 50 and not on 47: the first step brings the value onto the grid.
    expectSteps (atlas::wheel::linear (5.0f), { { 50.0f, up, false, 55.0f }, { 52.0f, down, false, 50.0f } },
                 "linear(5)");
}

TEST (WheelMappings, ListStepsToNeighboursAndHoldsAtItsEnds)
{
    // A value below the list goes to its first entry even when turned down, so 0 gives 1. Fine
    // makes no difference, since there is nothing between two entries.
    expectSteps (atlas::wheel::list ({ 1.0f, 2.0f, 4.0f }),
                 { { 3.0f, up, false, 4.0f },
                   { 3.0f, down, false, 2.0f },
                   { 2.001f, up, false, 4.0f },
                   { 4.0f, up, false, 4.0f },
                   { 1.0f, down, false, 1.0f },
                   { 0.0f, down, false, 1.0f },
                   { 2.0f, up, true, 4.0f } },
                 "list");
}

TEST (WheelMappings, TimeGridWidensWithTheValue)
{
    // The step grows from 0.01 at 0.05 through 1, 10 and 100 to 500 at 7000, and fine again takes
    // a fifth, so 1200 goes to 1220. At 1000 the direction decides: up uses the step of 100 above
    // it, down the step of 50 below it.
    expectSteps (atlas::wheel::time(),
                 { { 0.05f, up, false, 0.06f },
                   { 15.0f, up, false, 16.0f },
                   { 150.0f, up, false, 160.0f },
                   { 1200.0f, up, false, 1300.0f },
                   { 1200.0f, down, false, 1100.0f },
                   { 1200.0f, up, true, 1220.0f },
                   { 1000.0f, up, false, 1100.0f },
                   { 1000.0f, down, false, 950.0f }, // the grid below the boundary
                   { 7000.0f, up, false, 7500.0f } },
                 "time");
}

TEST (WheelMappings, DefaultsFollowTheParametersUnit)
{
    ember::EmberProcessor processor;
    const auto mappingFor = [&processor] (const char* id)
    { return atlas::wheel::defaultFor (*processor.getValueTreeState().getParameter (id)); };

    // The time grid again, in seconds: 1.2 s steps by 0.1 and finely by 0.02, just as 1200 steps
    // by 100 and 20 in the test above.
    expectSteps (mappingFor ("decay"),
                 { { 1.2f, up, false, 1.3f },
                   { 1.2f, down, false, 1.1f },
                   { 1.2f, up, true, 1.22f },
                   { 1.2f, down, true, 1.18f } },
                 "seconds");
    expectSteps (mappingFor ("predelay"), { { 15.0f, up, false, 16.0f }, { 150.0f, down, false, 140.0f } },
                 "milliseconds");
    expectSteps (mappingFor ("output"), { { 0.25f, up, false, 1.0f }, { 0.25f, up, true, 0.4f } }, "dB, 48 dB span");
    expectSteps (mappingFor ("mix"), { { 50.0f, up, false, 55.0f } }, "percent, wide");
    expectSteps (mappingFor ("style"), { { 1.0f, up, false, 2.0f } }, "choice");
    expectSteps (mappingFor ("freeze"), { { 0.0f, up, false, 1.0f } }, "bool");
    // No default means an empty mapping, so a caller has to test the result before calling it.
    EXPECT_FALSE (mappingFor ("lowDecay")) << "a multiplier has no grid of its own";
}

TEST (WheelMappings, DecibelGridHalvesBelowTwelveDecibelsOfSpan)
{
    // The span decides, not either end: 5.9 + 5.9 = 11.8 dB is below 12 and gets a grid of 0.5,
    // with a fine grid of 0.1. The parameter after it spans exactly 12 dB and keeps the full 1 dB.
    const auto narrow = atlas::params::decibels ("trim", "Trim", -5.9f, 5.9f, 0.0f, 0.0f);
    const auto twelve = atlas::params::decibels ("trim", "Trim", -6.0f, 6.0f, 0.0f, 0.0f);
    expectSteps (atlas::wheel::defaultFor (*narrow), { { 0.25f, up, false, 0.5f }, { 0.25f, up, true, 0.3f } },
                 "dB, 11.8 dB span");
    expectSteps (atlas::wheel::defaultFor (*twelve), { { 0.25f, up, false, 1.0f } }, "dB, 12 dB span");

    // A span of 40 percent steps by 1, where the wide "mix" above steps by 5.
    const auto narrowPercent = atlas::params::percent ("amount", "Amount", 0.0f, 40.0f, 10.0f);
    expectSteps (atlas::wheel::defaultFor (*narrowPercent), { { 20.0f, up, false, 21.0f } }, "percent, narrow");
}

TEST (WheelMappings, RatiosStepThroughTheListAndEndAtTheRangeEnd)
{
    const auto to20 = ratio (20.0f);
    EXPECT_EQ (walkUp (atlas::wheel::defaultFor (*to20), 1.0f),
               (std::vector<float> { 1, 2, 3, 4, 6, 8, 10, 12, 14, 16, 18, 20 }));

    const auto to30 = ratio (30.0f);
    // The range end is a stop of its own even when it is far from the last entry: after 24 comes
    // 30. One step down from there returns to 24, so the way back meets the same entries.
    const auto visited = walkUp (atlas::wheel::defaultFor (*to30), 16.0f);
    EXPECT_EQ (visited, (std::vector<float> { 16, 18, 20, 22, 24, 30 }));
    EXPECT_EQ (atlas::wheel::defaultFor (*to30) (30.0f, down, false), 24.0f);
}
