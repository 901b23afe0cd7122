/*
 * Builds the factory presets as a table, each entry giving a name, a category, parameter values by
 * id and a description that may be empty. The list is made anew on each call and returned by
 * value.
 */
#include "FactoryPresets.h"

namespace ember
{
// Ids are plain strings here, so the compiler will not notice one that no longer matches the
// parameter layout. Values are in the parameters' own units, such as 6000 for a high cut, not
// normalised.
std::vector<atlas::FactoryPreset> makeFactoryPresets()
{
    // The style number is an index into a choice parameter: 0 serves the rooms, 2 the plates.
    // Reordering the choices would change these sounds. Some descriptions repeat settings, such as
    // Cathedral's 6 second tail or Bass Room's 300 Hz, so change both together. An entry names
    // only some of the parameters.
    return {
        { "Concert Hall", "Mix", { { "style", 1 }, { "size", 70 }, { "decay", 2.8f }, { "predelay", 25 } }, {} },
        { "Small Room", "Mix", { { "style", 0 }, { "size", 35 }, { "decay", 0.6f }, { "predelay", 3 }, { "early", 70 } }, {} },
        { "Dark Chamber", "Mix", { { "style", 3 }, { "size", 60 }, { "decay", 1.6f }, { "highDecay", 0.3f }, { "highCut", 6000 } }, {} },
        { "Bright Plate", "Mix",
          { { "style", 2 }, { "size", 50 }, { "decay", 1.6f }, { "predelay", 20 }, { "highDecay", 1 }, { "lowCut", 200 } },
          "A bright, dense plate of about 1.6 seconds: shiny on vocals, snare, acoustic guitar and pianos." },
        { "Vocal Plate", "Vocals",
          { { "style", 2 }, { "size", 50 }, { "decay", 1.8f }, { "predelay", 40 }, { "highDecay", 0.8f }, { "lowCut", 250 } }, {} },
        { "Vocal Booth", "Vocals",
          { { "style", 0 }, { "size", 25 }, { "decay", 0.4f }, { "predelay", 0 }, { "early", 80 }, { "lowCut", 200 }, { "highCut", 9000 } },
          "A tiny, dry room that adds life to a close-mic vocal without sounding like a space. Lows and extreme highs are trimmed." },
        { "Ducked Vocal Hall", "Vocals",
          { { "style", 1 }, { "size", 65 }, { "decay", 2.5f }, { "predelay", 50 }, { "ducking", 50 }, { "lowCut", 200 } }, {} },
        { "Drum Room", "Drums", { { "style", 0 }, { "size", 55 }, { "decay", 0.9f }, { "early", 80 }, { "highDecay", 0.7f } }, {} },
        { "Snare Plate", "Drums", { { "style", 2 }, { "size", 40 }, { "decay", 1.2f }, { "predelay", 5 }, { "highDecay", 0.9f } }, {} },
        { "Cathedral", "Creative",
          { { "style", 1 }, { "size", 100 }, { "decay", 6 }, { "predelay", 40 }, { "highDecay", 0.4f }, { "lowCut", 250 } },
          "A huge stone space: 6 second tail, dark top end. The tail is long, so on faster music turn down Mix (or use Decay) to avoid mud." },
        { "Huge Ambience", "Creative",
          { { "style", 4 }, { "size", 90 }, { "decay", 9 }, { "predelay", 60 }, { "modulation", 70 }, { "width", 140 }, { "lowCut", 200 } },
          "A very long (9 second), wide, slowly moving ambience for pads and sustained notes. The tail rings on for many seconds after the sound stops." },
        { "Bass Room", "Bass",
          { { "style", 0 }, { "size", 30 }, { "decay", 0.5f }, { "predelay", 5 }, { "early", 75 }, { "lowCut", 300 }, { "highCut", 6000 }, { "modulation", 0 } },
          "A short, small room with nothing under 300 Hz in the reverb: the bass gets a sense of space while the low end stays dry and tight." },
    };
}
} // namespace ember
