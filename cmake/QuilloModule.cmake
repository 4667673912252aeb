# Libraries and test programs compile their sources in batches (CMake's unity build): one compiler run over
# several sources reads the headers, the precompiled header and the templates that they share once per
# batch instead of once per source, and for most sources that is most of their compile time. Whatever a
# source declares reaches the sources after it in its batch, so two sources of a target never define the
# same name at namespace scope, not even in their unnamed namespaces: a clash is a compile error. Where a
# source's file-local helpers would clash, they take names of their own, or they live in a namespace
# named by QUILLO_UNITY_ID (a name of the source's own in a batch) inside the unnamed namespace:
#
#   namespace {
#   namespace QUILLO_UNITY_ID {
#   ...
#   }  // namespace QUILLO_UNITY_ID
#   }  // namespace
#
# CMake compiles a source with compile options, definitions or include folders of its own (or marked
# SKIP_UNITY_BUILD_INCLUSION) on its own.
set(QUILLO_UNITY_BATCH_SIZE 12 CACHE STRING "Sources compiled together in one batch (1: each on its own)")

# quillo_unity_build(<target>)
#   Compiles the target's sources in batches of QUILLO_UNITY_BATCH_SIZE.
function(quillo_unity_build target)
  if(QUILLO_UNITY_BATCH_SIZE GREATER 1)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH
                          UNITY_BUILD_BATCH_SIZE ${QUILLO_UNITY_BATCH_SIZE} UNITY_BUILD_UNIQUE_ID QUILLO_UNITY_ID)
    # GCC takes a source included in a batch for a header, and warns of its classes that hold a type of its
    # unnamed namespace, which is a fault only in a header that several sources include.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# quillo_module(<target> [LINK <libs>...])
#   One library target from every .cpp file in the calling folder and its subfolders (the folder's main.cpp
#   excepted: it belongs to an executable). Headers are included as
#   "<folder path from the project root>/<file>.h".
function(quillo_module target)
  cmake_parse_arguments(ARG "" "" "LINK" ${ARGN})
  # Sources in subfolders belong to the module too, unless a subfolder is a target of its own (it has a
  # CMakeLists.txt).
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/main\\.cpp$")
  file(GLOB_RECURSE own_lists "${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt")
  foreach(list_file IN LISTS own_lists)
    get_filename_component(own_dir "${list_file}" DIRECTORY)
    list(FILTER sources EXCLUDE REGEX "^${own_dir}/")
  endforeach()
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${target} PUBLIC ${ARG_LINK})
    quillo_unity_build(${target})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${target} INTERFACE ${ARG_LINK})
  endif()
endfunction()

