#!/usr/bin/env bash
# Compiles the program once more with clang++ (Release, warnings as errors, no tests), so the tree
# stays buildable with both compilers. QH_CLANG_BUILD_DIR picks another build folder.
source "$(dirname "$0")/common.sh"

ensure_packages build clang
build_dir="${QH_CLANG_BUILD_DIR:-$QH_ROOT/build/clang}"
CXX=clang++ build "$build_dir" -DCMAKE_BUILD_TYPE=Release -DQUILLHAVEN_TESTS=OFF -DQUILLHAVEN_WERROR=ON
