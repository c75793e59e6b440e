#!/usr/bin/env bash
# Runs every fuzz harness of a fuzz build for a number of seconds each, starting from the checked-in seed
# corpus (fuzz/corpus/<harness>/, never changed) and a working corpus in the build folder.
#   fuzz/run.sh BUILD_DIR SECONDS
# Prints one line per harness with its executions; exits non-zero when a harness found a crash (the input
# is kept as BUILD_DIR/fuzz-artifacts/<harness>/crash-*).
set -uo pipefail
build_dir=$(cd "$1" && pwd)
seconds=$2
fuzz_dir=$(cd "$(dirname "$0")" && pwd)
harnesses=$(cd "$fuzz_dir" && ls ./*_fuzz.cpp | sed 's|^\./||; s|_fuzz\.cpp$||')
failed=0
summary=()
for harness in $harnesses; do
  binary="$build_dir/fuzz/${harness}_fuzz"
  work="$build_dir/fuzz-corpus/$harness"
  artifacts="$build_dir/fuzz-artifacts/$harness/"
  mkdir -p "$work" "$artifacts"
  log="$build_dir/fuzz-artifacts/$harness.log"
  echo "fuzz: $harness for ${seconds}s"
  # Memory errors and undefined behaviour stop the run; leaks are reported as errors too.
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$binary" -max_total_time="$seconds" -print_final_stats=1 -timeout=25 -rss_limit_mb=2048 \
    -artifact_prefix="$artifacts" "$work" "$fuzz_dir/corpus/$harness" >"$log" 2>&1
  status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  if [[ $status -ne 0 ]]; then
    failed=1
    summary+=("$harness: FAILED after ${runs:-?} executions (see $log and $artifacts)")
    tail -40 "$log"
  else
    summary+=("$harness: ${runs:-?} executions in ${seconds}s, clean")
  fi
done
echo
printf '%s\n' "${summary[@]}"
exit $failed
