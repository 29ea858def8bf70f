#!/usr/bin/env bash
# Checks that changed C++ files are formatted as .clang-format says, and
# names those that are not with the command that formats them. Only changed
# files count: a file nobody touched since the base passes as it is.
#
#   scripts/format-pruefen.sh           # changed since the base (see below)
#   scripts/format-pruefen.sh REV       # changed since REV
#   scripts/format-pruefen.sh --alle    # every C++ file git knows (about 2 s)
#
# The base is where this branch left main (the merge base with main, or
# with origin/main in a clone without a local main); on main itself, or
# where HEAD lies on main, it is the last commit's parent. Changes not yet
# committed and new files git does not ignore count too. Prints
# "format: N changed files formatted" or lists the others and exits 1.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! git rev-parse --verify -q HEAD >/dev/null 2>&1; then
  echo "format: not a git checkout with a commit; nothing to compare, not checked"
  exit 0
fi
leerer_baum=$(git hash-object -t tree /dev/null)

basis() {
  local haupt gemeinsam
  for haupt in main origin/main; do
    git rev-parse --verify -q "$haupt^{commit}" >/dev/null || continue
    gemeinsam=$(git merge-base HEAD "$haupt") || continue
    if [ "$gemeinsam" != "$(git rev-parse HEAD)" ]; then
      echo "$gemeinsam"
      return
    fi
    break
  done
  # The first commit has no parent: everything in it is changed.
  git rev-parse --verify -q "HEAD~1^{commit}" || echo "$leerer_baum"
}

muster=('*.cpp' '*.h' '*.cc' '*.hpp')
dateien=()
if [ "${1:-}" = "--alle" ]; then
  mapfile -t dateien < <(git ls-files -- "${muster[@]}")
  was="C++ files"
else
  seit=${1:-$(basis)}
  # Deleted files are left out; the working tree is compared, so changes
  # not yet committed count.
  mapfile -t dateien < <({
    git diff --name-only --diff-filter=d "$seit" -- "${muster[@]}"
    git ls-files --others --exclude-standard -- "${muster[@]}"
  } | sort -u)
  was="changed files"
fi

if [ ${#dateien[@]} -eq 0 ]; then
  echo "format: no $was"
  exit 0
fi
# One clang-format for all files: starting one per file costs more than the
# formatting.
if ! ausgabe=$(clang-format --dry-run "${dateien[@]}" 2>&1); then
  echo "format: clang-format failed:"
  echo "$ausgabe"
  exit 1
fi
schlecht=$(sed -n 's/^\(.*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' \
  <<<"$ausgabe" | sort -u)
if [ -z "$schlecht" ]; then
  echo "format: ${#dateien[@]} $was formatted"
  exit 0
fi
echo "format: not formatted as .clang-format says:"
echo "$schlecht" | sed 's/^/  /'
echo "format them with: clang-format -i $(echo "$schlecht" | tr '\n' ' ')"
exit 1
