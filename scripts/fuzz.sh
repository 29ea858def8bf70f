#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan+UBSan) and runs each one for
# SEKUNDEN seconds (default 30) on a copy of its committed seed corpus, and
# on the inputs that once broke it (tests/fuzz/funde/<name>/, read only).
# Fails when any fuzzer finds a crash or a broken invariant; the input that
# did it is kept in the build directory and its path printed. Prints per
# fuzzer its final libFuzzer line (executions, coverage, exec/s), and last
# "N passed, M failed", each fuzzer counted as one test.
#
#   scripts/fuzz.sh [SEKUNDEN]
#   OMSI_FUZZ_BAU=<dir> scripts/fuzz.sh ...   # another build directory
set -euo pipefail
cd "$(dirname "$0")/.."
sekunden=${1:-30}
[[ $sekunden =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 [SEKUNDEN]" >&2; exit 2; }
bau=$(realpath -m "${OMSI_FUZZ_BAU:-build/fuzz}")
fuzzer=(fuzz_anfrage fuzz_fahrerakte fuzz_maps)

# The preset "fuzz" (CMakePresets.json), in the folder asked for.
cmake --preset fuzz -B "$bau" >/dev/null
cmake --build "$bau" --target "${fuzzer[@]}" -j2

# The committed corpus stays as it is: each run grows a copy of it.
arbeit=$(mktemp -d)
trap 'rm -rf "$arbeit"' EXIT

laufen() {  # name
  local name=$1
  local korpus="$arbeit/$name" funde="$bau/funde/$name" protokoll="$bau/$name.log"
  local optionen=(-max_total_time="$sekunden" -timeout=10 -rss_limit_mb=2048
    -artifact_prefix="$funde/")
  [ -f "tests/fuzz/$name.dict" ] && optionen+=(-dict="tests/fuzz/$name.dict")
  cp -r "tests/fuzz/korpus/$name" "$korpus"
  local eingaben=("$korpus")
  [ -d "tests/fuzz/funde/$name" ] && eingaben+=("tests/fuzz/funde/$name")
  mkdir -p "$funde"
  echo "== $name: $sekunden s"
  if ! ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
      "$bau/tests/fuzz/$name" "${optionen[@]}" "${eingaben[@]}" >"$protokoll" 2>&1; then
    grep -E -A12 '^\*\*\* invariant|ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error' \
      "$protokoll" | head -40 || tail -40 "$protokoll"
    echo "FAILED: $name; $(grep -o 'Test unit written to .*' "$protokoll" | tail -1); log: $protokoll"
    return 1
  fi
  grep -E '^#[0-9]+[[:space:]]+DONE' "$protokoll" | tail -1
}

bestanden=0
gescheitert=0
for name in "${fuzzer[@]}"; do
  if laufen "$name"; then bestanden=$((bestanden + 1)); else gescheitert=$((gescheitert + 1)); fi
done
if [ "$gescheitert" -ne 0 ]; then
  echo "Fuzzing found crashes or broken invariants."
else
  echo "All fuzzers ran ${sekunden} s each without a crash."
fi
echo "$bestanden passed, $gescheitert failed"
[ "$gescheitert" -eq 0 ]
