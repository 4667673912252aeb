#!/usr/bin/env bash
# The compiler launcher of targets whose sources are compiled in batches (see cmake/QuilloBatches.cmake):
# runs the compile command it is given. A batch that does not compile as one is compiled in parts: the
# source that the first error is in (or comes from) is compiled on its own, from its own file, and the
# rest again as one, until all compile; the objects of the parts are joined into the batch's object. A
# source that does not compile on its own fails the build with the compiler's own messages.
set -uo pipefail

args=("$@")
source="" object="" depfile=""
for ((i = 0; i < ${#args[@]} - 1; i++)); do
  case "${args[i]}" in
    -c) source=${args[i + 1]} ;;
    -o) object=${args[i + 1]} ;;
    -MF) depfile=${args[i + 1]} ;;
  esac
done
case "$source" in
  *.batch.cxx) ;;
  *) exec "$@" ;;
esac

size=$(sed -n 's|^#define QUILLO_BATCH_SIZE \([0-9][0-9]*\)$|\1|p' "$source")
messages=$(mktemp)
trap 'rm -f "$messages"' EXIT

# Compiles the sources of the batch in the bit set $1 into $object.$1 (and its dependency file); the
# messages go to $messages. Further arguments are added to the command.
compile() {
  local part=$1 command=() i
  shift
  for ((i = 0; i < ${#args[@]}; i++)); do
    command+=("${args[i]}")
    case "${args[i]}" in
      -o | -MF) command+=("${args[i + 1]}.$part"); ((i++)) ;;
    esac
  done
  "${command[@]}" -DQUILLO_BATCH_PART="$part" "$@" 2>"$messages"
}

# The whole batch first, stopping at its first error.
all=$(((1 << size) - 1))
if "$@" -Wfatal-errors 2>"$messages"; then
  cat "$messages" >&2
  exit 0
fi

# The source the first error is in or comes from: the batch's line that includes it is the last line of
# the batch that the messages name up to the error.
culprit() {
  local line
  line=$(awk '{ print } / error: / { exit }' "$messages" | grep -o "$(basename "$source"):[0-9]*" | tail -n1 |
    cut -d: -f2)
  [ -n "$line" ] || return 1
  sed -n "1,${line}s|^// source \([0-9][0-9]*\):.*|\1|p" "$source" | tail -n1
}

rest=$all parts=() status=0
while :; do
  alone=$(culprit)
  if [ -z "$alone" ] || [ $((rest >> alone & 1)) -eq 0 ]; then
    cat "$messages" >&2  # an error of the batch itself
    status=1
    break
  fi
  echo "note: $source: source $alone ($(sed -n "s|^// source $alone: ||p" "$source")) is compiled on its own:" \
    "$(grep -m1 'error' "$messages")" >&2
  if ! compile $((1 << alone)); then
    cat "$messages" >&2
    status=1
    break
  fi
  cat "$messages" >&2
  parts+=($((1 << alone)))
  rest=$((rest & ~(1 << alone)))
  [ "$rest" -eq 0 ] && break
  if compile "$rest" -Wfatal-errors; then
    cat "$messages" >&2
    parts+=("$rest")
    break
  fi
done

objects=() dependencies=()
for part in "${parts[@]}"; do
  objects+=("$object.$part")
  dependencies+=("$depfile.$part")
done
if [ "$status" -eq 0 ]; then
  ld -r -o "$object" "${objects[@]}" || status=1
fi
if [ "$status" -eq 0 ] && [ -n "$depfile" ]; then
  # One rule: the batch's object depends on everything any part read.
  {
    printf '%s:' "$object"
    for file in "${dependencies[@]}"; do sed -e '1s/^[^:]*://' -e 's/\\$//' "$file" | tr '\n' ' '; done
    echo
  } >"$depfile"
fi
rm -f "${objects[@]}" "${dependencies[@]}"
exit "$status"
