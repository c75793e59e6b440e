#!/usr/bin/env bash
# Opens every item of the main window's menus on an X server (Xvfb) against the demo stand-ins, as a person
# would with the keyboard, and checks that each one opens a working window (a window of its own, not a
# notice box), or does its work (Save All, the connection test). The source read test reads the demo tenant,
# the definition upload stores the sample package. Needs xvfb and xdotool (apt-get install xvfb xdotool).
#
#   scripts/window_menus_xvfb.sh [BUILD_DIR]
set -euo pipefail

# shellcheck source=scripts/under_xvfb.sh
source "$(dirname "${BASH_SOURCE[0]}")/under_xvfb.sh" "$0" "$@"

# shellcheck source=scripts/demo_stand_ins.sh
source "$(dirname "${BASH_SOURCE[0]}")/demo_stand_ins.sh"
demo_start "${1:-$ROOT/build}" 2 >/dev/null
SAMPLE="$BUILD/tools/sample-definition/sample-definition.zip"
# The notices and message boxes carry the program's short title; a window of its own has its own title.
BOX_TITLE="K27305"

failures=0
report() {
  if [[ "$1" == PASS ]]; then echo "PASS  $2"; else echo "FAIL  $2"; failures=$((failures + 1)); fi
}
log_file() { ls -t "$K27305_HOME"/log/*_interactive.log | head -1; }
log_lines() { wc -l <"$(log_file)"; }
# Waits up to $2 seconds for a line matching $1 in the log after line $3.
wait_for_line() {
  local deadline=$((SECONDS + $2))
  while ((SECONDS < deadline)); do
    tail -n +"$3" "$(log_file)" | grep -q -E "$1" && return 0
    sleep 0.3
  done
  return 1
}
visible_windows() { xdotool search --onlyvisible --name '.' 2>/dev/null | sort -u || true; }
# The first visible window that was not in $1 and has a title; waits up to $2 seconds.
new_window() {
  local deadline=$((SECONDS + $2)) id name
  while ((SECONDS < deadline)); do
    for id in $(comm -13 <(echo "$1") <(visible_windows)); do
      name=$(xdotool getwindowname "$id" 2>/dev/null || true)
      [[ -n "$name" ]] && { echo "$id"; return 0; }
    done
    sleep 0.2
  done
  return 1
}
# Sends keys to the main window: the menu's access key with Alt, then the item's keys.
menu() {
  local menu_key=$1
  shift
  xdotool windowfocus --sync "$MAIN" key "alt+$menu_key"
  sleep 0.4
  xdotool key "$@"
}
# Closes a window with Escape and waits until it is gone.
close_window() {
  xdotool windowfocus --sync "$1" key Escape 2>/dev/null || true
  for _ in $(seq 1 50); do
    xdotool search --onlyvisible --name '.' 2>/dev/null | grep -qx "$1" || return 0
    sleep 0.1
  done
  return 1
}
# Opens an item and checks the window it opens: its title matches $2 ("*" for any title but a notice box's).
# Leaves the window's id in OPENED.
check_item() {
  local caption=$1 want=$2 menu_key=$3
  shift 3
  local before name
  before=$(visible_windows)
  menu "$menu_key" "$@"
  OPENED=$(new_window "$before" 30 || true)
  if [[ -z "$OPENED" ]]; then
    report FAIL "$caption: no window opened"
    return 1
  fi
  name=$(xdotool getwindowname "$OPENED")
  if [[ "$want" == "*" && "$name" != "$BOX_TITLE" ]] || [[ "$want" != "*" && "$name" =~ $want ]]; then
    report PASS "$caption opens '$name'"
  else
    report FAIL "$caption opens '$name' (a notice, or not the expected window '$want')"
  fi
}
# An item whose window is closed again with Escape.
check_and_close() {
  check_item "$@" || return 0
  close_window "$OPENED" || report FAIL "$1: the window did not close"
}

say "Opening the main window on $DISPLAY"
"$BUILD/src/ui/Corvane_Tessary_K27305_Interface" >"$WORK/window.out" 2>&1 &
WINDOW_PID=$!
MAIN=$(xdotool search --sync --name "Interactive Mode" | head -1)
[[ -n "$MAIN" ]] || die "the main window did not open"

say "File"
check_and_close "File > Import All" "^Import Date Range$" f a
check_and_close "File > Import For Selected Variables" "^Select Variables to Import$" f v

say "Configuration"
check_and_close "Configuration > Connection to Corvane Tessary" "*" c c
check_and_close "Configuration > Collector Configuration" "^Collector Configuration$" c l
check_and_close "Configuration > Source Configuration" "*" c s
check_and_close "Configuration > Automated Import Configuration" "*" c i
check_and_close "Configuration > Advanced Configuration" "*" c a
start=$(log_lines)
check_item "Configuration > Save All Configuration" "^$BOX_TITLE$" c v && close_window "$OPENED"
[[ -s "$K27305_HOME/Corvane_Tessary_K27305_Interface.xml" ]] && report PASS "Save All wrote the configuration" ||
  report FAIL "Save All wrote no configuration"

say "Automated Import"
# Without systemd (a container) a box says why over the service windows; both close with Escape.
check_service_window() {
  local caption=$1 title=$2
  shift 2
  check_item "$caption" "^$title$|^$BOX_TITLE$" "$@" || return 0
  local window box
  window=$(xdotool search --onlyvisible --name "^$title$" | head -1 || true)
  [[ -n "$window" ]] && report PASS "$caption: the window is open" || report FAIL "$caption: no window"
  box=$(xdotool search --onlyvisible --name "^$BOX_TITLE$" | head -1 || true)
  [[ -n "$box" ]] && close_window "$box"
  [[ -z "$window" ]] || close_window "$window" || report FAIL "$caption: the window did not close"
}
check_service_window "Automated Import > Activity Log View" "NT Service Activity View for 'K27305'" a a
check_service_window "Automated Import > Status And Control" "NT Service Status and Control" a s
check_and_close "Automated Import > Last Run Dates" "^Last Run Dates$" a l

say "Test"
start=$(log_lines)
if check_item "Test > Source Read Test" "^Source Read Test$" t s; then
  xdotool windowfocus --sync "$OPENED" key alt+r
  wait_for_line "Source read test: [0-9]+ record\(s\) read\." 300 "$start" &&
    report PASS "the source read test reads the demo tenant" || report FAIL "the source read test read nothing"
  close_window "$OPENED" || report FAIL "the source read test did not close"
fi
start=$(log_lines)
menu t Down Return
wait_for_line "Connection to Corvane Tessary was established" 60 "$start" &&
  report PASS "Test > Test Connection to Corvane Tessary connects" || report FAIL "the connection test did not connect"
check_and_close "Test > Test Import All" "^Import Date Range$" t Down Down Return
check_and_close "Test > Test Import For Selected Variables" "^Select Variables to Import$" t v

say "Utilities"
start=$(log_lines)
if check_item "Utilities > Upload definition file to Corvane Tessary" "^Upload definition file to Corvane Tessary$" u Return; then
  xdotool windowfocus --sync "$OPENED" type --delay 20 "$SAMPLE"
  xdotool key Return
  wait_for_line "Upload Successful" 120 "$start" && report PASS "the sample definition package is stored" ||
    report FAIL "the definition upload did not succeed"
fi

say "Support"
check_and_close "Support > Release Notes on the Web" "^Release Notes$" s r
check_and_close "Support > Check for Updates" "^Updates$" s u

say "Help"
check_and_close "Help > Contents" "^K27305 Help - " h c
chapter=0
for name in "Step-by-step Configuration Instructions" Introduction "How To's" "Main Menu"; do
  downs=()
  for ((i = 0; i < chapter; i++)); do downs+=(Down); done
  check_and_close "Help > Chapters > $name" "^K27305 Help - " h p "${downs[@]}" Return
  chapter=$((chapter + 1))
done
release=0
for name in Interface Type Platform; do
  downs=()
  for ((i = 0; i < release; i++)); do downs+=(Down); done
  check_and_close "Help > Chapters > Release Notes > $name" "^K27305 Help - " h p Down Down Down Down Right \
    "${downs[@]}" Return
  release=$((release + 1))
done
check_and_close "Help > Chapters > Interface Specific Topics" "^K27305 Help - " h p Down Down Down Down Down Return
check_and_close "Help > About" "^About K27305$" h a

say "File > Exit"
menu f x
ended=0
for _ in $(seq 1 50); do
  kill -0 "$WINDOW_PID" 2>/dev/null || { ended=1; break; }
  sleep 0.2
done
((ended)) && report PASS "File > Exit ends the program" || report FAIL "File > Exit did not end the program"
((failures == 0)) && say "Every menu item passed" || die "$failures check(s) failed"
