#!/usr/bin/env bash
# The screen gallery. The tests that drive the SDK's screens as a player would
# (tapping, typing, swiping through the UI driver) write a PNG of every screen
# state they reach; this script builds and runs them with the screenshots going
# to <build>/screens/, writes <build>/screens/index.html (one card per distinct
# picture, naming every state that showed it), and refreshes the small copies
# the README shows (docs/screens/).
#
#   bash scripts/screens.sh                    # build folder "build" (configured when missing)
#   ZENTU_BUILD=build-asan bash scripts/screens.sh
#
# Exit status 1 when a test program failed (the gallery is written all the same).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=${ZENTU_BUILD:-build}
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZENTU_BENCH=OFF
fi

# The test folders whose programs reach screens, and their programs.
dirs=(tests/platform/ui tests/host tests/channel/ui tests/channel/account tests/channel/pay tests/channel/center)
mapfile -t programs < <(for d in "${dirs[@]}"; do grep -ho 'zentu_test([a-z_]*' "$d/CMakeLists.txt"; done | sed 's/zentu_test(//')
cmake --build "$build" -j "$(nproc)" --target "${programs[@]}"

out=$build/screens
logs=$build/screens-logs
rm -rf "$out" "$logs"
mkdir -p "$out" "$logs"
export ZENTU_SCREENSHOT_DIR
ZENTU_SCREENSHOT_DIR=$(cd "$out" && pwd)
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
failed=()
for p in "${programs[@]}"; do
  exe=$(find "$build/tests" -name "$p" -type f -perm -u+x | head -n 1)
  echo "screens: $p"
  if ! "$exe" --gtest_brief=1 >"$logs/$p.log" 2>&1; then
    failed+=("$p")
    echo "screens: $p failed (log: $logs/$p.log)"
  fi
done

python3 - "$out" <<'EOF'
import hashlib, html, os, sys
out = sys.argv[1]
pictures = {}  # content hash -> (file, [state names])
for name in sorted(os.listdir(out)):
    if not name.endswith(".png"):
        continue
    digest = hashlib.sha256(open(os.path.join(out, name), "rb").read()).hexdigest()
    pictures.setdefault(digest, (name, []))[1].append(name[:-4])
groups = {}
for file, states in pictures.values():
    group = file.split(".")[0] if "." in file[:-4] else "screens"
    groups.setdefault(group, []).append((file, states))
parts = ["<!doctype html><meta charset=utf-8><title>Zentu SDK screens</title>",
         "<style>body{font:14px sans-serif;margin:24px;background:#f4f4f6}"
         "section{display:flex;flex-wrap:wrap;gap:16px}figure{margin:0;width:240px}"
         "img{width:240px;border:1px solid #ccc;background:#fff}figcaption{font-size:12px;word-break:break-all}</style>",
         "<h1>Zentu SDK screens</h1><p>%d pictures of %d screen states, as the tests reach them.</p>"
         % (len(pictures), sum(len(s) for _, s in pictures.values()))]
for group in sorted(groups):
    parts.append("<h2>%s</h2><section>" % html.escape(group))
    for file, states in sorted(groups[group]):
        caption = "<br>".join(html.escape(s) for s in states)
        parts.append('<figure><a href="%s"><img loading=lazy src="%s" alt=""></a><figcaption>%s</figcaption></figure>'
                     % (html.escape(file), html.escape(file), caption))
    parts.append("</section>")
open(os.path.join(out, "index.html"), "w").write("\n".join(parts) + "\n")
print("screens: %d pictures of %d states in %s/index.html" % (len(pictures), sum(len(s) for _, s in pictures.values()), out))
EOF

# The README's few, a third of the size, through cairo (already a dependency).
shrink=$build/screens-tools/png-shrink
mkdir -p "$(dirname "$shrink")"
# shellcheck disable=SC2046  # pkg-config's flags are meant to split
cc -O2 -o "$shrink" -x c - $(pkg-config --cflags --libs cairo) <<'EOF'
#include <cairo.h>
#include <stdio.h>
#include <stdlib.h>
/* png-shrink IN OUT FACTOR: OUT is IN scaled by FACTOR (0 < FACTOR <= 1). */
int main(int argc, char** argv) {
  if (argc != 4) return 2;
  double f = atof(argv[3]);
  cairo_surface_t* in = cairo_image_surface_create_from_png(argv[1]);
  if (cairo_surface_status(in) != CAIRO_STATUS_SUCCESS || !(f > 0 && f <= 1)) return 1;
  int w = (int)(cairo_image_surface_get_width(in) * f), h = (int)(cairo_image_surface_get_height(in) * f);
  cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_t* cr = cairo_create(out);
  cairo_scale(cr, f, f);
  cairo_set_source_surface(cr, in, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_destroy(cr);
  int rc = cairo_surface_write_to_png(out, argv[2]) == CAIRO_STATUS_SUCCESS ? 0 : 1;
  cairo_surface_destroy(out);
  cairo_surface_destroy(in);
  return rc;
}
EOF
readme_picks=(
  "login-card:LoginRoad.PasswordLoginRunsToTheEndWithAssistantAndHeartbeat-card"
  "sub-accounts:LoginRoad.PasswordLoginRunsToTheEndWithAssistantAndHeartbeat-subaccounts"
  "real-name:LoginRoad.OptionalRealNameCanBeSkippedWithoutARequest-optional"
  "pay-sheet:PayRoadTest.BackButtonLeavesWithoutOutcomeAndASecondPayOpensAgain-sheet"
  "user-centre:UserCentre.TapOnTheAssistantOpensTheHomeWithTheAccountsFigures-home"
  "play-time-end:play_time_end"
)
mkdir -p docs/screens
for pick in "${readme_picks[@]}"; do
  if [ -f "$out/${pick#*:}.png" ]; then
    "$shrink" "$out/${pick#*:}.png" "docs/screens/${pick%%:*}.png" 0.3333
  else
    echo "screens: ${pick#*:} was not reached; docs/screens/${pick%%:*}.png left as it was"
  fi
done

if ((${#failed[@]})); then
  echo "screens: failed: ${failed[*]}"
  exit 1
fi
