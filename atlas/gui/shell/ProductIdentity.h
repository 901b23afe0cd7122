#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace atlas
{
/** What the header says and shows of the product and its maker; the product hands it to the
    shell, which knows nothing of any product itself. */
struct ProductIdentity
{
    /** What the product is, as the title block and the settings menu name it. */
    juce::String kindName;
    /** The signature word beside the maker's logo in the onyx title block. */
    juce::String brandWord;
    /** The maker, under the kind name in the onyx title block. */
    juce::String makerName;
    /** The product's icon on the 24 x 24 grid; left empty, the framework's mark stands in. */
    juce::Path icon;
    /** The maker's logo, asked for once, when the onyx title block is first drawn; none if unset. */
    std::function<juce::Image()> makerLogo;
};
} // namespace atlas
