# varnix_module_layer(<name> SOURCES <files>... [BELOW <layers>...])
#
# One static library per module layer (varnix_<name>), compiled with hidden visibility and our
# warnings. It links only the layers BELOW it and the neutral libraries (publicly, so that its
# users get them too); the order itself is written down in ARCHITECTURE.md and checked over the #include
# lines by scripts/check-layers.py.
#
# Each layer also gets a link check: a shared library made of the layer and everything below it,
# linked with --no-undefined, so that a call into a higher layer fails the build even when no test
# happens to pull in the object file that makes it.
function(varnix_module_layer name)
    cmake_parse_arguments(ARG "" "" "SOURCES;BELOW" ${ARGN})
    set(target varnix_${name})
    add_library(${target} STATIC ${ARG_SOURCES})
    target_link_libraries(${target} PUBLIC varnix_host shading_model ${ARG_BELOW} PRIVATE varnix_warnings)
    set_target_properties(${target} PROPERTIES
        CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    set_property(GLOBAL APPEND PROPERTY VARNIX_MODULE_LAYERS ${target})

    set(closure ${target})
    foreach(lower IN LISTS ARG_BELOW)
        get_target_property(lower_closure ${lower} VARNIX_LAYER_CLOSURE)
        list(APPEND closure ${lower_closure})
    endforeach()
    list(REMOVE_DUPLICATES closure)
    set_target_properties(${target} PROPERTIES VARNIX_LAYER_CLOSURE "${closure}")

    add_library(${target}_link_check SHARED ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
    varnix_link_whole(${target}_link_check PRIVATE ${closure})
    target_link_options(${target}_link_check PRIVATE -Wl,--no-undefined)
endfunction()

# varnix_link_whole(<target> <PRIVATE|INTERFACE> <layers>...)
#
# Links every object file of the given layer archives into <target>, whether or not anything
# names it: servers register themselves from static initialisers. Written as raw linker flags
# rather than CMake's WHOLE_ARCHIVE feature, which refuses an archive that also reaches the link
# the ordinary way (a test support library linking the framework, say); the linker itself takes
# both.
function(varnix_link_whole target scope)
    set(files)
    foreach(layer IN LISTS ARGN)
        list(APPEND files $<TARGET_FILE:${layer}>)
    endforeach()
    target_link_libraries(${target} ${scope}
        -Wl,--whole-archive ${files} -Wl,--no-whole-archive ${ARGN})
endfunction()
