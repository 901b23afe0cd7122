# Compiles through ccache where it is installed, so a build that has been made once on this
# machine costs little the next time, in any folder. The cache lies in the user's cache folder
# beside the Windows libraries, and its keys hold paths relative to the source tree (and not the
# folder a compiler runs in), so a fresh clone elsewhere hits what an earlier clone compiled.
# ccache-compile beside this file holds the cache's settings. Included before any target is
# made: targets take the launcher when they are created.

option(TUNDRA_COMPILER_CACHE "Compile through ccache where it is installed" ON)
find_program(TUNDRA_CCACHE_PROGRAM ccache)

if(TUNDRA_COMPILER_CACHE AND TUNDRA_CCACHE_PROGRAM)
    if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
        set(user_cache "$ENV{XDG_CACHE_HOME}")
    else()
        set(user_cache "$ENV{HOME}/.cache")
    endif()
    set(TUNDRA_CCACHE_DIR "${user_cache}/tundra-reverb/ccache" CACHE PATH "Where ccache keeps the compiled objects")
    set(launcher /bin/sh "${CMAKE_CURRENT_LIST_DIR}/ccache-compile"
        "${TUNDRA_CCACHE_PROGRAM}" "${TUNDRA_CCACHE_DIR}" "${PROJECT_SOURCE_DIR}")
    set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
endif()
