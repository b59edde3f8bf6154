# Sourced by the tool tests that compare a folder before and after a run: every entry below the
# folder, a line each and sorted, so that two snapshots are equal only where nothing changed: the
# bytes of each file (their SHA-256), the kind of anything else and where a link leads.
#   snapshot DIR
snapshot() {
  (cd "$1" && { find . -type f -exec sha256sum {} +; find . ! -type f -printf '%y %p -> %l\n'; } | LC_ALL=C sort)
}
