# The code's layers are static libraries, each over its own source folders, and they link one
# way: the framework's processing side, then its editor; the reverb engine beside them; the
# reverb's plug-in glue and editor on top. A layer's sources find headers only through the
# include paths of the layers it links: each layer hands on a folder in the build tree that holds
# links to its own source folders alone (layers/<target>/atlas/gui -> atlas/gui), so an include
# reaching the wrong way fails to compile.
include(SharedCode)

# tundra_add_layer(target [PLAIN] FOLDERS folder... [LINKS layer...] SOURCES source...)
# PLAIN: plain C++ that takes JUCE's build options but never its headers.
function(tundra_add_layer target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "PLAIN" "" "FOLDERS;LINKS;SOURCES")
    add_library(${target} STATIC ${arg_SOURCES})

    set(headers "${CMAKE_BINARY_DIR}/layers/${target}")
    foreach(folder IN LISTS arg_FOLDERS)
        cmake_path(GET folder PARENT_PATH parent)
        file(MAKE_DIRECTORY "${headers}/${parent}")
        file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${folder}" "${headers}/${folder}" SYMBOLIC)
    endforeach()
    target_include_directories(${target} PUBLIC "${headers}")
    target_link_libraries(${target} PUBLIC ${arg_LINKS})

    if(arg_PLAIN)
        target_compile_options(${target} PRIVATE $<TARGET_PROPERTY:TundraReverb,COMPILE_OPTIONS>)
        set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON
            CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    else()
        tundra_compile_like_shared_code(${target})
        # JUCE's own code, compiled once in the shared code, comes after every layer on a link line.
        target_link_libraries(${target} PUBLIC TundraReverb)
    endif()
endfunction()
