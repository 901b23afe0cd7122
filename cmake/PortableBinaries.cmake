# The shipped Linux binaries load on every mainstream distribution: from the system they need
# only glibc's own libraries (no symbol newer than GLIBC_2.34), FreeType, and ALSA for the app.
# The C++ runtime, libpng, libjpeg, zlib, FLAC and Vorbis are linked in; each plug-in exports its
# format's entry points and nothing else, so it cannot clash with the same names in a host.

set(TUNDRA_PORTABLE_DIR "${CMAKE_CURRENT_LIST_DIR}/portable")

# Debian's static libpng, libjpeg and zlib are not position-independent, so a shared object
# cannot take them: the project's scripts build them from Debian's sources into this folder.
if(DEFINED ENV{TUNDRA_PIC_PREFIX})
    set(pic_default "$ENV{TUNDRA_PIC_PREFIX}")
elseif(DEFINED ENV{XDG_CACHE_HOME})
    set(pic_default "$ENV{XDG_CACHE_HOME}/tundra-reverb/linux-x86_64-pic")
else()
    set(pic_default "$ENV{HOME}/.cache/tundra-reverb/linux-x86_64-pic")
endif()
set(TUNDRA_PIC_PREFIX "${pic_default}" CACHE PATH "Position-independent static zlib, libpng and libjpeg (scripts/source-libraries.sh)")

# Links the image and audio codec libraries statically into every program of the build (tests
# and tools too, so they run what ships); JUCE's own link to the image libraries is redirected.
function(tundra_link_codecs_statically)
    if(WIN32)
        return()
    endif()
    set(archives)
    foreach(name png16 jpeg z)
        find_library(TUNDRA_PIC_${name} NAMES lib${name}.a PATHS "${TUNDRA_PIC_PREFIX}/lib" NO_DEFAULT_PATH)
        if(NOT TUNDRA_PIC_${name})
            message(FATAL_ERROR "lib${name}.a is not in ${TUNDRA_PIC_PREFIX}/lib: the scripts' tundra_install_missing "
                                "(scripts/deps.sh) builds it")
        endif()
        list(APPEND archives "${TUNDRA_PIC_${name}}")
    endforeach()
    # Audio codecs only reach programs that read audio files, which are executables: Debian's own.
    set(codecs)
    foreach(name FLAC vorbisenc vorbisfile vorbis ogg)
        find_library(TUNDRA_STATIC_${name} NAMES lib${name}.a REQUIRED)
        list(APPEND codecs "${TUNDRA_STATIC_${name}}")
    endforeach()
    list(PREPEND archives ${codecs})
    target_include_directories(TundraReverb BEFORE PRIVATE "${TUNDRA_PIC_PREFIX}/include")
    target_link_libraries(TundraReverb PRIVATE ${archives} m)
    set_target_properties(pkgconfig_JUCE_IMG_LINUX_DEPS PROPERTIES INTERFACE_LINK_LIBRARIES "${archives};m")
    # Lets the linker leave out what a program never calls: JUCE's plug-in hosting in the plug-ins.
    target_compile_options(TundraReverb PRIVATE -ffunction-sections -fdata-sections)
endfunction()

# tundra_make_portable(target [EXPORTS symbol...])
function(tundra_make_portable target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "EXPORTS")
    if(WIN32 OR TUNDRA_SANITIZE OR NOT TARGET ${target})
        return()
    endif()
    if(NOT TARGET tundra_old_glibc)
        add_library(tundra_old_glibc OBJECT "${TUNDRA_PORTABLE_DIR}/OldGlibc.c")
        set_target_properties(tundra_old_glibc PROPERTIES POSITION_INDEPENDENT_CODE ON)
    endif()
    target_link_libraries(${target} PRIVATE tundra_old_glibc)
    target_link_options(${target} PRIVATE
        -static-libstdc++ -static-libgcc
        -Wl,--gc-sections -Wl,--as-needed -Wl,--exclude-libs,ALL
        -Wl,--wrap=hypot -Wl,--wrap=hypotf -Wl,--wrap=_dl_find_object)
    if(arg_EXPORTS)
        set(script "${CMAKE_CURRENT_BINARY_DIR}/${target}.exports")
        list(JOIN arg_EXPORTS "; " globals)
        file(CONFIGURE OUTPUT "${script}" CONTENT "{\n  global: ${globals};\n  local: *;\n};\n")
        target_link_options(${target} PRIVATE "-Wl,--version-script=${script}")
        set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${script}")
    endif()
endfunction()
