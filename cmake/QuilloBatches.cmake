# Libraries and test programs compile their sources in batches: every batch is one compiler run over
# several sources, so that the headers, the precompiled header and the templates they all use are read,
# instantiated and compiled once per batch instead of once per source. For most sources that shared part is
# most of their compile time.
#
# What a source declares reaches the sources after it in its batch. A test program's batch therefore
# includes copies of its test sources made at build time, whose unnamed namespaces carry names of their own
# (the source's file name), so that the helpers of different tests never meet; a library's batch includes
# its sources as they are. Whatever still clashes (a `using namespace` at file scope, a macro, a helper of
# the same name in two library sources, a test that uses its unnamed namespace's helpers from outside it) is
# caught by cmake/batch_compile.sh: a batch that does not compile as one is compiled in parts (the source of
# the first error on its own, from its own file, and the rest again as one), with a note naming the source,
# so that a clash costs time, never a failed build. A source that cannot share a batch is listed in
# QUILLO_BATCH_ALONE below (or marked SKIP_UNITY_BUILD_INCLUSION). Sources with compile options, flags or
# include folders of their own, and in test programs the sources not named *_test.cpp (shared worlds and
# fixtures, which use their unnamed namespaces from outside), are compiled on their own too.

# How many sources at most a batch holds: fewer compiler runs for more memory per run (1: no batches).
set(QUILLO_BATCH_SIZE 12 CACHE STRING "Sources compiled together in one batch (1: each on its own)")

# Sources that clash with another source of their target, each compiled on its own until the clash is gone
# (paths from the project root).
set(QUILLO_BATCH_ALONE
    # Helpers of the same name as in another source of the library.
    platform/appkit/global_event_monitor.cpp  # installedMonitors (event_monitor.cpp)
    platform/desktop/x11/global_input/xtest_typing.cpp  # event_flag (virtual_key_codes.cpp)
    platform/foundation/uuid.cpp  # hexValue (url.cpp)
    platform/render/renderer.cpp  # outset (reach_table.cpp)
    platform/ui/color.cpp  # combineHash (attributed_string.cpp, font.cpp)
    platform/ui/font.cpp
    MarkdownRender/styles/dynamic_color_theme.cpp  # em (checkbox_theme.cpp, standard_theme.cpp)
    MarkdownRender/styles/standard_theme.cpp
    Quillo/inline/native_gpt_engine.cpp  # copyActionNames (inline/accessibility_access.h)
    # Tests that use the helpers of their unnamed namespace from outside it.
    tests/MarkdownRender/styles/text_style_test.cpp)
list(TRANSFORM QUILLO_BATCH_ALONE PREPEND "${PROJECT_SOURCE_DIR}/")

