#!/usr/bin/env bash
# Installs every Debian package the build, the tests, the tools and the benchmarks use.
set -euo pipefail
PKGS=(
  build-essential cmake ninja-build pkg-config python3
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libtinyxml-dev libcairo2-dev libpixman-1-dev libfreetype-dev libsndfile1-dev libebur128-dev
  libacl1-dev acl
  fusefat dosfstools
  libx11-dev libx11-xcb-dev libxcb-xinput-dev libxtst-dev xvfb x11-utils xdotool
  clang libclang-rt-14-dev
  sox espeak-ng
  fonts-roboto-unhinted fonts-dejavu-core fonts-dseg
  zenity xdg-utils openbox
)
if [ "${ORVALEN3_WITH_HOSTS:-0}" = 1 ]; then PKGS+=(ardour); fi
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

# A fresh machine's own updater often holds the package manager's locks for minutes: wait for
# them, up to 10 minutes, instead of failing at once. apt-get waits for the dpkg locks itself
# (DPkg::Lock::Timeout) but not for the lists lock of "update", so all three are watched here.
# The paths are apt's own, from its configuration.
lock_wait=600
lock_files() {
  local STATUS="" LISTS=""
  eval "$(apt-config shell STATUS Dir::State::status/f LISTS Dir::State::lists/d)"
  STATUS=${STATUS:-/var/lib/dpkg/status}
  LISTS=${LISTS:-/var/lib/apt/lists/}
  printf '%s\n' "${STATUS%/*}/lock-frontend" "${STATUS%/*}/lock" "${LISTS%/}/lock"
}
# Whether another process holds a lock on one of the files (dpkg and apt take fcntl locks, which
# /proc/locks lists by device and inode).
lock_held() {
  local f dev ino ids=()
  for f in "${locks[@]}"; do
    [ -e "$f" ] || continue
    read -r dev ino < <(stat -L -c '%d %i' "$f")
    ids+=("$(printf '%02x:%02x:%s' $(( (dev >> 8 & 0xfff) | (dev >> 32 & ~0xfff) )) \
      $(( (dev & 0xff) | (dev >> 12 & ~0xff) )) "$ino")")
  done
  [ ${#ids[@]} -gt 0 ] || return 1
  local id
  while read -r -a fields; do
    for id in "${ids[@]}"; do
      for f in "${fields[@]}"; do [ "$f" = "$id" ] && return 0; done
    done
  done < /proc/locks
  return 1
}
# Waits while a lock is held, saying so once; false when the 10 minutes are over.
said_wait=0
wait_for_locks() {
  while lock_held; do
    if [ "$said_wait" = 0 ]; then
      echo "install-deps: another program holds the package manager's lock; waiting for it (up to 10 minutes)" >&2
      said_wait=1
    fi
    [ $SECONDS -lt $lock_wait ] || return 1
    sleep 1
  done
}
lock_left() { echo $(( lock_wait > SECONDS ? lock_wait - SECONDS : 0 )); }

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" = 0 ] || SUDO=sudo
  export DEBIAN_FRONTEND=noninteractive
  mapfile -t locks < <(lock_files)
  SECONDS=0
  # "update" fails at once on a held lists lock: it runs once nothing holds a lock, and again
  # if another program took one in between.
  until wait_for_locks && $SUDO apt-get update -qq -o DPkg::Lock::Timeout="$(lock_left)"; do
    if [ $SECONDS -ge $lock_wait ] || ! lock_held; then
      echo "install-deps: apt-get update failed" >&2
      exit 100
    fi
  done
  wait_for_locks || true
  $SUDO apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout="$(lock_left)" "${missing[@]}"
fi
