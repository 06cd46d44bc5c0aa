#!/bin/sh
# Runs the grid benchmark once per case, each in a fresh process (see grid_bench.cpp).
set -e
bin="${1:-build}/bench/grid_bench"
for case in 'BM_ShowGrid/100$' 'BM_ShowGrid/100000$' 'BM_JumpToLast/100$' \
            'BM_JumpToLast/100000$' 'BM_Memory/100/' 'BM_Memory/100000/'; do
    "$bin" --benchmark_filter="$case" 2>/dev/null | grep '^BM_'
done
