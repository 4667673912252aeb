# quillo_add_suite_tests(<target> LABELS <labels>... [PROPERTIES <properties>...] [WORKING_DIRECTORY <dir>])
#   One ctest test per GoogleTest suite of a test program, named after the suite and running the suite's
#   cases in one start of the program (--gtest_filter=<suite>.*). Starting a sanitized program costs far
#   more than most cases, so a program started once per suite rather than once per case saves most of a
#   test run. The suites are listed when ctest runs (like gtest_discover_tests' PRE_TEST mode), again only
#   when the program was built anew.
function(quillo_add_suite_tests target)
  cmake_parse_arguments(ARG "" "WORKING_DIRECTORY" "PROPERTIES" ${ARGN})
  set(list_script "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
  set(suites_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  # The properties as arguments of set_tests_properties, each quoted.
  set(properties "")
  foreach(property IN LISTS ARG_PROPERTIES)
    string(REPLACE "\"" "\\\"" property "${property}")
    string(APPEND properties " [==[${property}]==]")
  endforeach()
  file(GENERATE OUTPUT "${list_script}" CONTENT
"set(program [==[$<TARGET_FILE:${target}>]==])
set(suites_file [==[${suites_file}]==])
set(working_directory [==[${ARG_WORKING_DIRECTORY}]==])
if(NOT EXISTS \"\${program}\")
  add_test([==[${target}_NOT_BUILT]==] [==[${target}_NOT_BUILT]==])
  return()
endif()
if(NOT EXISTS \"\${suites_file}\" OR \"\${program}\" IS_NEWER_THAN \"\${suites_file}\")
  execute_process(COMMAND \"\${program}\" --gtest_list_tests WORKING_DIRECTORY \"\${working_directory}\"
                  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR \"${target} could not list its tests (\${result}):\\n\${listing}\${errors}\")
  endif()
  string(REPLACE \";\" \"\\\\;\" listing \"\${listing}\")
  string(REPLACE \"\\n\" \";\" lines \"\${listing}\")
  set(content \"\")
  foreach(line IN LISTS lines)
    # A suite's line starts in the first column and ends in a dot (a comment may follow a typed suite).
    if(line MATCHES \"^([^ #][^ ]*)\\\\.( *#.*)?$\")
      set(suite \"\${CMAKE_MATCH_1}\")
      string(APPEND content \"add_test([==[\${suite}]==] [==[\${program}]==] [==[--gtest_filter=\${suite}.*]==])\\n\")
      string(APPEND content \"set_tests_properties([==[\${suite}]==] PROPERTIES WORKING_DIRECTORY [==[\${working_directory}]==]${properties})\\n\")
    endif()
  endforeach()
  file(WRITE \"\${suites_file}\" \"\${content}\")
endif()
include(\"\${suites_file}\")
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${list_script}")
endfunction()
