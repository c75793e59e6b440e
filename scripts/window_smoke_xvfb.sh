#!/usr/bin/env bash
# Drives the real main window on an X server (Xvfb) against the demo stand-ins, as a person would with the
# keyboard: File > Import All over "LAST 7 DAYS" until the statistics block, the about box while an import
# runs, File > Stop Import during a second import, and File > Exit. Needs xvfb and xdotool
# (apt-get install xvfb xdotool); screenshots of each step go to OUTPUT_FOLDER when x11-apps and netpbm are
# installed.
#
#   scripts/window_smoke_xvfb.sh [BUILD_DIR] [OUTPUT_FOLDER]
set -euo pipefail

# shellcheck source=scripts/under_xvfb.sh
source "$(dirname "${BASH_SOURCE[0]}")/under_xvfb.sh" "$0" "$@"

# shellcheck source=scripts/demo_stand_ins.sh
source "$(dirname "${BASH_SOURCE[0]}")/demo_stand_ins.sh"
OUT=${2:-}
demo_start "${1:-$ROOT/build}" 7 >/dev/null
[[ -n "$OUT" ]] && mkdir -p "$OUT"

# shellcheck source=scripts/window_checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/window_checks.sh"
wait_for_window() { xdotool search --sync --name "$1" | head -1; }
log_file() { ls -t "$K27305_HOME"/log/*_interactive.log | head -1; }
# Waits up to $2 seconds for a line matching $1 in the log after line $3.
wait_for_line() {
  local deadline=$((SECONDS + $2))
  while ((SECONDS < deadline)); do
    tail -n +"$3" "$(log_file)" | grep -q -E "$1" && return 0
    sleep 0.2
  done
  return 1
}
# File > Import All, then "LAST 7 DAYS" (one below the preselected entry) and Enter.
import_all_last_7_days() {
  xdotool windowfocus --sync "$MAIN" key alt+f
  sleep 0.3
  xdotool key a
  local dates
  dates=$(wait_for_window "Import Date Range")
  xdotool windowfocus --sync "$dates" key Down
  shot "$1" "$dates"
  xdotool key Return
}

say "Opening the main window on $DISPLAY"
"$BUILD/src/ui/Corvane_Tessary_K27305_Interface" >"$WORK/window.out" 2>&1 &
WINDOW_PID=$!
MAIN=$(wait_for_window "Interactive Mode")
check "the main window opens" '[[ -n "$MAIN" ]]'
shot 1-main-window "$MAIN"

say "File > Import All over LAST 7 DAYS"
start=$(wc -l <"$(log_file)")
import_all_last_7_days 2-date-range
check "the import writes values" 'wait_for_line "^.{11}Wrote Data " 120 $start'
xdotool windowfocus --sync "$MAIN" key alt+h
sleep 0.3
xdotool key a
ABOUT=$(timeout 5 xdotool search --sync --name "About K27305" | head -1 || true)
check "the about box opens while the import runs" '[[ -n "$ABOUT" ]] && ! tail -n +$start "$(log_file)" | grep -q "Import was successful."'
shot 3-about-during-import "$ABOUT"
[[ -n "$ABOUT" ]] && xdotool windowfocus --sync "$ABOUT" key Escape
check "the import finishes with the statistics block" 'wait_for_line "Import was successful." 600 $start'
check "the statistics block is in the log" 'tail -n +$start "$(log_file)" | grep -q "Session Statistics :"'
shot 4-import-finished "$MAIN"

say "File > Stop Import during a second import"
start=$(wc -l <"$(log_file)")
import_all_last_7_days 5-date-range-again
wait_for_line "^.{11}Wrote Data " 120 "$start" || true
xdotool windowfocus --sync "$MAIN" key alt+f
sleep 0.3
xdotool key s
check "Stop ends the import" 'wait_for_line "Import terminated with error\(s\)." 60 $start'
check "the facility being imported keeps its last-run date" \
  'tail -n +$start "$(log_file)" | grep -q "Import stopped on request; the facility.s last-run date is not stored."'
check "the stop request is logged before the import ends" \
  'tail -n +$start "$(log_file)" | grep -E "Stop requested by user|Import stopped on request" | head -1 | grep -q "Stop requested"'
shot 6-stopped "$MAIN"

say "File > Exit"
xdotool windowfocus --sync "$MAIN" key alt+f
sleep 0.3
xdotool key x
ended=0
for _ in $(seq 1 50); do
  kill -0 "$WINDOW_PID" 2>/dev/null || { ended=1; break; }
  sleep 0.2
done
check "Exit ends the program" '((ended))'
((failures == 0)) && say "Every step passed" || die "$failures step(s) failed"
