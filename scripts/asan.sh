#!/usr/bin/env bash
# AddressSanitizer + UndefinedBehaviorSanitizer run of the whole test suite:
# builds every target into build-asan, runs the suite on a private session bus
# and fails on any report, from the test programs and from the server
# processes they start alike (each process writes its reports to a file of its
# own, report.<pid>). Leaks are not checked: Qt and fontconfig keep their
# process-wide caches to the end. Warnings are not errors here: with the
# instrumentation GCC's flow analysis reports faults that are not there
# (-Wrestrict, -Wmaybe-uninitialized inside the standard library); the plain
# build of CI keeps -Werror.
#   scripts/asan.sh [ctest -R regex]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUILLON_ASAN_BUILD_DIR:-$root/build-asan}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLON_ASAN=ON \
    -DQUILLON_WERROR=OFF "${launcher[@]}" >/dev/null
cmake --build "$build" -- -k 0

logs=$build/asan-logs
rm -rf "$logs"
mkdir -p "$logs"
# The web view's engine (Qt WebEngine, not built here) frees objects through
# a base of another size, which ASan reports in every workbench process.
export ASAN_OPTIONS="detect_leaks=0 new_delete_type_mismatch=0 log_path=$logs/report abort_on_error=0 strict_string_checks=1 detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1 halt_on_error=1 log_path=$logs/report"
export QT_QPA_PLATFORM=offscreen
filter=()
[[ $# -gt 0 ]] && filter=(-R "$1")
status=0
(cd "$build" && dbus-run-session -- ctest "${filter[@]}" -j "$(nproc)" --timeout 600 --output-on-failure) || status=$?

reports=("$logs"/report.*)
[[ -e ${reports[0]} ]] || reports=()
for r in "${reports[@]}"; do
    echo "--- $r"
    cat "$r"
done
echo "asan: suite $([[ $status -eq 0 ]] && echo passed || echo FAILED); ${#reports[@]} process(es) with reports"
[[ $status -eq 0 && ${#reports[@]} -eq 0 ]]
