# Sourced by the demo scripts: starts the demo stand-ins and writes a program folder configured for them.
#
#   source scripts/demo_stand_ins.sh
#   demo_start BUILD_DIR DAYS     # sets WORK, K27305_HOME, ODBCSYSINI, FACILITIES, TESSARY_DB, K27305
#
# The stand-in database holds the demo data set (three facilities); nimbra-sim serves a tenant with three
# plants of three locations with four parameters, hourly readings over the last DAYS days. Everything runs on
# 127.0.0.1 in a temporary folder that is removed, with both servers stopped, when the calling script ends.

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
TESSARY_DB="$ROOT/tools/tessary-db/tessary-db"

# The demo tenant's account (nimbra-sim's defaults).
NIMBRA_USER="lab.user@acme.test"
NIMBRA_PASSWORD='Lab&Pass=1 +x'

say() { printf '\n== %s\n' "$*"; }
die() {
  echo "demo: $*" >&2
  exit 1
}

demo_cleanup() {
  local status=$?
  if [[ -n "${SIM_PID:-}" ]]; then
    kill "$SIM_PID" 2>/dev/null || true
    wait "$SIM_PID" 2>/dev/null || true
  fi
  if [[ -f "$WORK/db/tessary-db.env" ]]; then
    "$TESSARY_DB" stop --dir "$WORK/db" --clean >/dev/null 2>&1 || true
  fi
  rm -rf "$WORK"
  exit "$status"
}

demo_start() {
  local build=$1 days=$2
  BUILD=$(cd "$build" && pwd)
  K27305="$BUILD/src/cli/k27305"
  local sim="$BUILD/tools/nimbra-sim/nimbra-sim"
  for program in "$K27305" "$sim"; do
    [[ -x "$program" ]] || die "$program is missing; run 'make build' to build it"
  done

  WORK=$(mktemp -d "${TMPDIR:-/tmp}/k27305-demo.XXXXXX")
  # The database server runs as the postgres user when the demo runs as root: it must reach the folder.
  chmod 755 "$WORK"
  SIM_PID=""
  trap demo_cleanup EXIT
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
  "$sim" --port 0 --cert-dir "$WORK/sim" --request-log "$WORK/sim/requests.log" \
    --plants 3 --locations-per-plant 3 --parameters-per-location 4 \
    --days $((days + 1)) --readings-per-day 24 --start-date "$(date -u -d "$days days ago" +%F)" \
    --log-entries 27 >"$WORK/sim/out.log" 2>"$WORK/sim/err.log" &
  SIM_PID=$!
  local listen="" port ca
  for _ in $(seq 1 300); do
    listen=$(grep -m1 '^LISTEN ' "$WORK/sim/out.log" || true)
    [[ -n "$listen" ]] && break
    kill -0 "$SIM_PID" 2>/dev/null || die "nimbra-sim ended: $(cat "$WORK/sim/err.log")"
    sleep 0.1
  done
  [[ -n "$listen" ]] || die "nimbra-sim did not start listening"
  read -r _ port ca <<<"$listen"
  echo "listening on 127.0.0.1:$port"

  say "Writing the demo configuration"
  export K27305_HOME="$WORK/program"
  mkdir -p "$K27305_HOME"
  local key value
  while IFS='=' read -r key value; do
    "$K27305" config set "$key" "$value"
  done <<EOF2
CORVANETESSARY\\CORVANETESSARY_CONNECTION_DBTYPE=$DB_TYPE
CORVANETESSARY\\CORVANETESSARY_CONNECTION_PROVIDER=$PROVIDER
CORVANETESSARY\\CORVANETESSARY_CONNECTION_DATASOURCE=$DATA_SOURCE
CORVANETESSARY\\CORVANETESSARY_CONNECTION_CUSTOMIZATIONS=$CUSTOMIZATION
CORVANETESSARY\\G2_SERVER_INTERFACE_ID=$INTERFACE_ID
K27305\\NIMBRA_URL=https://acme-nimbra.test
K27305\\NIMBRA_USERNAME=$NIMBRA_USER
K27305\\CA_BUNDLE=$ca
K27305\\CONNECT_TO=::127.0.0.1:$port
EOF2
  printf '%s\n' "$PASSWORD" | "$K27305" config set-password --database >/dev/null
  printf '%s\n' "$NIMBRA_PASSWORD" | "$K27305" config set-password 'K27305\NIMBRA_PWD' >/dev/null
  echo "program folder: $K27305_HOME"
}
