#pragma once

#include "atlas/gui/FocusOrder.h"
#include "ember/plugin/EmberProcessor.h"
#include "ember/gui/EmberEditor.h"

#include <memory>

namespace tundra::test
{
/** The plug-in's editor as this process builds it, at the size the hosted one has: a built
    bundle carries its own copy of the framework, whose components a host cannot walk, so where
    each control lies and what it drives is read from this twin. It opens no window. */
class EditorLayout
{
public:
    EditorLayout()
    {
        processor.setRateAndBufferSizeDetails (48000.0, 512);
        editor.reset (dynamic_cast<ember::EmberEditor*> (processor.createEditorIfNeeded()));
        editor->setVisible (true); // for what the mouse would hit
    }

    ~EditorLayout()
    {
        if (editor != nullptr)
            processor.editorBeingDeleted (editor.get());
    }

    ember::EmberEditor& getEditor() { return *editor; }
    ember::EmberProcessor& getProcessor() { return processor; }

    /** Where a control of the editor lies, in the editor's own pixels. */
    juce::Rectangle<int> boundsOf (juce::Component& control)
    {
        return editor->getLocalArea (&control, control.getLocalBounds());
    }

    /** The controls Tab walks now, in order. */
    std::vector<juce::Component*> reachable()
    {
        return atlas::OrderedFocusTraverser ([this] { return editor->focusOrder(); }).reachable();
    }

    /** The name of the parameter that Up on the control moves, or empty for none: the key is
        tried on this twin, whose parameters are then put back as they were. */
    juce::String parameterMovedByUp (juce::Component& control)
    {
        const auto& parameters = processor.getParameters();
        std::vector<float> before;
        for (auto* p : parameters)
            before.push_back (p->getValue());
        control.keyPressed (juce::KeyPress (juce::KeyPress::upKey));
        juce::String moved;
        for (size_t i = 0; i < before.size(); ++i)
            if (parameters[(int) i]->getValue() != before[i])
            {
                if (moved.isEmpty())
                    moved = parameters[(int) i]->getName (64);
                parameters[(int) i]->setValueNotifyingHost (before[i]);
            }
        return moved;
    }

private:
    ember::EmberProcessor processor;
    std::unique_ptr<ember::EmberEditor> editor;
};
} // namespace tundra::test
