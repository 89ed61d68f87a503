# Shared build helpers: warnings, sanitizers, precompiled headers and source globbing per layer.

if(QUILL_SANITIZE)
  add_compile_options(-fsanitize=${QUILL_SANITIZE} -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${QUILL_SANITIZE})
endif()

# Every target of the program links the same Qt set so that one precompiled header serves them all.
add_library(quill_qt INTERFACE)
target_link_libraries(quill_qt INTERFACE
  Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Network Qt6::DBus Qt6::Svg Qt6::Multimedia Qt6::Concurrent Qt6::Xml)
target_compile_definitions(quill_qt INTERFACE QT_NO_KEYWORDS QT_NO_FOREACH)

function(quill_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()

# One precompiled header for the program's targets, one for GlintrowKit (QtCore only), one for tests.
set(QUILL_PCH_DIR ${CMAKE_CURRENT_LIST_DIR})
function(quill_pch_base name headerfile)
  add_library(${name} STATIC ${QUILL_PCH_DIR}/pch_stub.cpp)
  target_precompile_headers(${name} PRIVATE ${headerfile})
endfunction()

# Collects the sources of a layer below the given folders (recursively), excluding sub-folders listed in EXCLUDE.
function(quill_collect_sources out)
  cmake_parse_arguments(ARG "" "" "DIRS;EXCLUDE" ${ARGN})
  set(result "")
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
    list(APPEND result ${found})
  endforeach()
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(FILTER result EXCLUDE REGEX "^${ex}/")
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()
