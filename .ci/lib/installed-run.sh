# The checks of a program installed from a package into a Debian root, shared
# by 52-old-debian.sh and 23-arm64.sh. Sourced; the caller defines
#   in_root CMD...   runs CMD inside the root
#   fail MESSAGE     reports and ends the step
#   step             the step's name, which starts each message
# and passes the root and a label for its messages ("bullseye", "arm64 ...").

# A normal run: group X1, 3 students; console output and result file exact.
check_normal_run() {
  local root=$1 label=$2
  local run=$root/tmp/run status=0
  mkdir -p "$run"
  in_root sh -c 'cd /tmp/run && printf "X1\n3\n" | examdraw >console.out 2>console.err' || status=$?
  [ "$status" -eq 0 ] || fail "the run ended with status $status: $(cat "$run/console.err")"
  [ ! -s "$run/console.err" ] || fail "the run wrote to standard error: $(cat "$run/console.err")"
  local stamp date time
  stamp=$(tr -d '\r' <"$run/console.out" | tail -n1)
  date=${stamp%% *}
  time=${stamp##* }
  [[ "$date" =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}$ && "$time" =~ ^[0-9]{2}:[0-9]{2}:[0-9]{2}$ ]] ||
    fail "no date and time at the end of the console output: $(od -c "$run/console.out")"
  printf ' Grupa:  Numar de studenti in grupa: \r\n%s   %s\r\n' "$date" "$time" | cmp -s - "$run/console.out" ||
    fail "console output: $(od -c "$run/console.out")"
  local result="$run/Numere de ordine - Grupa X1    .rez" problems
  [ -f "$result" ] || fail "no result file: $(ls "$run")"
  problems=$(tr -d '\r' <"$result" | awk 'NF == 2 && $1 ~ /^[0-9]+$/ {print $2}')
  [ "$(sort -n <<<"$problems" | tr '\n' ' ')" = "1 2 3 " ] || fail "the problems drawn are not 1 to 3: $problems"
  {
    printf ' GRUPA X1    \r\n\r\n Nr_de_ordine_jurnal  Numar_Problema_Examen\r\n'
    local order=0 problem
    for problem in $problems; do
      order=$((order + 1))
      printf ' \r\n%12d%12d\r\n' "$order" "$problem"
    done
    printf '\r\n %s   %s\r\n' "$date" "$time"
  } | cmp -s - "$result" || fail "result file: $(od -c "$result")"
  echo "$step: a normal run on $label: console and result file exact (drawn: $(tr '\n' ' ' <<<"$problems"))"
}

# A run that fails at the first prompt (end of input): status 24, and a
# traceback with a row for each routine pattern given after the label.
check_failing_run() {
  local root=$1 label=$2
  shift 2
  local run=$root/tmp/run status=0 report frame
  mkdir -p "$run"
  in_root sh -c 'cd /tmp/run && examdraw </dev/null >failed.out 2>failed.err' || status=$?
  [ "$status" -eq 24 ] || fail "the failing run ended with status $status, not 24"
  report=$(tr -d '\r' <"$run/failed.err")
  [ "$(head -n1 <<<"$report")" = 'forrtl: severe (24): end-of-file during read, unit -4, file CONIN$' ] ||
    fail "the failing run's report: $report"
  for frame in "$@"; do
    grep -qE "^examdraw {11}[0-9A-F]{8}  $frame\$" <<<"$report" ||
      fail "the traceback lacks a row for $frame:"$'\n'"$report"
  done
  echo "$step: a failing run on $label: status 24, the traceback names the program's routines"
}
