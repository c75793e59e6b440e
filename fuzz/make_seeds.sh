#!/usr/bin/env bash
# Makes the seed corpora of the answer harnesses from the stand-in's real answers:
#   fuzz/make_seeds.sh BUILD_DIR
# Starts nimbra-sim of that build with a small tenant that has every kind of value, signs in, fetches each
# answer the program reads and writes it to fuzz/corpus/<harness>/. The other seeds are written by hand.
set -euo pipefail
build_dir=$(cd "$1" && pwd)
fuzz_dir=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'kill $sim_pid 2>/dev/null || true; rm -rf "$work"' EXIT

"$build_dir/tools/nimbra-sim/nimbra-sim" --port 0 --cert-dir "$work" --plants 1 --locations-per-plant 2 \
  --parameters-per-location 4 --option-parameters 1 --text-parameters 1 --days 1 --readings-per-day 2 \
  --symbol-share 0.5 --note-share 0.5 --log-entries 5 --users 3 >"$work/listen" &
sim_pid=$!
for _ in $(seq 50); do grep -q LISTEN "$work/listen" 2>/dev/null && break; sleep 0.1; done
port=$(cut -d' ' -f2 "$work/listen")
get() { curl -sS --cacert "$work/ca.pem" --connect-to "::127.0.0.1:$port" "$@"; }

form='client_id=TessaryARTInterface&client_secret=5C81D2A0-3B7E-4F19-A6D4-92E07B3C1F58&grant_type=password'
form+='&scope=DORuvadiVUD&username=lab.user%40acme.test&password=Lab%26Pass%3D1+%2Bx'
token_answer=$(get -X POST https://api-nimbra.test/connect/token -d "$form")
token=$(sed 's/.*"access_token":"\([^"]*\)".*/\1/' <<<"$token_answer")
auth=(-H "Authorization: Bearer $token" -H "Accept: application/json;odata.metadata=none")

answers="$fuzz_dir/corpus/measurement_answer"
json="$fuzz_dir/corpus/json_reader"
errors="$fuzz_dir/corpus/form_and_error"
mkdir -p "$answers" "$json" "$errors"
window='modifiedDateBegin=2024-03-01T00:00:00Z&modifiedDateEnd=2024-03-20T00:00:00Z'
for lp in 100101 100103 100104; do
  get "${auth[@]}" "https://vever-nimbra.test/api/v4/StandardMeasurements?lp=$lp&$window" >"$answers/measurements-$lp.json"
done
get "${auth[@]}" 'https://ffco-nimbra.test/odata/v1.0/Locations?&$select=ID,Name,ParentID,SortOrder&$orderby=SortOrder' \
  >"$answers/locations.json"
get "${auth[@]}" 'https://vever-nimbra.test/odata/v16.1/LocationParameters?&$select=Id,LocationID,ParameterID&$expand=Parameter($select=ID,i18NKeyName),DisplayUnit($Select=i18NKeyAbbreviation)' \
  >"$answers/location-parameters.json"
get "${auth[@]}" 'https://ffco-nimbra.test/api/v4.0/I18N?modulecsv=FOUNDATION_LIBRARY&lang=en&version=0' \
  >"$answers/translations.json"
get "${auth[@]}" 'https://ffco-nimbra.test/odata/ParameterOptionValues?api-version=1.0' >"$answers/option-values.json"
get "${auth[@]}" 'https://ffse-nimbra.test/odata/v15.1/Users?$filter=isActive%20eq%20true&$select=id,FirstName,LastName,UserName' \
  >"$answers/users.json"
get "${auth[@]}" 'https://ffco-nimbra.test/odata/LocationLogEntries?$filter=modifiedOn%20gt%202024-03-01T00:00:00Z%20and%20modifiedOn%20lt%202024-03-20T00:00:00Z' \
  >"$answers/log-entries.json"
get "${auth[@]}" 'https://ffco-nimbra.test/odata/v1.0/CustomBenchSheets?&$select=locationId,benchSheetName,template' \
  >"$answers/bench-sheets.json"
get "${auth[@]}" 'https://api-nimbra.test/enterprise/twin/v1/DigitalTwinType' >"$json/twin-types.json"
cp "$answers"/*.json "$json/"
printf '%s' "$token_answer" >"$json/token.json"
printf '%s' "$token_answer" >"$errors/token.json"
get -X POST https://api-nimbra.test/connect/token -d 'client_id=TessaryARTInterface&client_secret=x&grant_type=password' \
  >"$errors/token-refused.json"
get -X POST https://api-nimbra.test/connect/token -d "${form/Lab%26Pass/Wrong}" >"$errors/grant-refused.json"
get "${auth[@]}" 'https://vever-nimbra.test/odata/v16.1/Measurements?$filter=Bogus%20eq%201' >"$errors/odata-error.json"
echo "seeds written to $fuzz_dir/corpus"
