# Sourced by .ci/steps/50-package/windows.sh (and by
# tests/packaging/tested_exe_test.sh, which shows it refusing a record of
# another file). Not a step of its own:
# .ci/run runs .ci/steps/*.sh only.
#
#   tested_exe_is RECORD FILE
#
# Succeeds when RECORD, the one line that sha256sum wrote for the executable
# the VM tested ("<64 hex digits>  <name>", .ci/steps/21-win32-vm.sh), holds
# the SHA-256 of FILE's content: FILE is that very executable, whatever its
# name. Otherwise says why on standard error and fails: no record, an empty
# one, one that is not a single SHA-256 line, no FILE, or another content.
tested_exe_is() {
  local record=$1 file=$2 tested name shipped
  if [ ! -s "$record" ]; then
    echo "tested_exe_is: no record of a tested executable ($record)" >&2
    return 1
  fi
  if [ "$(wc -l <"$record")" -ne 1 ]; then
    echo "tested_exe_is: $record is not one line" >&2
    return 1
  fi
  read -r tested name <"$record"
  if ! [[ "$tested" =~ ^[0-9a-f]{64}$ ]]; then
    echo "tested_exe_is: $record holds no SHA-256: ${tested}" >&2
    return 1
  fi
  if [ ! -f "$file" ]; then
    echo "tested_exe_is: no file $file" >&2
    return 1
  fi
  shipped=$(sha256sum <"$file") || return 1
  shipped=${shipped%% *}
  if [ "$shipped" != "$tested" ]; then
    echo "tested_exe_is: $file ($shipped) is not the executable tested ($tested, $name)" >&2
    return 1
  fi
}
