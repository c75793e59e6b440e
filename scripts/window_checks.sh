# Sourced by the scripts that drive the window: a step checked by a shell condition, counted when it fails,
# and a screenshot of a window into $OUT when x11-apps and netpbm are installed.
failures=0
# Runs the condition $2 and reports the step $1 as passed or failed.
check() {
  if eval "$2"; then echo "PASS  $1"; else echo "FAIL  $1"; failures=$((failures + 1)); fi
}
# Saves the window $2 as $OUT/$1.png.
shot() {
  [[ -n "$OUT" ]] && command -v xwd >/dev/null && command -v pnmtopng >/dev/null || return 0
  xwd -id "$2" -silent | xwdtopnm 2>/dev/null | pnmtopng >"$OUT/$1.png" || true
}
