// The reverb as the framework's header presents it.
#include "ember/gui/EmberEditor.h"

#include "TundraBinary.h"

namespace ember
{
// Fills in the header's names, an icon of three nested rounded squares centred on (12, 12), and
// the maker's logo. The logo is a function that looks up and decodes the embedded image when
// called, giving a null image if the resource is not found.
atlas::ProductIdentity EmberEditor::identity()
{
    atlas::ProductIdentity product;
    product.kindName = "Reverb";
    product.brandWord = "Tundra";
    product.makerName = "Corvane";
    product.icon.addRoundedRectangle (3.0f, 3.0f, 18.0f, 18.0f, 4.0f);
    product.icon.addRoundedRectangle (6.8f, 6.8f, 10.4f, 10.4f, 2.6f);
    product.icon.addRoundedRectangle (10.4f, 10.4f, 3.2f, 3.2f, 1.0f);
    product.makerLogo = []
    {
        int size = 0;
        const auto* data = TundraBinary::getNamedResource ("CorvaneLogo_png", size);
        return data != nullptr ? juce::ImageFileFormat::loadFrom (data, (size_t) size) : juce::Image();
    };
    return product;
}
} // namespace ember
