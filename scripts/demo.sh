#!/usr/bin/env bash
# One import of the last 7 days from a demo Nimbra tenant into a demo Tessary database.
#
#   scripts/demo.sh [BUILD_DIR]      (make demo builds first)
#
# Starts the stand-in database (demo data set: three facilities) and nimbra-sim with the matching tenant
# (three plants, three locations with four parameters each), writes a demo configuration into a fresh program
# folder with the k27305 command line, installs the sample interface definition package, imports, prints the
# statistics and what landed in each facility, and stops both servers. Everything runs on 127.0.0.1 in a temporary folder that is removed at the end.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=$(cd "${1:-$ROOT/build}" && pwd)
K27305="$BUILD/src/cli/k27305"
SIM="$BUILD/tools/nimbra-sim/nimbra-sim"
TESSARY_DB="$ROOT/tools/tessary-db/tessary-db"

# The demo tenant's account (nimbra-sim's defaults) and window.
NIMBRA_USER="lab.user@acme.test"
NIMBRA_PASSWORD='Lab&Pass=1 +x'
DAYS=7

say() { printf '\n== %s\n' "$*"; }
die() {
  echo "demo: $*" >&2
  exit 1
}

for program in "$K27305" "$SIM"; do
  [[ -x "$program" ]] || die "$program is missing; run 'make demo' to build it"
done

WORK=$(mktemp -d "${TMPDIR:-/tmp}/k27305-demo.XXXXXX")
# The database server runs as the postgres user when the demo runs as root: it must reach the folder.
chmod 755 "$WORK"
SIM_PID=""
cleanup() {
  local status=$?
  if [[ -n "$SIM_PID" ]]; then
    kill "$SIM_PID" 2>/dev/null || true
    wait "$SIM_PID" 2>/dev/null || true
  fi
  if [[ -f "$WORK/db/tessary-db.env" ]]; then
    "$TESSARY_DB" stop --dir "$WORK/db" --clean >/dev/null 2>&1 || true
  fi
  rm -rf "$WORK"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

say "Starting the Tessary stand-in database (demo data set)"
"$TESSARY_DB" start --layout sqlserver --data demo --dir "$WORK/db" --owner-pid $$ >"$WORK/db-start.log" 2>&1 ||
  die "the stand-in database did not start:
$(cat "$WORK/db-start.log")"
# DB_TYPE, PROVIDER, DATA_SOURCE, CUSTOMIZATION, PASSWORD, INTERFACE_ID, FACILITIES, ODBCSYSINI
# shellcheck disable=SC1091
source "$WORK/db/tessary-db.env"
export ODBCSYSINI
echo "facilities: $FACILITIES (collector $INTERFACE_ID)"

say "Starting nimbra-sim (demo tenant: 3 plants x 3 locations x 4 parameters, hourly readings)"
mkdir -p "$WORK/sim"
: >"$WORK/sim/out.log"
"$SIM" --port 0 --cert-dir "$WORK/sim" --request-log "$WORK/sim/requests.log" \
  --plants 3 --locations-per-plant 3 --parameters-per-location 4 \
  --days $((DAYS + 1)) --readings-per-day 24 --start-date "$(date -u -d "$DAYS days ago" +%F)" \
  --log-entries 27 >"$WORK/sim/out.log" 2>"$WORK/sim/err.log" &
SIM_PID=$!
LISTEN=""
for _ in $(seq 1 300); do
  LISTEN=$(grep -m1 '^LISTEN ' "$WORK/sim/out.log" || true)
  [[ -n "$LISTEN" ]] && break
  kill -0 "$SIM_PID" 2>/dev/null || die "nimbra-sim ended: $(cat "$WORK/sim/err.log")"
  sleep 0.1
done
[[ -n "$LISTEN" ]] || die "nimbra-sim did not start listening"
read -r _ SIM_PORT SIM_CA <<<"$LISTEN"
echo "listening on 127.0.0.1:$SIM_PORT"

say "Writing the demo configuration"
export K27305_HOME="$WORK/program"
mkdir -p "$K27305_HOME"
k27305() { "$K27305" "$@"; }
while IFS='=' read -r key value; do
  k27305 config set "$key" "$value"
done <<EOF
CORVANETESSARY\\CORVANETESSARY_CONNECTION_DBTYPE=$DB_TYPE
CORVANETESSARY\\CORVANETESSARY_CONNECTION_PROVIDER=$PROVIDER
CORVANETESSARY\\CORVANETESSARY_CONNECTION_DATASOURCE=$DATA_SOURCE
CORVANETESSARY\\CORVANETESSARY_CONNECTION_CUSTOMIZATIONS=$CUSTOMIZATION
CORVANETESSARY\\G2_SERVER_INTERFACE_ID=$INTERFACE_ID
K27305\\NIMBRA_URL=https://acme-nimbra.test
K27305\\NIMBRA_USERNAME=$NIMBRA_USER
K27305\\CA_BUNDLE=$SIM_CA
K27305\\CONNECT_TO=::127.0.0.1:$SIM_PORT
EOF
printf '%s\n' "$PASSWORD" | k27305 config set-password --database >/dev/null
printf '%s\n' "$NIMBRA_PASSWORD" | k27305 config set-password 'K27305\NIMBRA_PWD' >/dev/null
echo "program folder: $K27305_HOME"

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
say "Demo finished"
