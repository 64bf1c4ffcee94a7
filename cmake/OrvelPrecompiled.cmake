# Precompiled headers: the standard library, Qt and reactive-layer headers nearly every unit
# includes are parsed once per build instead of once per unit. Two headers are built, one for the
# app's code and one that adds GoogleTest for the tests, each by a small target of its own, and
# every other target reuses one of them. Included at the end of the top-level CMakeLists.txt, so
# targets added anywhere in the tree get it without a line of their own.
#
# GCC uses a precompiled header only when every macro defined while it was built is defined the
# same way where it is used, so the two headers are built with the fewest definitions any of our
# Qt targets has (QT_CORE_LIB, QT_NO_DEBUG, NDEBUG; GTEST_HAS_PTHREAD for the tests); a unit may
# define more, as long as no header in them tests it. The Qt Test headers test
# QT_TESTCASE_SOURCEDIR, which differs per folder, so they stay out. With warnings as errors a
# header that cannot be used fails the build (-Winvalid-pch) instead of silently costing time; a
# target that needs definitions of its own that those headers test sets ORVEL_NO_PCH.
#
# Off by default for now: on a loaded 8-core machine the time the units saved parsing was spent
# again loading the header (its page faults doubled the system time), so the build took as much
# processor time with it as without. Only with GCC (clang refuses a header built with other
# definitions than the unit's) and never in a fuzzing build (its few targets would not pay for it).
option(ORVEL_PCH "Precompile the headers most units include (GCC)" OFF)
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU" OR ORVEL_FUZZ)
    set(ORVEL_PCH OFF)
endif()

# Kept to what most units include anyway: a larger header costs more to load (page faults on a
# file of a hundred megabytes and more) than most units would spend parsing the part they use.
set(ORVEL_PCH_HEADERS
    <algorithm> <chrono> <cmath> <functional> <map> <memory> <optional> <string> <vector>
    <QByteArray> <QDateTime> <QJsonArray> <QJsonDocument> <QJsonObject> <QObject> <QPointer>
    <QString> <QStringList> <QUrl> <QVariant>
    [["platform/reactive/Reactive.h"]])
set(ORVEL_TEST_PCH_HEADERS ${ORVEL_PCH_HEADERS} <gtest/gtest.h>)

# Every target `target` links, directly or through other targets' interfaces, into `out`.
function(orvel_pch_linked_targets target out)
    set(seen)
    set(queue ${target})
    while(queue)
        list(POP_FRONT queue current)
        if(current IN_LIST seen OR NOT TARGET ${current})
            continue()
        endif()
        list(APPEND seen ${current})
        get_target_property(type ${current} TYPE)
        set(links)
        if(NOT type STREQUAL "INTERFACE_LIBRARY")
            get_target_property(direct ${current} LINK_LIBRARIES)
            if(direct)
                list(APPEND links ${direct})
            endif()
        endif()
        get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
        if(interface)
            list(APPEND links ${interface})
        endif()
        foreach(link ${links})
            string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
            if(NOT link MATCHES "^\\$<" AND TARGET ${link})
                get_target_property(aliased ${link} ALIASED_TARGET)
                if(aliased)
                    set(link ${aliased})
                endif()
                list(APPEND queue ${link})
            endif()
        endforeach()
    endwhile()
    set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(orvel_pch_targets_in dir out)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(sub ${subdirs})
        orvel_pch_targets_in(${sub} sub_targets)
        list(APPEND targets ${sub_targets})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(orvel_use_precompiled_headers)
    if(NOT ORVEL_PCH)
        return()
    endif()
    set(stub ${PROJECT_BINARY_DIR}/orvel_pch_stub.cpp)
    file(CONFIGURE OUTPUT ${stub} CONTENT "// Builds the precompiled header of its target.\n")

    add_library(orvel_pch OBJECT ${stub})
    target_link_libraries(orvel_pch PRIVATE Qt6::Core orvel_reactive orvel_warnings)
    target_precompile_headers(orvel_pch PRIVATE ${ORVEL_PCH_HEADERS})

    if(TARGET orvel_test_main)
        find_package(GTest REQUIRED) # its targets are visible only where it was looked for
        add_library(orvel_test_pch OBJECT ${stub})
        target_link_libraries(orvel_test_pch PRIVATE Qt6::Core orvel_reactive GTest::gmock orvel_warnings)
        target_precompile_headers(orvel_test_pch PRIVATE ${ORVEL_TEST_PCH_HEADERS})
    endif()

    orvel_pch_targets_in(${PROJECT_SOURCE_DIR} targets)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        get_target_property(opted_out ${target} ORVEL_NO_PCH)
        if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$"
           OR target MATCHES "^orvel_(test_)?pch$" OR opted_out)
            continue()
        endif()
        # Only our own Qt targets: others lack the definitions or the warning flags (-Wpedantic
        # changes a predefined macro) the header was built with.
        get_target_property(direct ${target} LINK_LIBRARIES)
        orvel_pch_linked_targets(${target} linked)
        if(NOT orvel_warnings IN_LIST direct OR NOT Qt6::Core IN_LIST linked)
            continue()
        endif()
        if(orvel_test_main IN_LIST linked AND GTest::gmock IN_LIST linked)
            target_precompile_headers(${target} REUSE_FROM orvel_test_pch)
        else()
            target_precompile_headers(${target} REUSE_FROM orvel_pch)
        endif()
    endforeach()
endfunction()
