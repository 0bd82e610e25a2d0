#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang, ASan and UBSan into
# build-fuzz/ and runs each for a given time, a few at once.
#   scripts/fuzz.sh [seconds per target, default 240] [target names...]
# QUILLON_FUZZ_JOBS targets run at once (default 4); QUILLON_FUZZ_BUILD_DIR
# moves the build folder. Each run keeps its corpus and findings in
# build-fuzz/fuzz-run/<target>/; the exit status is 1 when a target found something.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUILLON_FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${1:-240}
shift || true
jobs=${QUILLON_FUZZ_JOBS:-4}

bash "$root/scripts/setup.sh" clang libclang-rt-14-dev

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DQUILLON_FUZZ=ON "${launcher[@]}" >/dev/null
cmake --build "$build" --target quillon_fuzz -- -j "${QUILLON_FUZZ_BUILD_JOBS:-8}"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for exe in "$build"/fuzz/fuzz_*; do
    targets+=("$(basename "$exe" | sed 's/^fuzz_//')")
  done
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=0:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen QUILLON_NONINTERACTIVE=1

# One target: a working corpus grown from the seeds, findings beside it.
run_one() {
  local name=$1 dir="$build/fuzz-run/$1"
  mkdir -p "$dir/corpus" "$dir/findings" "$dir/tmp"
  rm -f "$dir/findings"/*
  local seeds="$root/fuzz/corpus/$name"
  [ -d "$seeds" ] || seeds=
  TMPDIR="$dir/tmp" "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 \
    -malloc_limit_mb=512 -max_len=65536 -print_final_stats=1 -artifact_prefix="$dir/findings/" \
    "$dir/corpus" ${seeds:+"$seeds"} >"$dir/log" 2>&1 || true
  rm -rf "$dir/tmp"
}

echo "fuzz: ${#targets[@]} targets, ${seconds}s each, $jobs at once"
for name in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
    wait -n || true
  done
  run_one "$name" &
done
wait

status=0
printf '%-14s %12s  %s\n' target runs result
for name in "${targets[@]}"; do
  dir="$build/fuzz-run/$name"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log" | tail -1)
  findings=$(ls "$dir/findings" 2>/dev/null | tr '\n' ' ')
  if [ -n "$findings" ]; then
    result="FINDING: $findings(log: $dir/log)"
    status=1
  elif [ -z "$runs" ]; then
    result="did not finish (log: $dir/log)"
    status=1
  else
    result="no finding"
  fi
  printf '%-14s %12s  %s\n' "$name" "${runs:-?}" "$result"
done
exit $status
