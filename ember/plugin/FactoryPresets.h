#pragma once

#include "atlas/presets/FactoryPreset.h"

#include <vector>

namespace ember
{
/** The twelve presets the reverb ships with, in the order the browser lists them. */
std::vector<atlas::FactoryPreset> makeFactoryPresets();
} // namespace ember
