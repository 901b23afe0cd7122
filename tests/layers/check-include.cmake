# Preprocesses, with one layer's own include paths and definitions, a source that includes first
# a header the layer may use and then one it must not: the first must be found and the second not.
# cmake -DCOMPILER=... -DINCLUDES=<list> -DDEFINES=<list> -DVISIBLE=<header> -DHIDDEN=<header> -DWORK=<folder> -P check-include.cmake

file(MAKE_DIRECTORY "${WORK}")
file(WRITE "${WORK}/probe.cpp" "#include \"${VISIBLE}\"\n#include \"${HIDDEN}\"\n")
list(TRANSFORM INCLUDES PREPEND -I)
list(TRANSFORM DEFINES PREPEND -D)
execute_process(
    COMMAND "${COMPILER}" -std=c++17 -E -o probe.i ${DEFINES} ${INCLUDES} probe.cpp
    WORKING_DIRECTORY "${WORK}"
    RESULT_VARIABLE result
    ERROR_VARIABLE errors)

string(FIND "${errors}" "${VISIBLE}: No such file" visible_missing)
string(FIND "${errors}" "${HIDDEN}: No such file" hidden_missing)
if(NOT visible_missing EQUAL -1)
    message(FATAL_ERROR "The layer cannot find its own ${VISIBLE}:\n${errors}")
elseif(result EQUAL 0 OR hidden_missing EQUAL -1)
    message(FATAL_ERROR "The layer reaches ${HIDDEN}, which lies outside what it links:\n${errors}")
endif()