# quillo_test(<name> LABEL <label> [LINK <libs>...])
#   One test executable (test_<name>) from every .cpp file in the calling folder, its tests labelled
#   <label> for `ctest -L <label>`. Tests run from the folder, so fixtures/ can be read relatively;
#   QUILLO_SOURCE_DIR and QUILLO_TEST_DIR name the project root and the test folder. The main bundle of a
#   test program falls back to the application's resources as the build tree holds them.
function(quillo_test name)
  cmake_parse_arguments(ARG "LIVE;WAYLAND" "LABEL" "LINK" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  add_executable(test_${name} ${sources})
  target_link_libraries(test_${name} PRIVATE ${ARG_LINK} quillo_test_support quillo_test_resources GTest::gtest
                        GTest::gmock GTest::gtest_main)
  # ctest starts a test program once per test. Linked at a fixed address, it starts without applying the
  # million or so relocations that a position-independent sanitized program of this size carries.
  target_link_options(test_${name} PRIVATE -no-pie)
  if(ARG_LIVE)
    # Read by gtest_discover_tests below: every run of the program, discovery included, goes through it.
    set(session_script live_session.sh)
    if(ARG_WAYLAND)
      set(session_script live_wayland_session.sh)
    endif()
    set_property(TARGET test_${name} PROPERTY CROSSCOMPILING_EMULATOR
                 "${PROJECT_SOURCE_DIR}/tests/support/${session_script}")
    target_link_libraries(test_${name} PRIVATE quillo_live_test_support)
  endif()
  # On the program rather than on the sources that name them: a source with definitions of its own would
  # be compiled outside its batch.
  target_compile_definitions(test_${name} PRIVATE QUILLO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                             QUILLO_TEST_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
  set(tests_views OFF)
  foreach(source IN LISTS sources)
    file(READ "${source}" text)
    if(text MATCHES "#include \"(platform/ui|Quillo|MarkdownRender/views|Roadmap|Introspect)/")
      set(tests_views ON)
    endif()
  endforeach()
  # The shared precompiled headers (tests/support/CMakeLists.txt), the view layer's for programs that test
  # views. Live test programs are built with the desktop libraries' own options and compile without.
  if(NOT ARG_LIVE)
    # Some libraries bring -pthread (and with it _REENTRANT) and some do not; every program and both
    # headers are compiled with it, so that the headers fit all.
    target_compile_options(test_${name} PRIVATE -pthread)
    if(tests_views)
      target_precompile_headers(test_${name} REUSE_FROM quillo_view_test_pch)
    else()
      target_precompile_headers(test_${name} REUSE_FROM quillo_test_pch)
    endif()
  endif()
  # The limit is generous: a sanitizer build on a busy two-core machine runs the heaviest suites (the decoder
  # fuzz, the whole program) several times slower than a quiet one.
  # A live test skipped for want of a session shows as skipped in ctest, not as passed. A live test runs an
  # X server, a window manager and the session's buses beside the program, and spends most of its time
  # waiting on what they show at a person's pace (about a third of a core on average): it counts as one of
  # ctest's parallel jobs, and a case that a loaded machine keeps from answering in time is run once more
  # in a fresh session (tests/support/live_session.sh).
  set(live_properties "")
  if(ARG_LIVE)
    set(live_properties SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
  endif()
  quillo_unity_build(test_${name})
  # Nothing a test does may touch the user's own settings.
  set(environment "XDG_CONFIG_HOME=${PROJECT_BINARY_DIR}/test-config")
  if(ARG_LIVE)
    # Each live case runs in a session of its own (tests/support/live_session.sh), so each is a test.
    gtest_discover_tests(test_${name} DISCOVERY_MODE PRE_TEST
                         WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}"
                         PROPERTIES LABELS ${ARG_LABEL} TIMEOUT 300 ${live_properties}
                         ENVIRONMENT "${environment}")
  else()
    # A suite keeps a core busy for as long as it runs, a live case about a third of one: ctest is given
    # twice the cores as slots (scripts/test.sh) and a suite takes two of them, so live cases wait beside
    # the suites instead of taking a core each.
    quillo_add_suite_tests(test_${name} WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}"
                           PROPERTIES LABELS ${ARG_LABEL} TIMEOUT 300 PROCESSORS 2 ENVIRONMENT "${environment}")
  endif()
endfunction()

# quillo_live_test(<name> LABEL <label> [LINK <libs>...])
#   A test program that works with a live desktop (an X server, its window manager, the session and
#   accessibility buses, other programs' windows). Like quillo_test, but every run of the program, test
#   discovery included, goes through tests/support/live_session.sh: each test case runs in a private
#   session of its own (Xvfb on a free display, openbox, dbus-run-session, a temporary HOME and XDG
#   folders), and every process started inside it ends with it. A case that fails (not by a crash or a
#   sanitizer's report) runs once more in a fresh session and fails only when it fails again. Such tests begin with
#   QUILLO_REQUIRE_LIVE_SESSION() from tests/support/live/live_session.h, which skips them with the reason
#   where no session could start (and refuses to run them outside the wrapper, so they never type into or
#   grab keys of a real desktop); the same header starts fixture programs and waits, with a deadline, for
#   what they show. Fixture programs of the test (in C, in fixtures/) are built with quillo_live_fixture.
function(quillo_live_test name)
  quillo_test(${name} LIVE ${ARGN})
endfunction()

# quillo_live_wayland_test(<name> LABEL <label> [LINK <libs>...])
#   The same in a Wayland session (tests/support/live_wayland_session.sh): a headless mutter with XWayland
#   in place of Xvfb and openbox. Such tests begin with QUILLO_REQUIRE_LIVE_WAYLAND_SESSION().
function(quillo_live_wayland_test name)
  quillo_test(${name} LIVE WAYLAND ${ARGN})
endfunction()

# quillo_live_fixture(<test name> <fixture name> [<source> [LINK <libs>...]])
#   A small program that a live test starts (a GTK window with text fields, ...), built beside the test
#   program from <source>, or one that tests/support/live already builds (text_editor: a text view, an
#   entry and a password entry; see its source in tests/support/live/fixtures). The test finds it through
#   the compile definition QUILLO_FIXTURE_<FIXTURE NAME> (upper case, dashes as underscores), the
#   program's path.
function(quillo_live_fixture test fixture)
  cmake_parse_arguments(ARG "" "" "LINK" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    add_executable(${fixture} ${ARG_UNPARSED_ARGUMENTS})
    target_link_libraries(${fixture} PRIVATE ${ARG_LINK})
  endif()
  add_dependencies(test_${test} ${fixture})
  string(TOUPPER "${fixture}" definition)
  string(REPLACE "-" "_" definition "${definition}")
  target_compile_definitions(test_${test} PRIVATE QUILLO_FIXTURE_${definition}="$<TARGET_FILE:${fixture}>")
endfunction()

# quillo_bench(<name> [LINK <libs>...])
#   One Google Benchmark program (bench_<name>) from every .cpp file in the calling folder.
function(quillo_bench name)
  cmake_parse_arguments(ARG "" "" "LINK" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  add_executable(bench_${name} ${sources})
  target_link_libraries(bench_${name} PRIVATE ${ARG_LINK} benchmark::benchmark benchmark::benchmark_main)
  target_compile_definitions(bench_${name} PRIVATE QUILLO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                                    QUILLO_BENCH_FONTS="${PROJECT_BINARY_DIR}/bench/fonts.conf")
endfunction()
