#!/usr/bin/env bash
# Times renaming 100,000 files beside the floor (the four system calls of a safe rename per
# file, in a bare loop: bench/floor_process) and what users would use instead: Debian's rename
# (perl file-rename) and a Python loop of os.rename. Every timed run is a whole process working
# on a fresh copy of the folder.
#   bench/compare.sh [BUILD_DIR] [FILES]       (./dev bench runs it after the benchmarks)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
files=${2:-100000}
runs=${RUNS:-5}
cli="$build/cli/brismont-cli"
for tool in hyperfine file-rename python3; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: ./dev bench installs it" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/template"
python3 - "$work" "$files" <<'PY'
import os, sys
work, n = sys.argv[1], int(sys.argv[2])
names = [f"IMG_a{i:07d}.jpg" for i in range(n)]
for name in names:
    open(os.path.join(work, "template", name), "w").close()
with open(os.path.join(work, "list.txt"), "w") as out:
    for name in names:
        out.write(name + "\n" + name.replace("IMG_a", "IMG_b")[:-4] + "\n")  # the run adds .jpg
with open(os.path.join(work, "floor.txt"), "w") as out:
    for name in names:
        out.write(name + "\n" + name.replace("IMG_a", "IMG_b") + "\n")
with open(os.path.join(work, "names"), "w") as out:
    out.write("\n".join(names) + "\n")
with open(os.path.join(work, "loop.py"), "w") as out:
    out.write("import os, sys\nos.chdir(sys.argv[1])\n"
              "for name in open(sys.argv[2]).read().split():\n"
              "    os.rename(name, name.replace('IMG_a', 'IMG_b'))\n")
PY

# Rounds of one run of each tool, so that the drift of a shared machine's disk over minutes
# falls on every tool alike; the medians over the rounds are compared.
prepare="rm -rf '$work/d' '$work/u.ubk' && cp -a '$work/template' '$work/d'"
for round in $(seq "$runs"); do
hyperfine --style none --runs 1 --prepare "$prepare" --export-json "$work/times-$round.json" \
  -n floor "'$build/bench/floor_process' '$work/d' '$work/floor.txt'" \
  -n brismont-cli "'$cli' run --folder '$work/d' '$work/list.txt' >/dev/null" \
  -n "brismont-cli --undo" "'$cli' run --folder '$work/d' --undo '$work/u.ubk' '$work/list.txt' >/dev/null" \
  -n "rename (perl)" "cd '$work/d' && file-rename 's/^IMG_a/IMG_b/' < '$work/names'" \
  -n "python os.rename" "python3 '$work/loop.py' '$work/d' '$work/names'" >/dev/null 2>&1
echo "round $round of $runs done" >&2
done

python3 - "$files" "$work"/times-*.json <<'PY'
import json, statistics, sys
n = int(sys.argv[1])
rounds = [json.load(open(f))["results"] for f in sys.argv[2:]]
# The ratio is taken within each round, against that round's floor, so that the drift between
# rounds cancels; the last column is its median over the rounds.
print(f"{n} files, median of {len(rounds)} rounds, each tool a whole process on a fresh copy")
print(f"| {'tool':<22} | {'seconds':>8} | {'us/file':>8} | {'x floor':>7} |")
print(f"|{'-'*24}|{'-'*10}:|{'-'*10}:|{'-'*9}:|")
for i, r in enumerate(rounds[0]):
    t = statistics.median(x[i]["mean"] for x in rounds)
    ratio = statistics.median(x[i]["mean"] / x[0]["mean"] for x in rounds)
    print(f"| {r['command']:<22} | {t:8.3f} | {t / n * 1e6:8.1f} | {ratio:7.2f} |")
PY
