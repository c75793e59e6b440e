#!/usr/bin/env bash
# Renders the main window and its dialogs to docs/screenshots/*.png, offscreen, after a real import of the
# demo data (the stand-ins of scripts/demo.sh).
#
#   scripts/screenshots.sh [BUILD_DIR]      (after make build)
set -euo pipefail

DAYS=7
# shellcheck source=scripts/demo_stand_ins.sh
source "$(dirname "${BASH_SOURCE[0]}")/demo_stand_ins.sh"
demo_start "${1:-$ROOT/build}" "$DAYS"

say "Rendering the windows"
QT_QPA_PLATFORM=offscreen "$BUILD/tools/screenshots/k27305-screenshots" "$ROOT/docs/screenshots" "$BUILD/src/ui/help"
