#!/usr/bin/env bash
# ThreadSanitizer run of the threaded tests: the engine server's (its worker
# thread and the dispatch thread), the platform's window and automation tests
# (posting from threads, the bus thread) and the document's (the pair file's
# parallel read, the imports' threads and row queue, the worker threads and
# the hand-off pieces, the stores' parallel appends) and the bookmark pane's
# worker (its passes while the model is edited, in the running workbench too) and the
# defined-word extraction's worker behind its progress dialog in the running workbench. Builds them into
# build-tsan, runs them on a private session bus and fails on any report, from
# the test programs and from the server processes they start alike. Not part
# of CI: the instrumented build and run take several minutes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUILLON_TSAN_BUILD_DIR:-$root/build-tsan}
tests=(test_servers_single_srvEngine test_servers_single_ploversrvDoc test_servers_single_qlnej2A
       test_platform_window test_platform_automation test_platform_automation_factory
       test_platform_automation_watch
       test_client_modules_data_dataNPairFile test_client_modules_data_dataNPairFileRanges
       test_client_modules_data_dataNRowQueue test_client_modules_data_dataNIo test_client_modules_data_dataNIoTagged
       test_client_modules_store_dataNWorkers test_client_modules_store_dataNHandOff
       test_client_modules_store_dataNSentList
       test_client_modules_bookmark_bookmarkWorker test_client_app_bookmarkPane
       test_client_app_veltoDefword)
helpers=(qlnej2A qlnje2A automation_factory_server)

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLON_TSAN=ON "${launcher[@]}" >/dev/null
cmake --build "$build" --target "${tests[@]}" "${helpers[@]}" quillon_stage_data

logs=$build/tsan-logs
rm -rf "$logs"
mkdir -p "$logs"
# Each process writes its reports to a file of its own (report.<pid>).
export TSAN_OPTIONS="suppressions=$root/scripts/tsan.supp log_path=$logs/report halt_on_error=0 second_deadlock_stack=1 ignore_noninstrumented_modules=1"
export QT_QPA_PLATFORM=offscreen
pattern="^($(IFS='|'; echo "${tests[*]}"))\\."
status=0
(cd "$build" && dbus-run-session -- ctest -R "$pattern" -j "$(nproc)" --timeout 600 --output-on-failure) || status=$?

reports=("$logs"/report.*)
[[ -e ${reports[0]} ]] || reports=()
for r in "${reports[@]}"; do
    echo "--- $r"
    cat "$r"
done
echo "tsan: tests ${tests[*]}: $([[ $status -eq 0 ]] && echo passed || echo FAILED);" \
     "${#reports[@]} process(es) with reports; suppressions: scripts/tsan.supp"
[[ $status -eq 0 && ${#reports[@]} -eq 0 ]]
