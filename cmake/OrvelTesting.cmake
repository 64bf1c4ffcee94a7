# orvel_add_gtest(<name> SOURCES ... [LIBS ...] [LABELS unit|e2e|...] [ENVIRONMENT VAR=value ...])
# Builds one GoogleTest binary with the shared Qt-aware test main and registers its cases with CTest.
# Discovery runs when ctest runs, not at build time, so the build never executes test code.
include(GoogleTest)
# Tests keep their settings, data and caches in a home of their own inside the build tree: nothing
# reaches the developer's home folder.
set(ORVEL_TEST_HOME ${PROJECT_BINARY_DIR}/test-home)
file(MAKE_DIRECTORY ${ORVEL_TEST_HOME})
set(ORVEL_TEST_HOME_ENVIRONMENT
    "HOME=${ORVEL_TEST_HOME}" "XDG_CONFIG_HOME=${ORVEL_TEST_HOME}/.config"
    "XDG_DATA_HOME=${ORVEL_TEST_HOME}/.local/share" "XDG_CACHE_HOME=${ORVEL_TEST_HOME}/.cache")
set(ORVEL_TEST_ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software;QT_QUICK_CONTROLS_STYLE=Basic;TZ=UTC;LC_ALL=C.UTF-8"
    "ORVEL_TEST_MODE=1;${ORVEL_TEST_HOME_ENVIRONMENT}")

function(orvel_add_gtest name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE orvel_test_main GTest::gmock ${ARG_LIBS} orvel_warnings)
    target_compile_definitions(${name} PRIVATE ORVEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                               ORVEL_BINARY_DIR="${PROJECT_BINARY_DIR}")
    if(NOT ARG_LABELS)
        set(ARG_LABELS unit)
    endif()
    # gtest_discover_tests splits a list-valued ENVIRONMENT property, so the environment is given
    # through the launcher instead: discovery and every test run under `cmake -E env`.
    set(launcher ${CMAKE_COMMAND} -E env ${ORVEL_TEST_ENVIRONMENT} ${ARG_ENVIRONMENT})
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${launcher}")
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS "${ARG_LABELS}")
endfunction()

# orvel_add_quick_tests(<prefix> <runner>): one CTest entry <prefix>.tst_<x>, labelled view, per
# tst_*.qml beside the calling CMakeLists.txt, each run by the Qt Quick Test executable <runner>.
function(orvel_add_quick_tests prefix runner)
    file(GLOB qml_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.qml)
    foreach(file ${qml_tests})
        get_filename_component(name ${file} NAME_WE)
        add_test(NAME ${prefix}.${name} COMMAND ${runner} -input ${file})
        set_tests_properties(${prefix}.${name} PROPERTIES LABELS view ENVIRONMENT "${ORVEL_TEST_ENVIRONMENT}")
    endforeach()
endfunction()

# orvel_add_quick_tests_at_scale(<prefix> <runner> <scale> tst_<x> ...): the named view tests once
# more with the window at pixel ratio <scale>, as <prefix>.tst_<x>.at<scale>x.
function(orvel_add_quick_tests_at_scale prefix runner scale)
    foreach(name ${ARGN})
        add_test(NAME ${prefix}.${name}.at${scale}x COMMAND ${runner} -input
                                                            ${CMAKE_CURRENT_SOURCE_DIR}/${name}.qml)
        set_tests_properties(${prefix}.${name}.at${scale}x PROPERTIES LABELS view
                             ENVIRONMENT "${ORVEL_TEST_ENVIRONMENT};QT_SCALE_FACTOR=${scale}")
    endforeach()
endfunction()

# orvel_add_quick_tests_under_aggressive_gc(<prefix> <runner> tst_<x> ...): the named view tests once
# more with Qt's JavaScript engine collecting garbage at every allocation (QV4_MM_AGGRESSIVE_GC), as
# <prefix>.tst_<x>.aggressive_gc. A crash of the collector that an ordinary run meets only by chance
# comes at once there. For tests that stay short under it; scripts/qml-gc-check runs them all.
function(orvel_add_quick_tests_under_aggressive_gc prefix runner)
    foreach(name ${ARGN})
        add_test(NAME ${prefix}.${name}.aggressive_gc COMMAND ${runner} -input
                                                              ${CMAKE_CURRENT_SOURCE_DIR}/${name}.qml)
        set_tests_properties(${prefix}.${name}.aggressive_gc PROPERTIES LABELS view
                             ENVIRONMENT "${ORVEL_TEST_ENVIRONMENT};QV4_MM_AGGRESSIVE_GC=1")
    endforeach()
endfunction()
