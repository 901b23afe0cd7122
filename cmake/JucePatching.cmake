# What the build-time copies of JUCE sources share (IdleMessageThread, Lv2Wrapper,
# X11Windowing): changes that must find JUCE's text as it was, and a module library that
# hands its targets the copy in place of JUCE's own source.

# Reads a JUCE source into out_var; a JUCE that changes it configures again.
function(tundra_read_juce_source path out_var)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${path}")
    file(READ "${path}" text)
    set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

# Replaces original with replacement in the variable text_var, which must hold it; what names
# the source in the message that stops the configuration otherwise.
function(tundra_replace_text text_var what original replacement)
    string(FIND "${${text_var}}" "${original}" found)
    if(found EQUAL -1)
        message(FATAL_ERROR "${what} no longer holds the text a change replaces:\n${original}")
    endif()
    string(REPLACE "${original}" "${replacement}" result "${${text_var}}")
    set(${text_var} "${result}" PARENT_SCOPE)
endfunction()

# The interface library compiles copy_source where it listed original_source.
function(tundra_swap_interface_source library original_source copy_source)
    get_target_property(sources ${library} INTERFACE_SOURCES)
    list(FIND sources "${original_source}" index)
    if(index EQUAL -1)
        message(FATAL_ERROR "${library} no longer lists ${original_source}")
    endif()
    list(REMOVE_AT sources ${index})
    list(APPEND sources "${copy_source}")
    set_property(TARGET ${library} PROPERTY INTERFACE_SOURCES "${sources}")
endfunction()

# Writes a changed copy where the build compiles it. Through configure_file, which leaves an
# unchanged file alone, so nothing rebuilds needlessly.
function(tundra_write_copy path content)
    get_filename_component(name "${path}" NAME)
    file(WRITE "${CMAKE_BINARY_DIR}/juce-patched/${name}.in" "${content}")
    configure_file("${CMAKE_BINARY_DIR}/juce-patched/${name}.in" "${path}" COPYONLY)
endfunction()

# Writes the copy of a module's one source file, whose quoted includes find the patched files
# beside it first. It names them: a build that already compiled the copy has its dependencies on
# the originals of files patched only since, and the changed copy makes it compile again.
function(tundra_write_module_copy original copy)
    tundra_read_juce_source("${original}" text)
    list(JOIN ARGN ", " names)
    tundra_write_copy("${copy}" "// Compiled with these files patched beside it: ${names}\n${text}")
endfunction()
