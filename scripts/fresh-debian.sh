#!/usr/bin/env bash
# Runs the README's two set-up commands as a new user would, on a fresh Debian 12: a minimal root
# made by debootstrap, with nothing but git added, a clean clone of this checkout's HEAD inside it,
# and each command run there through chroot with its wall time. What a developer's machine happens
# to have cannot hide a missing package here.
# Needs root, debootstrap and a Debian mirror. Usage: scripts/fresh-debian.sh [ROOT] [MIRROR]
set -euo pipefail
root=$(realpath -m "${1:-/var/tmp/vlrun-fresh}")
mirror=${2:-http://deb.debian.org/debian}
source=$(cd "$(dirname "$0")/.." && pwd)

if [ ! -x "$root/usr/bin/apt-get" ]; then
  rm -rf "$root"
  debootstrap --variant=minbase bookworm "$root" "$mirror"
fi
cp /etc/resolv.conf "$root/etc/resolv.conf"
mounted=()
cleanup() {
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}" || true; done
}
trap cleanup EXIT
for fs in proc sys dev dev/shm; do
  mkdir -p "$root/$fs"
  case $fs in
  proc) mount -t proc proc "$root/proc" ;;
  sys) mount -t sysfs sys "$root/sys" ;;
  dev) mount --bind /dev "$root/dev" ;;
  dev/shm) mount -t tmpfs shm "$root/dev/shm" ;;
  esac
  mounted+=("$root/$fs")
done

inside() {
  chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
    bash -c "$1"
}
inside "apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends git ca-certificates >/dev/null"
rm -rf "$root/root/vlrun"
git clone -q --no-hardlinks "$source" "$root/root/vlrun"

for command in "scripts/play.sh --headless" "scripts/test.sh"; do
  echo "== $command"
  start=$(date +%s)
  status=0
  inside "cd /root/vlrun && $command" || status=$?
  echo "== $command: status $status after $(($(date +%s) - start)) s"
  [ "$status" -eq 0 ] || exit "$status"
done
