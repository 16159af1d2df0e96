#!/usr/bin/env bash
# check_test.sh SOURCE_DIR: scripts/check-includes passes on a copy of the
# tree, and fails, naming the file, on each stray include planted in it.
set -u
source_dir=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp -r "$source_dir/src" "$scratch/src"
check="$source_dir/scripts/check-includes"
if ! out=$("$check" "$scratch"); then
  echo "FAIL: the untouched tree does not pass:"
  echo "$out"
  exit 1
fi
status=0
# FILE|LINE: each planted alone into a fresh copy of FILE.
while IFS='|' read -r file line; do
  [ -z "$file" ] && continue
  cp "$source_dir/$file" "$scratch/$file" 2>/dev/null || : >"$scratch/$file"
  printf '%s\n' "$line" >>"$scratch/$file"
  if out=$("$check" "$scratch"); then
    echo "FAIL: $line in $file passes"
    status=1
  elif ! grep -q "^$file:" <<<"$out"; then
    echo "FAIL: $line in $file is not named:"
    echo "$out"
    status=1
  else
    echo "ok: $line in $file"
  fi
  rm -f "$scratch/$file"
  cp "$source_dir/$file" "$scratch/$file" 2>/dev/null || :
done <<'PLANTS'
src/menu/planted.cpp|#include "tool_files.h"
src/menu/planted.cpp|#include "../machine/machine.h"
src/menu/planted.cpp|#include "machine/machine.h"
src/menu/planted.cpp|#include "files/files.h"
src/menu/planted.cpp|#include "install/install.h"
src/menu/planted.cpp|#include <SDL.h>
src/frame/frame.h|#include "host/host.h"
src/machine/planted.cpp|#include "menu/menu.h"
src/machine/planted.cpp|#include "install/install.h"
src/hardware/ports.h|#include "machine/machine.h"
src/formats/planted.cpp|#include <fstream>
src/formats/planted.cpp|#include <cstdio>
src/formats/planted.cpp|#include <filesystem>
src/formats/planted.cpp|#include "dcl/explode.h"
src/dcl/planted.cpp|#include <unistd.h>
src/dcl/planted.cpp|#include "formats/pcx.h"
src/files/planted.cpp|#include "machine/machine.h"
src/install/planted.cpp|#include "machine/machine.h"
src/host/planted.cpp|#include "tools/common/x.h"
src/frame/planted.cpp|#include "vorne_version.h"
PLANTS
exit $status
