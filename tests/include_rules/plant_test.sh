#!/usr/bin/env bash
# plant_test.sh CXX FLAG... -- good=HEADER... bad=HEADER...
# Compiles one line, #include "HEADER", with CXX and FLAGs (a library's
# include path): each good header must compile, each bad one must not.
set -u
cxx=$1
shift
flags=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  flags+=("$1")
  shift
done
shift
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
for case in "$@"; do
  kind=${case%%=*}
  header=${case#*=}
  printf '#include "%s"\n' "$header" >"$scratch/plant.cpp"
  if "$cxx" -std=c++20 -fsyntax-only "${flags[@]}" "$scratch/plant.cpp" 2>"$scratch/errors"; then
    compiled=yes
  else
    compiled=no
  fi
  if [ "$kind" = good ] && [ $compiled = no ]; then
    echo "FAIL: $header, which the library may include, does not compile:"
    head -5 "$scratch/errors"
    status=1
  elif [ "$kind" = bad ] && [ $compiled = yes ]; then
    echo "FAIL: $header, which the library may not include, compiles"
    status=1
  elif [ "$kind" = bad ] && ! grep -q "No such file\|file not found" "$scratch/errors"; then
    echo "FAIL: $header fails for another reason than not being found:"
    head -5 "$scratch/errors"
    status=1
  else
    echo "ok: $kind $header"
  fi
done
exit $status
