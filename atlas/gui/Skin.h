#pragma once

namespace atlas
{
/** The editor's skins. */
enum class Skin
{
    instrument = 0,
    dark = 1,
    onyx = 2
};
} // namespace atlas
