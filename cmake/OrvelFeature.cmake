# orvel_add_feature(<folder> URI <Orvel.Name> [LIBS ...])
# Builds one feature folder of src/app as the static library orvel_<folder> and the QML module <uri>
# (plugin target orvel_<folder>plugin): every *.h and *.cpp of the folder, every qml/*.qml view.
# C++ types marked QML_ELEMENT register in the module; views import it by its URI.
function(orvel_add_feature folder)
    cmake_parse_arguments(ARG "" "URI" "LIBS" ${ARGN})
    set(dir ${CMAKE_CURRENT_SOURCE_DIR})
    file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.h ${dir}/*.cpp)
    file(GLOB views RELATIVE ${dir} CONFIGURE_DEPENDS ${dir}/qml/*.qml)
    set(target orvel_${folder})
    qt_add_library(${target} STATIC)
    set_target_properties(${target} PROPERTIES AUTOMOC ON)
    target_sources(${target} PRIVATE ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src ${dir}/.. PRIVATE ${dir})
    target_link_libraries(${target} PUBLIC Qt6::Core Qt6::Gui Qt6::Qml Qt6::Quick ${ARG_LIBS}
                                    PRIVATE orvel_warnings)
    string(REPLACE "." "/" module_path ${ARG_URI})
    qt_add_qml_module(${target}
        URI ${ARG_URI}
        VERSION 1.0
        RESOURCE_PREFIX /qt/qml
        OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/qml/${module_path}
        QML_FILES ${views})
    target_link_libraries(${target}plugin PRIVATE orvel_warnings)
endfunction()
