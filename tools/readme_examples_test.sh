#!/bin/sh
# The examples of the README and of docs/, run as a newcomer runs them: every fenced sh block of
# README.md, then of each docs/*.md in the order of their names, each file's in order, from a
# folder laid out as the repository's top after `make run` (build/release/sample a copy of the
# test's sample device, the programs from this build's bin folder), with the servers' default ports
# held by another program, so that two runs on one machine never meet. Each must exit 0 and print;
# those of the tools that print key=value lines must print some. Every built program has one. The
# sample device is only read, as the examples say: it is the same, file for file, afterwards.
#   readme_examples_test.sh DEVICE BIN TOP
set -u
dev=$1
bin=$2
top=$3
dir=$(mktemp -d)
holder=
trap '[ -n "$holder" ] && kill "$holder" 2> /dev/null; rm -rf "$dir"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The programs whose output is not key=value lines, as "What the tools print" (docs/output.md) says
# (velko and velko-uidemo print nothing: their examples list the frames written).
prose=" velko velko-uidemo velko-mkdevice velko-mrdump velko-mdcdump "

mkdir -p "$dir/top/build/release" "$dir/blocks"
cp -R "$dev" "$dir/top/build/release/sample"
# Every file of the sample with its checksum.
sample_files() { (cd "$dir/top/build/release/sample" && find . -type f -exec md5sum {} + | sort -k 2); }
sample_files > "$dir/sample.before"
# Each block as NN.sh, numbered across the files, and NN.from naming its file and its place there.
set -- "$top/README.md" "$top"/docs/*.md
awk -v out="$dir/blocks" -v top="$top/" '
     FNR == 1 { page = substr(FILENAME, length(top) + 1); k = 0 }
     /^```sh$/ { n++; k++; f = sprintf("%s/%02d.sh", out, n); on = 1
                 from = sprintf("%s/%02d.from", out, n)
                 printf "%s, its example %d\n", page, k > from
                 close(from)
                 next }
     on && /^```$/ { on = 0; close(f); next }
     on { print > f }' "$@"
ls "$dir/blocks"/*.sh > /dev/null 2>&1 || { echo "FAIL: no sh examples in $top/README.md nor $top/docs/*.md"; exit 1; }

# The servers' default ports (the traffic server's, the bus and subway route servers') are held
# while the examples run, as another run of them on this machine would hold them: an example must
# serve on a port of its own and wait for its server a bounded time.
python3 -c '
import socket, sys, time
held = []
for port in (15006, 19012, 29452):
    s = socket.socket()
    try:
        s.bind(("127.0.0.1", port))
        s.listen(1)
        held.append(s)
    except OSError:
        pass  # already held by another program: held all the same
print("held", flush=True)
time.sleep(3600)
' > "$dir/held" &
holder=$!
for i in $(seq 50); do grep -q held "$dir/held" && break; sleep 0.1; done

seen=" "
for block in "$dir/blocks"/*.sh; do
  sed "s#build/release/bin/#$bin/#g" "$block" > "$block.run"
  first=$(grep -o 'build/release/bin/velko[a-z-]*' "$block" | head -1 | sed 's#.*/##')
  for prog in $(grep -o 'build/release/bin/velko[a-z-]*' "$block" | sed 's#.*/##'); do seen="$seen$prog "; done
  # pipefail: a tool failing before a "| sed -n 1,2p" fails its example.
  (cd "$dir/top" && timeout 300 bash -e -o pipefail "$block.run" > "$block.out" 2> "$block.err")
  rc=$?
  what="$(cat "${block%.sh}.from") ($first)"
  if [ $rc != 0 ]; then
    fail "$what: exit $rc"
    sed 's/^/  | /' "$block" "$block.err"
    continue
  fi
  [ -s "$block.out" ] || fail "$what printed nothing"
  case $prose in
    *" $first "*) ;;
    *) grep -q '[a-z_.]=' "$block.out" || { fail "$what printed no key=value line"; sed 's/^/  | /' "$block.out"; } ;;
  esac
done

sample_files > "$dir/sample.after"
cmp -s "$dir/sample.before" "$dir/sample.after" ||
  fail "the examples changed the sample device: $(diff "$dir/sample.before" "$dir/sample.after" | grep '^[<>]' | head -5)"

for prog in "$bin"/velko*; do
  name=$(basename "$prog")
  case $seen in
    *" $name "*) ;;
    *) fail "$name has no example in the README or docs/" ;;
  esac
done
[ $failures = 0 ] || exit 1
echo "every example of the README and docs/ ran"
