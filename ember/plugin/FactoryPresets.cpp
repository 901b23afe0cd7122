/*
 * Builds the reverb's shipped presets as plain data, in a fresh vector on each call. Each row
 * gives a name, a category, the parameter values the preset sets and an optional description. The
 * values are in the parameters' own units rather than 0 to 1, so a decay of 2.8f is 2.8 seconds
 * and a size of 70 is 70 percent. No row sets mix or levelMatch, which fits the keptOnLoad rule in
 * the parameter header.
 */
#include "FactoryPresets.h"

#include "ParameterLayout.h"

namespace ember
{
std::vector<atlas::FactoryPreset> makeFactoryPresets()
{
    // The style value is an index into styleNames, so 1 is Hall and 4 is Ambient; reordering those
    // names would change what these rows select. Some descriptions quote their settings, such as
    // the 6 second tail of Cathedral or the 300 Hz of Bass Room, and have to be edited together
    // with the numbers. Empty braces in the last place mean a preset with no description.
    return {
        { "Concert Hall", "Mix", { { ids::style, 1 }, { ids::size, 70 }, { ids::decay, 2.8f }, { ids::predelay, 25 } }, {} },
        { "Small Room", "Mix", { { ids::style, 0 }, { ids::size, 35 }, { ids::decay, 0.6f }, { ids::predelay, 3 }, { ids::early, 70 } }, {} },
        { "Dark Chamber", "Mix", { { ids::style, 3 }, { ids::size, 60 }, { ids::decay, 1.6f }, { ids::highDecay, 0.3f }, { ids::highCut, 6000 } }, {} },
        { "Bright Plate", "Mix",
          { { ids::style, 2 }, { ids::size, 50 }, { ids::decay, 1.6f }, { ids::predelay, 20 }, { ids::highDecay, 1 }, { ids::lowCut, 200 } },
          "A bright, dense plate of about 1.6 seconds: shiny on vocals, snare, acoustic guitar and pianos." },
        { "Vocal Plate", "Vocals",
          { { ids::style, 2 }, { ids::size, 50 }, { ids::decay, 1.8f }, { ids::predelay, 40 }, { ids::highDecay, 0.8f }, { ids::lowCut, 250 } }, {} },
        { "Vocal Booth", "Vocals",
          { { ids::style, 0 }, { ids::size, 25 }, { ids::decay, 0.4f }, { ids::predelay, 0 }, { ids::early, 80 }, { ids::lowCut, 200 }, { ids::highCut, 9000 } },
          "A tiny, dry room that adds life to a close-mic vocal without sounding like a space. Lows and extreme highs are trimmed." },
        { "Ducked Vocal Hall", "Vocals",
          { { ids::style, 1 }, { ids::size, 65 }, { ids::decay, 2.5f }, { ids::predelay, 50 }, { ids::ducking, 50 }, { ids::lowCut, 200 } }, {} },
        { "Drum Room", "Drums", { { ids::style, 0 }, { ids::size, 55 }, { ids::decay, 0.9f }, { ids::early, 80 }, { ids::highDecay, 0.7f } }, {} },
        { "Snare Plate", "Drums", { { ids::style, 2 }, { ids::size, 40 }, { ids::decay, 1.2f }, { ids::predelay, 5 }, { ids::highDecay, 0.9f } }, {} },
        { "Cathedral", "Creative",
          { { ids::style, 1 }, { ids::size, 100 }, { ids::decay, 6 }, { ids::predelay, 40 }, { ids::highDecay, 0.4f }, { ids::lowCut, 250 } },
          "A huge stone space: 6 second tail, dark top end. The tail is long, so on faster music turn down Mix (or use Decay) to avoid mud." },
        { "Huge Ambience", "Creative",
          { { ids::style, 4 }, { ids::size, 90 }, { ids::decay, 9 }, { ids::predelay, 60 }, { ids::modulation, 70 }, { ids::width, 140 }, { ids::lowCut, 200 } },
          "A very long (9 second), wide, slowly moving ambience for pads and sustained notes. The tail rings on for many seconds after the sound stops." },
        { "Bass Room", "Bass",
          { { ids::style, 0 }, { ids::size, 30 }, { ids::decay, 0.5f }, { ids::predelay, 5 }, { ids::early, 75 }, { ids::lowCut, 300 }, { ids::highCut, 6000 }, { ids::modulation, 0 } },
          "A short, small room with nothing under 300 Hz in the reverb: the bass gets a sense of space while the low end stays dry and tight." },
    };
}
} // namespace ember
