# JUCE's warnings are not ours to fix: its module sources and the code juceaide generates
# compile with -w, and its headers count as system headers, so the build shows only warnings
# from our own code (atlas/, ember/, tools/, tests/), which keep the recommended warning flags.

# The C and C++ sources a target compiles that belong to JUCE: its own generated ones and those
# its JUCE module libraries hand it through their interface sources, followed down the links.
function(_tundra_juce_sources target out)
    set(found "")
    set(pending ${target})
    set(seen "")
    while(pending)
        list(POP_FRONT pending current)
        get_target_property(aliased ${current} ALIASED_TARGET)
        if(aliased)
            set(current ${aliased})
        endif()
        if(current IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${current})

        get_target_property(imported ${current} IMPORTED)
        if(imported) # system packages: nothing compiled here
            continue()
        endif()
        get_target_property(sources ${current} SOURCES)
        get_target_property(links ${current} LINK_LIBRARIES)
        get_target_property(interface_sources ${current} INTERFACE_SOURCES)
        get_target_property(interface_links ${current} INTERFACE_LINK_LIBRARIES)
        foreach(source IN LISTS sources interface_sources)
            cmake_path(IS_PREFIX JUCE_MODULES_DIR "${source}" NORMALIZE in_juce)
            # juceaide writes the binary data and JuceHeader into JuceLibraryCode folders.
            if(source MATCHES "\\.(c|cpp|mm)$" AND (in_juce OR source MATCHES "/JuceLibraryCode/[^/]+$"))
                list(APPEND found "${source}")
            endif()
        endforeach()
        foreach(link IN LISTS links interface_links)
            # Plain names only; system libraries and generator expressions carry no JUCE sources.
            if(TARGET "${link}")
                list(APPEND pending "${link}")
            endif()
        endforeach()
    endwhile()
    list(REMOVE_DUPLICATES found)
    set(${out} ${found} PARENT_SCOPE)
endfunction()

# How a JUCE source compiles in the targets of target_directory: without warnings, without the
# sanitizers (see Sanitizers.cmake) and without our precompiled header (JUCE's module sources set
# macros before they include their headers).
function(tundra_compile_as_juce target_directory)
    set(options -w)
    if(TUNDRA_SANITIZE)
        # After the target's own -fsanitize options on the command line, so it wins.
        list(APPEND options -fno-sanitize=all)
    endif()
    set_source_files_properties(${ARGN} TARGET_DIRECTORY ${target_directory} PROPERTIES
        COMPILE_OPTIONS "${options}"
        SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# Everything linking these targets includes JUCE's headers as system headers too.
function(tundra_quiet_juce)
    foreach(target IN LISTS ARGN)
        _tundra_juce_sources(${target} sources)
        if(sources)
            tundra_compile_as_juce(${target} ${sources})
        endif()
        target_include_directories(${target} SYSTEM PUBLIC "${JUCE_MODULES_DIR}")
    endforeach()
endfunction()
