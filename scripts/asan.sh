#!/usr/bin/env bash
# AddressSanitizer + UndefinedBehaviorSanitizer run of the test suite: builds
# into build-asan, runs the tests on a private session bus and fails on any
# report, from the test programs and from the server processes they start alike
# (each process writes its reports to a file of its own, report.<pid>). Leaks
# are not checked: Qt and fontconfig keep their process-wide caches to the end.
# Warnings are not errors here: with the instrumentation GCC's flow analysis
# reports faults that are not there (-Wrestrict, -Wmaybe-uninitialized inside
# the standard library); the plain build of CI keeps -Werror.
#   scripts/asan.sh [--core] [ctest -R regex]
# --core builds and runs only the tests of the platform layer and of the
# document's three libraries (stores, model and formats, parameters), with
# what they link, into build-asan-core: the part of the tree where memory is
# handled by hand (the pair file's reads, the row stores, the registry and
# profile readers, the window layer), at a fraction of the whole build's
# time; CI runs this one (.ci/run).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
core=0
if [[ ${1:-} == --core ]]; then
    core=1
    shift
fi
default_build=$root/build-asan
[[ $core -eq 1 ]] && default_build=$root/build-asan-core
build=${QUILLON_ASAN_BUILD_DIR:-$default_build}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLON_ASAN=ON \
    -DQUILLON_WERROR=OFF "${launcher[@]}" >/dev/null
filter=()
if [[ $core -eq 1 ]]; then
    # The test programs of tests/platform (not its web views: they need the
    # whole browser engine) and of tests/client/modules/{store,data,param}.
    mapfile -t targets < <(ninja -C "$build" -t targets all |
        sed -n 's/^\(test_platform_[A-Za-z0-9]*\|test_platform_automation_[A-Za-z0-9]*\|test_client_modules_\(store\|data\|param\)_[A-Za-z0-9]*\): phony$/\1/p' |
        sort -u)
    [[ ${#targets[@]} -gt 0 ]] || { echo "asan: no core test targets found" >&2; exit 1; }
    cmake --build "$build" --target "${targets[@]}" automation_factory_server broadcast_sender quillon_stage_data -- -k 0
    pattern="^($(IFS='|'; echo "${targets[*]}"))\\."
    [[ $# -gt 0 ]] && pattern="$pattern.*$1"
    filter=(-R "$pattern")
else
    cmake --build "$build" -- -k 0
    [[ $# -gt 0 ]] && filter=(-R "$1")
fi

logs=$build/asan-logs
rm -rf "$logs"
mkdir -p "$logs"
# The web view's engine (Qt WebEngine, not built here) frees objects through
# a base of another size, which ASan reports in every workbench process.
export ASAN_OPTIONS="detect_leaks=0 new_delete_type_mismatch=0 log_path=$logs/report abort_on_error=0 strict_string_checks=1 detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1 halt_on_error=1 log_path=$logs/report"
export QT_QPA_PLATFORM=offscreen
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
