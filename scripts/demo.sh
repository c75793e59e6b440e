#!/usr/bin/env bash
# One import of the last 7 days from a demo Nimbra tenant into a demo Tessary database.
#
#   scripts/demo.sh [BUILD_DIR]            (make demo builds first)
#   scripts/demo.sh --window [BUILD_DIR]   opens the main window on the demo instead (needs a display)
#
# Starts the stand-in database (demo data set: three facilities) and nimbra-sim with the matching tenant
# (three plants, three locations with four parameters each), writes a demo configuration into a fresh program
# folder with the k27305 command line, installs the sample interface definition package, imports, prints the
# statistics and what landed in each facility, shows the health of the feed, reconciles the imported window
# with the cloud (zero missing and zero different), and stops both servers. Everything runs on 127.0.0.1 in a temporary folder that is removed at the end.
set -euo pipefail

WINDOW=0
if [[ "${1:-}" == "--window" ]]; then
  WINDOW=1
  shift
fi
DAYS=7
# shellcheck source=scripts/demo_stand_ins.sh
source "$(dirname "${BASH_SOURCE[0]}")/demo_stand_ins.sh"
demo_start "${1:-$ROOT/build}" "$DAYS"
k27305() { "$K27305" "$@"; }

if ((WINDOW)); then
  say "Opening the main window (File > Import All imports the demo data; close the window to end the demo)"
  "$BUILD/src/ui/Corvane_Tessary_K27305_Interface"
  exit 0
fi

say "Checking the database connection"
k27305 test-db

say "Installing the sample interface definition package"
SAMPLE="$BUILD/tools/sample-definition/sample-definition.zip"
[[ -f "$SAMPLE" ]] || die "$SAMPLE is missing; run 'make demo' to build it"
k27305 upload-definition "$SAMPLE"
"$TESSARY_DB" sql --dir "$WORK/db" --db QENROOT \
  "select d.lu_id, d.lu_locale_id, d.lu_version, d.quick_desc, (select count(*) from g2_lu_f_lu f
     where f.lu_id = d.lu_id and f.lu_locale_id = d.lu_locale_id and f.lu_version = d.lu_version) as features
   from g2_server_lu d order by d.lu_version"

say "Importing the last $DAYS days"
FROM=$(date -d "$DAYS days ago" '+%F 00:00:00')
TO=$(date '+%F %T')
# One line per value written is too much to read here: those lines are counted, everything else is shown.
DETAIL='^(Wrote |SampleTest |Sample |Standard Measurement for |Connecting to |Connection to )'
set +e
k27305 import --from "$FROM" --to "$TO" | tee "$WORK/import.log" | grep -v -E "$DETAIL"
IMPORT_STATUS=${PIPESTATUS[0]}
set -e
echo "($(grep -c -E "$DETAIL" "$WORK/import.log") write, request and connection lines not shown)"

say "What the database holds now"
detail_tables="datadd4 dataddh datadd3 dataddf datadd5 datadd1 dataddx"
count_of() {
  local sum="" table
  for table in "$@"; do sum+="${sum:+ + }(select count(*) from $table)"; done
  echo "$sum"
}
printf '%-10s %8s %8s %9s %8s\n' facility daily detail comments logbook
for facility in $FACILITIES; do
  # shellcheck disable=SC2086
  row=$("$TESSARY_DB" sql --dir "$WORK/db" --db "$facility" --raw \
    "select $(count_of datatbl), $(count_of $detail_tables), \
            $(count_of datatbl_c ${detail_tables// /_c }_c), (select count(*) from logbookentries)")
  IFS='|' read -r daily detail comments logbook <<<"$row"
  printf '%-10s %8s %8s %9s %8s\n' "$facility" "$daily" "$detail" "$comments" "$logbook"
done

if ((IMPORT_STATUS != 0)); then
  die "the import did not succeed (exit code $IMPORT_STATUS); see the lines above"
fi

say "Health of the feed (k27305 status; the demo runs no service, so its state is not looked at)"
k27305 config set 'OPTIONS\MONITORING\SERVICE_EXPECTED' NO >/dev/null
set +e
k27305 status
STATUS_CODE=$?
set -e
echo "(exit code $STATUS_CODE: 0 OK, 1 WARNING, 2 CRITICAL)"
((STATUS_CODE == 0)) || die "k27305 status did not report the demo facilities healthy"

say "Reconciling the imported window with the cloud, read-only"
set +e
k27305 reconcile --from "$FROM" --to "$TO" --csv "$WORK/reconcile.csv"
RECONCILE_STATUS=$?
set -e
((RECONCILE_STATUS == 0)) || die "reconcile found slots missing or different (exit code $RECONCILE_STATUS): $(cat "$WORK/reconcile.csv")"
say "Demo finished"
