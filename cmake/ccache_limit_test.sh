#!/bin/sh
# The Makefile raises the compiler cache's limit to 20 GB only where the user has set none of their
# own: a limit in the cache's ccache.conf or in CCACHE_MAXSIZE is what the project's builds run with.
#   ccache_limit_test.sh SOURCE
set -u
src=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
command -v ccache > /dev/null || { echo "ccache is not installed: nothing to check"; exit 0; }
fail() { echo "FAIL: $*"; exit 1; }
# The CCACHE_MAXSIZE that make hands the builds ("unset" when it hands none).
limit() {
  env -u CCACHE_MAXSIZE -u CCACHE_CONFIGPATH "$@" make -s --no-print-directory -C "$src" -p -n help 2> /dev/null |
    sed -n 's/^CCACHE_MAXSIZE :*= *//p' | grep . || echo unset
}
mkdir "$dir/none" "$dir/own"
echo "max_size = 2G" > "$dir/own/ccache.conf"
# case | the environment make runs in | the limit the builds get
while IFS='|' read -r name environment wanted; do
  # shellcheck disable=SC2086
  got=$(limit $environment)
  [ "$got" = "$wanted" ] || fail "$name: the builds get CCACHE_MAXSIZE $got, not $wanted"
done << CASES
no limit of the user's own|CCACHE_DIR=$dir/none|20G
a limit in the user's ccache.conf|CCACHE_DIR=$dir/own|unset
a limit in CCACHE_MAXSIZE|CCACHE_DIR=$dir/none CCACHE_MAXSIZE=3G|3G
CASES
echo "make keeps the user's own compiler cache limit"