# quillo_batch_sources(<target> [TESTS])
#   Replaces the target's sources by batches of them: with TESTS, its *_test.cpp sources, each through its
#   copy with named unnamed namespaces; else all of its sources, included as they are. Call it once all of
#   the target's sources and their properties are set (quillo_module and quillo_test defer it to the end of
#   the folder's CMakeLists.txt).
function(quillo_batch_sources target)
  cmake_parse_arguments(ARG "TESTS" "" "" ${ARGN})
  get_target_property(sources ${target} SOURCES)
  get_target_property(target_dir ${target} SOURCE_DIR)
  set(members "")
  set(kept "")
  foreach(source IN LISTS sources)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${target_dir}" NORMALIZE OUTPUT_VARIABLE path)
    set(alone OFF)
    if(path IN_LIST QUILLO_BATCH_ALONE)
      set(alone ON)
    endif()
    foreach(property IN ITEMS SKIP_UNITY_BUILD_INCLUSION COMPILE_OPTIONS COMPILE_FLAGS INCLUDE_DIRECTORIES
                              OBJECT_DEPENDS)
      get_source_file_property(value "${path}" ${property})
      if(value)
        set(alone ON)
      endif()
    endforeach()
    if(ARG_TESTS)
      set(pattern "_test\\.cpp$")
    else()
      set(pattern "\\.cpp$")
    endif()
    if(path MATCHES "${pattern}" AND NOT alone)
      list(APPEND members "${path}")
    else()
      list(APPEND kept "${source}")
    endif()
  endforeach()
  list(LENGTH members count)
  if(count LESS 2 OR QUILLO_BATCH_SIZE LESS 2)
    return()
  endif()

  # Batches of nearly equal size, the sources in their order.
  math(EXPR batch_count "(${count} + ${QUILLO_BATCH_SIZE} - 1) / ${QUILLO_BATCH_SIZE}")
  set(batch_dir "${CMAKE_CURRENT_BINARY_DIR}/batches")
  set(batch_files "")
  set(quote_dirs "")
  foreach(batch RANGE 1 ${batch_count})
    math(EXPR first "(${batch} - 1) * ${count} / ${batch_count}")
    math(EXPR end "${batch} * ${count} / ${batch_count}")
    math(EXPR size "${end} - ${first}")
    math(EXPR last_index "${size} - 1")
    set(batch_file "${batch_dir}/${target}_${batch}.batch.cxx")
    # A compile of a part of the batch (cmake/batch_compile.sh) names its sources in QUILLO_BATCH_PART, a
    # bit per source; a part of one source compiles the source itself.
    set(text "")
    string(APPEND text "// ${size} sources of ${target}, compiled as one (see cmake/QuilloBatches.cmake)\n"
                       "#define QUILLO_BATCH_SIZE ${size}\n"
                       "#ifndef QUILLO_BATCH_PART\n"
                       "#define QUILLO_BATCH_PART ((1LL << QUILLO_BATCH_SIZE) - 1)\n"
                       "#endif\n")
    set(copies "")
    set(namespaces "")
    foreach(index RANGE 0 ${last_index})
      math(EXPR at "${first} + ${index}")
      list(GET members ${at} source)
      # Paths relative to the build tree, as the compiler cache rewrites them, so that the batches of
      # different checkouts are the same text.
      file(RELATIVE_PATH shown "${PROJECT_BINARY_DIR}" "${source}")
      # Found through the project's include folder, which every target has.
      file(RELATIVE_PATH original "${PROJECT_SOURCE_DIR}" "${source}")
      set(included "${original}")
      if(ARG_TESTS)
        get_filename_component(file_name "${source}" NAME)
        get_filename_component(source_dir "${source}" DIRECTORY)
        list(APPEND quote_dirs "${source_dir}")
        string(MAKE_C_IDENTIFIER "${file_name}" namespace)
        string(REGEX REPLACE "_cpp$" "" namespace "${namespace}")
        if(namespace IN_LIST namespaces)
          string(APPEND namespace "_${index}")
        endif()
        list(APPEND namespaces "${namespace}")
        set(copy "${batch_dir}/${target}_${batch}/${index}_${file_name}")
        list(APPEND copies "${copy}")
        file(RELATIVE_PATH included "${batch_dir}" "${copy}")
        add_custom_command(
          OUTPUT "${copy}"
          COMMAND "${CMAKE_COMMAND}" -DSOURCE=${source} -DCOPY=${copy} -DNAMESPACE=${namespace}
                  -DSHOWN_PATH=${shown} -P "${PROJECT_SOURCE_DIR}/cmake/batch_member.cmake"
          DEPENDS "${source}" "${PROJECT_SOURCE_DIR}/cmake/batch_member.cmake"
          COMMENT "Preparing ${shown} for its batch"
          VERBATIM)
      endif()
      # The source's own definitions hold for it alone.
      get_source_file_property(definitions "${source}" COMPILE_DEFINITIONS)
      if(NOT definitions)
        set(definitions "")
      endif()
      set(define "")
      set(undefine "")
      foreach(definition IN LISTS definitions)
        if(definition MATCHES "^([A-Za-z_][A-Za-z0-9_]*)(=(.*))?$")
          if(CMAKE_MATCH_2)
            string(APPEND define "#define ${CMAKE_MATCH_1} ${CMAKE_MATCH_3}\n")
          else()
            string(APPEND define "#define ${CMAKE_MATCH_1} 1\n")
          endif()
          string(APPEND undefine "#undef ${CMAKE_MATCH_1}\n")
        endif()
      endforeach()
      if(included STREQUAL original)
        set(include "#include \"${original}\"\n")
      else()
        set(include "#if QUILLO_BATCH_PART == 1LL << ${index}\n#include \"${original}\"\n"
                    "#else\n#include \"${included}\"\n#endif\n")
      endif()
      string(APPEND text "\n// source ${index}: ${shown}\n"
                         "#if QUILLO_BATCH_PART >> ${index} & 1\n"
                         "${define}"
                         ${include}
                         "${undefine}"
                         "#endif\n")
    endforeach()
    file(GENERATE OUTPUT "${batch_file}" CONTENT "${text}" TARGET ${target})
    set_source_files_properties("${batch_file}" PROPERTIES GENERATED ON)
    if(copies)
      set_source_files_properties("${batch_file}" PROPERTIES OBJECT_DEPENDS "${copies}")
    endif()
    list(APPEND batch_files "${batch_file}")
  endforeach()

  set_property(TARGET ${target} PROPERTY SOURCES ${kept} ${batch_files})
  # A class of an included source whose members are of its unnamed namespace's types is no fault there.
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  # The copies include the headers beside their sources as the sources do ("picture_bytes.h").
  list(REMOVE_DUPLICATES quote_dirs)
  foreach(dir IN LISTS quote_dirs)
    target_compile_options(${target} PRIVATE "SHELL:-iquote \"${dir}\"")
  endforeach()
  get_target_property(launcher ${target} CXX_COMPILER_LAUNCHER)
  if(NOT launcher)
    set(launcher "")
  endif()
  set_property(TARGET ${target} PROPERTY CXX_COMPILER_LAUNCHER "${PROJECT_SOURCE_DIR}/cmake/batch_compile.sh"
                                                                ${launcher})
endfunction()
