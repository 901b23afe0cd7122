// The shared code's one source of its own: it compiles with JUCE's precompiled header, so the
// header is set up in the first configure for the targets that reuse it (JUCE's own sources all
// compile without it).
