# Warnings and sanitizers for every target of the project, applied through one interface target.
add_library(quillon_options INTERFACE)
target_compile_options(quillon_options INTERFACE -Wall -Wextra -Wpedantic)
if(QUILLON_WERROR)
    target_compile_options(quillon_options INTERFACE -Werror)
endif()
if(QUILLON_SANITIZE)
    target_compile_options(quillon_options INTERFACE
        -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(quillon_options INTERFACE -fsanitize=address,undefined)
endif()

# quillon_add_gtest(<target> LABEL <label> SOURCES <files...> LIBS <libs...> [EMULATOR <cmd...>])
# One test binary per area; every case is registered with ctest and carries the area's label.
function(quillon_add_gtest target)
    cmake_parse_arguments(ARG "" "LABEL" "SOURCES;LIBS;EMULATOR" ${ARGN})
    add_executable(${target} ${ARG_SOURCES})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main quillon_options)
    if(ARG_EMULATOR)
        set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR "${ARG_EMULATOR}")
    endif()
    gtest_discover_tests(${target}
        DISCOVERY_MODE PRE_TEST
        PROPERTIES LABELS ${ARG_LABEL}
                   ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/xdg-runtime")
endfunction()

# quillon_add_test_folder(<target> LABEL <label> [DIRS <folders...>] [LIBS <libs...>]
#                         [EMULATOR <cmd...>])
# One labelled test binary built from every .cpp file in the folders (the current one when none
# is named): a test file is built whatever its name.
function(quillon_add_test_folder target)
    cmake_parse_arguments(ARG "" "LABEL" "DIRS;LIBS;EMULATOR" ${ARGN})
    if(NOT ARG_DIRS)
        set(ARG_DIRS .)
    endif()
    set(sources)
    foreach(dir IN LISTS ARG_DIRS)
        file(GLOB dir_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
        list(APPEND sources ${dir_sources})
    endforeach()
    if(NOT sources)
        message(FATAL_ERROR "${target}: no .cpp file in ${ARG_DIRS}")
    endif()
    quillon_add_gtest(${target} LABEL ${ARG_LABEL} SOURCES ${sources} LIBS ${ARG_LIBS}
                      EMULATOR ${ARG_EMULATOR})
endfunction()
