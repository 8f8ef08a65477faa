#!/usr/bin/env bash
# Builds the fuzz targets (fuzz preset) and runs each for SECONDS (default 60), as many at once
# as there are cores, on a scratch copy of its seed corpus, so the corpus in the repository does
# not grow.
# Exits non-zero when any target reports a finding; its input is kept and its path printed.
#
# Usage: fuzz/run.sh [SECONDS [LIBFUZZER_OPTION...]]
#   e.g. fuzz/run.sh 600 -max_len=4096
set -euo pipefail

seconds=${1:-60}
shift || true
if ! [[ $seconds =~ ^[0-9]+$ ]] || ((seconds == 0)); then
    echo "usage: fuzz/run.sh [SECONDS [LIBFUZZER_OPTION...]]" >&2
    exit 2
fi

root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/fuzz
cd "$root"
if [[ ! -f $build/build.ninja ]]; then
    cmake --preset fuzz
fi
cmake --build --preset fuzz --target fuzzers

scratch=$(mktemp -d "${TMPDIR:-/tmp}/telvix-fuzz.XXXXXX")

# Runs one target on its scratch corpus; its outcome is the file "failed" in its folder.
fuzz_one() {
    local target=$1 corpus=$2 work=$scratch/$1
    shift 2
    mkdir -p "$work/corpus" "$work/findings"
    cp -R "$corpus". "$work/corpus/"
    # Frames are at most 261 bytes; a few of them in a row reach every reception state.
    local options=(-max_total_time="$seconds" -timeout=10 -max_len=2048 -print_final_stats=1
                   -artifact_prefix="$work/findings/")
    if [[ -f $root/fuzz/$target.dict ]]; then
        options+=(-dict="$root/fuzz/$target.dict")
    fi
    if ! "$build/fuzz/$target" "$work/corpus" "${options[@]}" "$@" 2>"$work/log" ||
        compgen -G "$work/findings/*" >/dev/null; then
        touch "$work/failed"
    fi
}

# The targets are independent and each runs on one core: as many run at once as there are cores.
parallel=$(nproc)
targets=()
for corpus in "$root"/fuzz/corpus/*/; do
    target=$(basename "$corpus")
    if [[ ! -x $build/fuzz/$target ]]; then
        echo "fuzz/run.sh: $target was not built (its component is not configured); skipped" >&2
        continue
    fi
    while (($(jobs -rp | wc -l) >= parallel)); do
        wait -n || true
    done
    echo "=== $target: ${seconds} s"
    fuzz_one "$target" "$corpus" "$@" &
    targets+=("$target")
done
wait

failed=()
for target in "${targets[@]}"; do
    echo "--- $target"
    grep -E '^(#[0-9]+.*DONE|stat::number_of_executed_units|stat::average_exec_per_sec|stat::new_units_added|stat::peak_rss_mb|Done )' "$scratch/$target/log" || true
    if [[ -f $scratch/$target/failed ]]; then
        failed+=("$target")
    fi
done

if ((${#failed[@]} > 0)); then
    for target in $(printf '%s\n' "${failed[@]}" | sort -u); do
        echo "fuzz/run.sh: FINDING in $target:" >&2
        grep -E 'ERROR|SUMMARY|runtime error|deadly signal' "$scratch/$target/log" | head -5 >&2 || true
        ls -1d "$scratch/$target/findings/"* >&2 || true
        echo "  log: $scratch/$target/log" >&2
    done
    exit 1
fi
rm -rf "$scratch"
echo "fuzz/run.sh: no findings"
