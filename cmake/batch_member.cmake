# cmake -DSOURCE=<source> -DCOPY=<copy> -DNAMESPACE=<name> -DSHOWN_PATH=<path> -P batch_member.cmake
#   The copy of a test source that a batch includes (see cmake/QuilloBatches.cmake): the same text, its
#   unnamed namespaces named <name>, so that the helpers of different sources never meet in one batch; line
#   numbers and the file name in messages stay those of the source. Written only when it changes.
#
#   Where the source has code after its unnamed namespace (tests outside it that use its helpers), the named
#   namespace is also used where the unnamed one stood, as an unnamed namespace is: its names then reach the
#   sources after it in the batch too.
file(READ "${SOURCE}" text)
set(opening "namespace ${NAMESPACE} {")
string(FIND "${text}" "\n}  // namespace\n" end)
if(end GREATER_EQUAL 0)
  string(SUBSTRING "${text}" ${end} -1 rest)
  # What follows, without blank lines, comments, preprocessor lines and the ends of namespaces.
  string(REGEX REPLACE "\n[ \t]*(//[^\n]*|#[^\n]*|}[ \t]*(//[^\n]*)?)?" "\n" rest "${rest}")
  string(STRIP "${rest}" rest)
  if(NOT rest STREQUAL "")
    # On the same line, so that the lines keep their numbers.
    set(opening "namespace ${NAMESPACE} {} using namespace ${NAMESPACE}; ${opening}")
  endif()
endif()
string(REGEX REPLACE "(^|\n)([ \t]*)namespace[ \t]*{" "\\1\\2${opening}" text "${text}")
set(text "#line 1 \"${SHOWN_PATH}\"\n${text}")
if(EXISTS "${COPY}")
  file(READ "${COPY}" written)
  if(written STREQUAL text)
    return()
  endif()
endif()
file(WRITE "${COPY}" "${text}")
