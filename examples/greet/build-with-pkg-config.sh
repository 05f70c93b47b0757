#!/usr/bin/env bash
# Builds greet without CMake, on the pkg-config modules of the installed
# orchard libraries: build-with-pkg-config.sh OUTDIR
set -eu
src=$(cd "$(dirname "$0")" && pwd)
out=$1
# pkg-config writes a blank inside a path (an install prefix with a space)
# as "\ ": read splits its words at the other blanks only, into arrays.
read -a cflags <<<"$(pkg-config --cflags orchard-flag orchard-grove)"
read -a libs <<<"$(pkg-config --libs orchard-flag orchard-grove)"
# The modules name no language standard: choose C++20 or later here.
cflags+=(-std=c++20)
c++ "${cflags[@]}" -I"$src" -DORCHARD_PACKAGE='"acme/words"' -c "$src/words/words.cc" -o "$out/words.o"
for file in main color stamps; do
  c++ "${cflags[@]}" -I"$src" -c "$src/$file.cc" -o "$out/$file.o"
done
c++ -o "$out/greet" "$out/main.o" "$out/color.o" "$out/stamps.o" "$out/words.o" "${libs[@]}"
