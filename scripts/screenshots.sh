#!/usr/bin/env bash
# Renders the main window and its dialogs to docs/screenshots/*.png, offscreen, after a real import of the
# demo data (the stand-ins of scripts/demo.sh). The service runs its schedule once before, so that the
# service views and the last-run dates show what an unattended run leaves.
#
#   scripts/screenshots.sh [BUILD_DIR]      (after make build)
set -euo pipefail

DAYS=7
# shellcheck source=scripts/demo_stand_ins.sh
source "$(dirname "${BASH_SOURCE[0]}")/demo_stand_ins.sh"
demo_start "${1:-$ROOT/build}" "$DAYS"

say "Running the service until its first run is done"
"$BUILD/src/ui/Corvane_Tessary_K27305_Interface" NTSERVICE >"$WORK/service.out" 2>&1 &
SERVICE_PID=$!
for _ in $(seq 1 600); do
  grep -qs "Going to Sleep mode" "$K27305_HOME"/log/*_ntservice.log && break
  kill -0 "$SERVICE_PID" 2>/dev/null || die "the service ended: $(cat "$WORK/service.out")"
  sleep 0.5
done
kill -TERM "$SERVICE_PID"
wait "$SERVICE_PID" || die "the service did not stop cleanly"
grep -qs "Going to Sleep mode" "$K27305_HOME"/log/*_ntservice.log || die "the service did not finish its run"

say "Rendering the windows"
QT_QPA_PLATFORM=offscreen "$BUILD/tools/screenshots/k27305-screenshots" "$ROOT/docs/screenshots" "$BUILD/src/ui/help"
