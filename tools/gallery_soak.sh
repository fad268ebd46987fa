#!/usr/bin/env bash
# A long run of the real loop: --autoplay N on a fresh data folder, the resident memory noted every
# 50 stages. Meant for the sanitizer build (leaks are reported when the game quits), by hand:
#   tools/gallery_soak.sh [STAGES] [BINARY]    e.g. tools/gallery_soak.sh 300 build/ci-asan/printbook
set -euo pipefail
cd "$(dirname "$0")/.."
stages=${1:-300}
bin=${2:-build/ci-asan/printbook}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export SDL_AUDIODRIVER=dummy ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
"$bin" --headless --no-splash --autoplay "$stages" --seed 5 --data-dir "$tmp/data" >"$tmp/out" 2>&1 &
pid=$!
seen=0
while kill -0 "$pid" 2>/dev/null; do
  n=$(grep -c "^autoplay: stage" "$tmp/out" 2>/dev/null || true)
  n=${n:-0}
  if [ "$n" -ge $((seen + 50)) ]; then
    seen=$((n - n % 50))
    rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo "?")
    echo "stage $seen: RSS ${rss} kB"
  fi
  sleep 1
done
wait "$pid" && code=0 || code=$?
grep "^autoplay: stage" "$tmp/out" | tail -1
grep -E "LeakSanitizer|AddressSanitizer|runtime error" "$tmp/out" | head -5 || true
echo "exit code $code"
exit "$code"
