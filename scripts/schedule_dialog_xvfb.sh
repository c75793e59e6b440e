#!/usr/bin/env bash
# Changes the schedule of a running service from the window, on an X server (Xvfb), against the demo
# stand-ins: the service runs daily, the window's Configuration > Automated Import Configuration switches it to
# every 2 minutes with the keyboard and saves, and the service, started with the same program folder, must take
# the new schedule at its next minute tick and import. Needs xvfb and xdotool (apt-get install xvfb xdotool);
# screenshots of the dialog go to OUTPUT_FOLDER when x11-apps and netpbm are installed.
#
#   scripts/schedule_dialog_xvfb.sh [BUILD_DIR] [OUTPUT_FOLDER]
set -euo pipefail

# shellcheck source=scripts/under_xvfb.sh
source "$(dirname "${BASH_SOURCE[0]}")/under_xvfb.sh" "$0" "$@"

# shellcheck source=scripts/demo_stand_ins.sh
source "$(dirname "${BASH_SOURCE[0]}")/demo_stand_ins.sh"
OUT=${2:-}
demo_start "${1:-$ROOT/build}" 2 >/dev/null
[[ -n "$OUT" ]] && mkdir -p "$OUT"
PROGRAM="$BUILD/src/ui/Corvane_Tessary_K27305_Interface"

# shellcheck source=scripts/window_checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/window_checks.sh"
wait_for_window() { timeout "${2:-20}" xdotool search --sync --name "$1" | head -1 || true; }
service_log() { ls -t "$K27305_HOME"/log/*_ntservice.log 2>/dev/null | head -1; }
# Waits up to $2 seconds for a line of the service's log matching $1 after line $3.
wait_for_service_line() {
  local deadline=$((SECONDS + $2))
  while ((SECONDS < deadline)); do
    [[ -n "$(service_log)" ]] && tail -n +"$3" "$(service_log)" | grep -q -E "$1" && return 0
    sleep 1
  done
  return 1
}

say "Starting the service with a daily import two hours from now"
"$K27305" config set 'OPTIONS\LOG_VERBOSITY' 1
"$K27305" config set 'OPTIONS\AUTOMATED_IMPORT\SCHEDULE\DAILY' YES
"$K27305" config set 'OPTIONS\AUTOMATED_IMPORT\SCHEDULE\HOURLY' NO
"$K27305" config set 'OPTIONS\AUTOMATED_IMPORT\SCHEDULE\MINUTELY' NO
"$K27305" config set 'OPTIONS\AUTOMATED_IMPORT\SCHEDULE\DAILY_HOUR' "$(((10#$(date +%H) + 2) % 24))"
"$K27305" config set 'OPTIONS\AUTOMATED_IMPORT\SCHEDULE\DAILY_MINUTE' "$((10#$(date +%M)))"
"$PROGRAM" NTSERVICE >"$WORK/service.out" 2>&1 &
SERVICE_PID=$!
trap 'kill "$SERVICE_PID" 2>/dev/null || true; wait "$SERVICE_PID" 2>/dev/null || true; demo_cleanup' EXIT
check "the service starts its schedule" 'wait_for_service_line "started; the schedule runs" 30 1'

say "Configuration > Automated Import Configuration: every 2 minutes, Save"
"$PROGRAM" >"$WORK/window.out" 2>&1 &
WINDOW_PID=$!
MAIN=$(wait_for_window "Interactive Mode")
check "the main window opens" '[[ -n "$MAIN" ]]'
xdotool windowfocus --sync "$MAIN" key alt+c
sleep 0.3
xdotool key i
DIALOG=$(wait_for_window "Automated Import Configuration")
check "the schedule dialog opens" '[[ -n "$DIALOG" ]]'
shot 1-schedule-dialog "$DIALOG"
# A mnemonic clicks its option a moment later; its field takes input once the option is chosen.
xdotool windowfocus --sync "$DIALOG" key alt+n
sleep 0.5
xdotool key Tab ctrl+a
xdotool type --delay 50 "2"
sleep 0.3
shot 2-every-2-minutes "$DIALOG"
saved_at=$(wc -l <"$(service_log)")
xdotool key alt+s
BOX=$(wait_for_window "^K27305$" 10)
shot 3-saved "$BOX"
xdotool key Return
sleep 0.3
check "the file holds the new schedule" \
  '"$K27305" config get "OPTIONS\AUTOMATED_IMPORT\SCHEDULE\MINUTELY" | grep -qx YES &&
   "$K27305" config get "OPTIONS\AUTOMATED_IMPORT\SCHEDULE\MINUTELY_MINUTE" | grep -qx 2'
xdotool windowfocus --sync "$DIALOG" key Escape

say "The running service takes the new schedule at its next tick"
check "the service notices the changed schedule at a tick (one a minute, two allowed under load)" \
  'wait_for_service_line "The schedule was changed in the configuration file" 135 $saved_at'
check "the service imports on the new schedule" 'wait_for_service_line "Session Statistics :" 300 $saved_at'
check "the import ends by going to sleep" 'wait_for_service_line "Going to Sleep mode. Will next wake up at" 300 $saved_at'
# "... wake up at : mm/dd/yyyy HH:nn:ss" as seconds since the epoch.
wake_up() { tail -n +"$saved_at" "$(service_log)" | grep -m1 "$1" | sed 's/.*wake up at : //' | xargs -I{} date -d {} +%s; }
check "the next import is due two minutes after this one started" \
  '(( $(wake_up "Going to Sleep mode") - $(wake_up "schedule was changed") == 120 ))'
echo "service log since the save:"
tail -n +"$saved_at" "$(service_log)" | grep -E "schedule was changed|Going to Sleep|Session Statistics|Import was successful|Nothing to import" | cut -c1-160

kill "$WINDOW_PID" 2>/dev/null || true
((failures == 0)) && say "Every step passed" || die "$failures step(s) failed"
