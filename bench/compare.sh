#!/usr/bin/env bash
# Times renaming 100,000 files beside the bare system-call floor and what users would use
# instead: Debian's rename (perl file-rename) and a Python loop of os.rename. Every timed run
# works on a fresh copy of the folder.
#   bench/compare.sh [BUILD_DIR] [FILES]       (./dev bench runs it after the benchmarks)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
files=${2:-100000}
runs=${RUNS:-5}
cli="$build/cli/brismont-cli"
[ "$files" = 10000 ] || [ "$files" = 100000 ] || { echo "the floor is measured at 10000 or 100000 files" >&2; exit 1; }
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
        out.write(name + "\n" + name.replace("IMG_a", "IMG_b") + "\n")
with open(os.path.join(work, "names"), "w") as out:
    out.write("\n".join(names) + "\n")
with open(os.path.join(work, "loop.py"), "w") as out:
    out.write("import os, sys\nos.chdir(sys.argv[1])\n"
              "for name in open(sys.argv[2]).read().split():\n"
              "    os.rename(name, name.replace('IMG_a', 'IMG_b'))\n")
PY

prepare="rm -rf '$work/d' '$work/u.ubk' && cp -a '$work/template' '$work/d'"
hyperfine --style basic --runs "$runs" --prepare "$prepare" --export-json "$work/times.json" \
  -n brismont-cli "'$cli' run --folder '$work/d' '$work/list.txt' >/dev/null" \
  -n "brismont-cli --undo" "'$cli' run --folder '$work/d' --undo '$work/u.ubk' '$work/list.txt' >/dev/null" \
  -n "rename (perl)" "cd '$work/d' && file-rename 's/^IMG_a/IMG_b/' < '$work/names'" \
  -n "python os.rename" "python3 '$work/loop.py' '$work/d' '$work/names'" >&2

# The floor: the four system calls per file (stat new, stat source, rename without replace,
# stat new) on the folder's handle, in a bare loop of the benchmark binary.
"$build/bench/bench_rename_run" --benchmark_filter="BM_Floor/$files/0/4/" \
  --benchmark_format=json --benchmark_out="$work/floor.json" >/dev/null

python3 - "$work/times.json" "$work/floor.json" "$files" <<'PY'
import json, sys
times = json.load(open(sys.argv[1]))["results"]
floor_run = json.load(open(sys.argv[2]))["benchmarks"][0]
scale = {"ms": 1e-3, "us": 1e-6, "ns": 1e-9, "s": 1}[floor_run["time_unit"]]
floor = floor_run["real_time"] * scale
n = int(sys.argv[3])
print(f"{n} files, median of each (the floor: four system calls per file, no process start)")
print(f"| {'tool':<22} | {'seconds':>8} | {'us/file':>8} | {'x floor':>7} |")
print(f"|{'-'*24}|{'-'*10}:|{'-'*10}:|{'-'*9}:|")
print(f"| {'floor (bench/)':<22} | {floor:8.3f} | {floor / n * 1e6:8.1f} | {1:7.2f} |")
for r in times:
    t = r["median"]
    print(f"| {r['command']:<22} | {t:8.3f} | {t / n * 1e6:8.1f} | {t / floor:7.2f} |")
PY
