// The meter's movement on its own, frame by frame, with no component to draw it.
#include "atlas/gui/MeterBallistics.h"

#include <gtest/gtest.h>

namespace
{
using atlas::MeterBallistics;
using Peaks = std::array<std::optional<float>, 2>;

constexpr float halfDb = -6.0206f; // a peak of 0.5

TEST (MeterBallistics, BarsJumpUpFallAt15DbASecondAndHoldsStayAWhile)
{
    MeterBallistics meter;
    meter.process (0.0, Peaks { 0.5f, 0.25f });
    EXPECT_NEAR (meter.channel (0).level, halfDb, 1.0e-3f);
    EXPECT_NEAR (meter.channel (1).level, 2.0f * halfDb, 1.0e-3f);

    struct Step
    {
        double seconds;
        float level, hold; // left channel, dB, after the step
    };
    // Silence from here: the bar falls at once, the hold stays 1.5 s and then drops to the bar.
    const Step steps[] { { 0.2, halfDb - 3.0f, halfDb },
                         { 1.0, halfDb - 18.0f, halfDb },
                         { 0.4, halfDb - 24.0f, halfDb - 24.0f } };
    for (const auto& s : steps)
    {
        meter.process (s.seconds, Peaks {});
        EXPECT_NEAR (meter.channel (0).level, s.level, 1.0e-3f);
        EXPECT_NEAR (meter.channel (0).hold, s.hold, 1.0e-3f);
    }
    for (int i = 0; i < 100; ++i)
        meter.process (1.0, Peaks {});
    EXPECT_EQ (meter.channel (0).level, MeterBallistics::floorDb) << "the bar rests on the floor";
}

TEST (MeterBallistics, ClipLampsAndTheLoudestPeakLatchUntilAReset)
{
    MeterBallistics meter;
    meter.process (0.01, Peaks { 1.0f, 0.5f });
    meter.process (0.01, Peaks { 0.25f, std::nullopt });
    EXPECT_TRUE (meter.channel (0).clip);
    EXPECT_FALSE (meter.channel (1).clip);
    EXPECT_NEAR (meter.loudestPeak(), 0.0f, 1.0e-6f);

    for (int i = 0; i < 50; ++i)
        meter.process (0.1, Peaks {});
    EXPECT_TRUE (meter.channel (0).clip) << "a lamp stays lit through silence";

    const auto level = meter.channel (0).level;
    meter.reset();
    EXPECT_FALSE (meter.channel (0).clip);
    EXPECT_EQ (meter.loudestPeak(), MeterBallistics::floorDb);
    EXPECT_EQ (meter.channel (0).hold, level) << "the hold restarts from the bar";
    meter.process (0.01, Peaks { 0.5f, 0.5f });
    EXPECT_NEAR (meter.loudestPeak(), halfDb, 1.0e-3f);
    EXPECT_FALSE (meter.channel (0).clip);
}
} // namespace
