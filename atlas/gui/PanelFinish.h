#pragma once

namespace atlas
{
/** The two panel finishes the user picks from the "Colour" menu. */
enum class Finish
{
    black = 0,
    purple = 1
};
} // namespace atlas
