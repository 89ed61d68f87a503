# Shared build helpers: warnings, sanitizers, precompiled headers and source globbing per layer.

if(QUILL_SANITIZE)
  add_compile_options(-fsanitize=${QUILL_SANITIZE} -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${QUILL_SANITIZE})
endif()

# Every build carries the hardening Debian's own packages are built with (what dpkg-buildflags gives, with bind-now):
# a stack protector, format checks, fortified C library calls (they need the optimiser, and would hide what a
# sanitizer finds) and relocations made read-only and bound at start.
add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
if(NOT QUILL_SANITIZE)
  add_compile_options($<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
endif()
add_link_options(-Wl,-z,relro -Wl,-z,now)
# No path of the machine that built it goes into a binary: the source and build folders are named "." (in file names
# of macros and in debug information), so that a build elsewhere gives the same bytes.
add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=.)

# The Qt set of the layers below the widgets (platform interfaces, model, core, services, transfer): no widgets.
add_library(quill_qt_domain INTERFACE)
target_link_libraries(quill_qt_domain INTERFACE Qt6::Core Qt6::Gui Qt6::Concurrent Qt6::Network)
target_compile_definitions(quill_qt_domain INTERFACE QT_NO_KEYWORDS QT_NO_FOREACH)

# The Qt set of the widget layers and the application: one precompiled header serves them all.
add_library(quill_qt INTERFACE)
target_link_libraries(quill_qt INTERFACE
  quill_qt_domain Qt6::Widgets Qt6::Network Qt6::DBus Qt6::Svg Qt6::Xml)

option(QUILL_WERROR "Treat compiler warnings as errors (CI turns this on)" OFF)
function(quill_warnings target)
  # A switch over an enum that misses one of its cases does not build, in every build: a case added to an enum
  # (a tile kind, a setting's choice) without its line where the enum is spelled out stops the build there.
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter -Wshadow -Wnon-virtual-dtor
    -Woverloaded-virtual -Werror=switch)
  if(QUILL_WERROR)
    # g++ reports maybe-uninitialized by what the optimiser inlines, with false positives: it stays a warning.
    target_compile_options(${target} PRIVATE -Werror -Wno-error=maybe-uninitialized)
  endif()
  if(QUILL_SANITIZE)
    # With the sanitizers' checks inlined, g++ 12 takes the members of std::variant and of Qt's containers for maybe
    # uninitialized, inside the library headers; the ordinary build still reports the warning for our own code.
    target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized)
  endif()
endfunction()

# Precompiled headers: one for GlintrowKit (QtCore only), one for the layers below the widgets (no <QtWidgets>), one
# for the widget layers and the application, one for tests.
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
