# varnix_module_part(<folder> <sources>...)
#
# One object library per module folder (varnix_<folder>), compiled with hidden visibility and our
# warnings; its objects go into the varnix_core static library.
function(varnix_module_part folder)
    add_library(varnix_${folder} OBJECT ${ARGN})
    target_link_libraries(varnix_${folder} PUBLIC varnix_host PRIVATE varnix_warnings)
    set_target_properties(varnix_${folder} PROPERTIES
        CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    set_property(GLOBAL APPEND PROPERTY VARNIX_CORE_PARTS varnix_${folder})
endfunction()
