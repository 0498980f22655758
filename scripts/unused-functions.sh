#!/usr/bin/env bash
# Lists the project's functions that no program keeps: scripts/unused-functions.sh [BUILD_DIR]
#
# Every program, plug-in, test and benchmark is built at -O0 with each function in a section of its
# own and every inline function emitted (-fkeep-inline-functions), linked with the whole of each of
# our libraries forced in (--whole-archive) and the unused sections dropped (--gc-sections). A
# function of ours that the linker drops from one program and that no program keeps is called by
# nothing. Members of class
# templates that nothing instantiates are never emitted, so a search by name adds those.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-$root/build/unused}"
jobs="${JOBS:-$(nproc)}"

# Our names come from Universal Ctags (scripts/setup.sh installs it): said before the long build,
# not after it.
if ! ctags --version 2>/dev/null | grep -q 'Universal Ctags'; then
  echo "unused-functions.sh needs Universal Ctags (scripts/setup.sh installs it: universal-ctags)" >&2
  exit 1
fi

# Links through a launcher that forces each of our libraries in whole, once.
mkdir -p "$dir"
cat >"$dir/link-whole.sh" <<'LAUNCHER'
#!/usr/bin/env bash
declare -A seen
args=()
for a in "$@"; do
  case "$a" in
    */libkestrin_*.a)
      [ -n "${seen[$a]:-}" ] && continue
      seen[$a]=1
      args+=(-Wl,--whole-archive "$a" -Wl,--no-whole-archive) ;;
    *) args+=("$a") ;;
  esac
done
exec "${args[@]}"
LAUNCHER
chmod +x "$dir/link-whole.sh"
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKESTRIN_BENCH=ON \
  "-DCMAKE_CXX_FLAGS=-ffunction-sections -fkeep-inline-functions" \
  "-DCMAKE_C_FLAGS=-ffunction-sections" \
  "-DCMAKE_EXE_LINKER_FLAGS=-Wl,--gc-sections -Wl,--print-gc-sections" \
  "-DCMAKE_MODULE_LINKER_FLAGS=-Wl,--gc-sections -Wl,--print-gc-sections" \
  "-DCMAKE_CXX_LINKER_LAUNCHER=$dir/link-whole.sh" >/dev/null
# The dropped sections are only reported when a program is linked: link every one afresh.
find "$dir" -path "$dir/bin" -prune -o -type f -name '*.a' -print0 | xargs -0 -r touch
rm -f "$dir"/bin/*
cmake --build "$dir" --parallel "$jobs" >"$dir/unused-build.log" 2>&1 ||
  { tail -n 40 "$dir/unused-build.log"; exit 1; }

# Dropped: each removed function section, by its symbol (a COMDAT group's name cut off). Kept:
# every function any binary defines.
grep -o "removing unused section '\.text\.[^']*'" "$dir/unused-build.log" |
  sed "s/^removing unused section '\.text\.//; s/'\$//; s/\[.*\]\$//" | sort -u >"$dir/dropped.txt"
for f in "$dir"/bin/*; do
  [ -f "$f" ] && nm --defined-only "$f" 2>/dev/null | awk '$2 ~ /^[TtWw]$/ {print $3}'
done | sort -u >"$dir/kept.txt"

# Ours only: names that begin with a class, namespace or function our sources define (ctags), and
# free operators on our types, not Qt's, the standard library's or a test framework's that were
# emitted beside them; lambdas and moc's tr() are the compiler's and moc's, not ours.
ctags -R -x --languages=C++ --langmap=C++:+.h --kinds-C++=cfsnu \
  "$root"/platform "$root"/image "$root"/scene "$root"/exchange "$root"/operations "$root"/viewport \
  "$root"/app "$root"/plugins "$root"/helpers "$root"/tools "$root"/tests "$root"/bench |
  awk '{print $1}' | sort -u >"$dir/ours.txt"
comm -23 "$dir/dropped.txt" "$dir/kept.txt" | c++filt | grep -v '{lambda\|::tr(char const\*\|^begin(\|^end(' |
  awk 'NR == FNR { ours[$1] = 1; next }
       { # Anonymous namespaces anywhere in the name are dropped first, so that neither the
         # first name nor the cut at the argument list stops at their "(".
         name = $0; gsub(/\(anonymous namespace\)::/, "", name)
         args = name; sub(/^[^(]*/, "", args); sub(/\(.*/, "", name)
         # A free operator (a hidden friend) is ours when an operand is a type of ours; the
         # others are Qt'"'"'s and the libraries'"'"', for their own types and flags.
         if (name ~ /^operator/) {
           depth = 0; operand = ""; mine = 0
           for (i = 2; i <= length(args); i++) {
             c = substr(args, i, 1)
             if (depth == 0 && (c == "," || c == ")")) {
               sub(/^ *(const )?/, "", operand); match(operand, /^[A-Za-z_][A-Za-z_0-9]*/)
               if (RSTART == 1 && substr(operand, 1, RLENGTH) in ours) mine = 1
               operand = ""; continue
             }
             if (c == "<" || c == "(") depth++
             if (c == ">" || c == ")") depth--
             operand = operand c
           }
           if (mine) print $0
           next
         }
         match(name, /^[A-Za-z_][A-Za-z_0-9]*/)
         if (RSTART != 1 || !(substr(name, 1, RLENGTH) in ours)) next
         # A standard template instantiated for a type of ours (std::begin, std::forward) starts
         # with its return type: the function itself is the standard library one.
         if (name ~ /^[^(<]* std::/) next
         # What the compiler may make (default, copy and move constructors, copy and move
         # assignments, destructors) is left out; a constructor or assignment from anything
         # else is written by us.
         n = split(name, part, "::"); cls = part[n - 1]; sub(/<.*/, "", cls)
         self = name; sub(/::[^:]*$/, "", self)
         special = args == "()" || args == "(" self " const&)" || args == "(" self "&&)" || args == "(" self "&)"
         if (n > 1 && (part[n] == "~" cls || ((part[n] == cls || part[n] ~ /^operator=/) && special))) next
         print }' "$dir/ours.txt" - |
  sort -u >"$dir/unused-linked.txt"

# Members of class templates, never emitted unless used: a function name of ours that occurs once
# in all our sources, where it is defined. Overrides are called through their base (Qt calls
# hitButton and a paint engine's members): a name declared `override` is left out.
dirs=(platform image scene exchange operations viewport app plugins helpers tools tests bench)
(cd "$root" && ctags -R -x --languages=C++ --langmap=C++:+.h --kinds-C++=fp "${dirs[@]}") |
  awk '{print $1}' | sort -u >"$dir/function-names.txt"
(cd "$root" && grep -rhoE --include='*.h' --include='*.cpp' \
  '\b[A-Za-z_][A-Za-z0-9_]*\([^()]*\)( const)?( noexcept)? override\b' "${dirs[@]}") |
  sed 's/(.*//' | sort -u >"$dir/overrides.txt"
(cd "$root" && grep -rhoE --include='*.h' --include='*.cpp' '\b[A-Za-z_][A-Za-z0-9_]*\b' "${dirs[@]}") |
  sort | uniq -c | awk '$1 == 1 {print $2}' | comm -12 "$dir/function-names.txt" - |
  comm -23 - "$dir/overrides.txt" >"$dir/unused-by-name.txt"

echo "== functions no program keeps (link time)"
cat "$dir/unused-linked.txt"
echo "== function names that occur only where they are defined"
cat "$dir/unused-by-name.txt"
