# Sourced by .ci/steps/23-arm64.sh and .ci/steps/52-old-debian.sh: a Debian
# root made by mmdebstrap from this machine's Debian mirror (with the older
# release's suite), cached as a tarball. Not a step of its own: .ci/run runs
# .ci/steps/*.sh only. Needs the caller's fail and step.
#
#   debian_root RELEASE ARCHITECTURE CACHE [COMMAND...]
#
# Sets debian_root_tarball to the cached root of RELEASE for ARCHITECTURE in
# the folder CACHE, building it when missing: mmdebstrap runs under COMMAND
# when one is given (for a foreign architecture: a user namespace with its
# own binfmt_misc). The tarball's name holds a key hashed from mmdebstrap's
# options, so that a change of options builds a new root; other keys are
# removed after a day without use. Runs of several steps take turns on the
# cache (a lock in CACHE).

# mmdebstrap's options for a root of ARCHITECTURE, in debian_root_options.
# A foreign architecture's root is built in a user namespace, where no device
# node can be made.
debian_root_set_options() {
  local architecture=$1
  debian_root_options=(--variant=apt --mode=root --format=tar --quiet)
  if [ "$architecture" != "$(dpkg --print-architecture)" ]; then
    debian_root_options+=(--architectures="$architecture" --skip=output/mknod)
  fi
  debian_root_options+=(
    --aptopt='APT::Install-Recommends "false"'
    --dpkgopt='path-exclude=/usr/share/doc/*'
    --dpkgopt='path-exclude=/usr/share/man/*'
    --dpkgopt='path-exclude=/usr/share/locale/*'
    --customize-hook='rm -rf "$1"/var/cache/apt/* "$1"/var/lib/apt/lists/*'
  )
}

# The tarball of RELEASE for ARCHITECTURE in CACHE, as debian_root names it.
debian_root_path() {
  local release=$1 architecture=$2 cache=$3 key name
  debian_root_set_options "$architecture"
  key=$(printf '%s\n' "$release" "${debian_root_options[@]}" | sha256sum | cut -c1-16)
  name=$release
  [ "$architecture" = "$(dpkg --print-architecture)" ] || name=$release-$architecture
  echo "$cache/$name-$key.tar"
}

debian_root() {
  local release=$1 architecture=$2 cache=$3 old mirror label
  shift 3
  debian_root_tarball=$(debian_root_path "$release" "$architecture" "$cache")
  debian_root_set_options "$architecture"
  mkdir -p "$cache"
  exec 9>"$cache/.lock"
  flock 9
  for old in "$cache"/*.tar; do
    [ -e "$old" ] && [ "$old" != "$debian_root_tarball" ] || continue
    [ -n "$(find "$old" -mmin -1440)" ] || rm -f -- "$old"
  done
  if [ ! -s "$debian_root_tarball" ]; then
    # The Debian archive this machine's apt uses.
    . /etc/os-release
    mirror=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' |
      awk -v release="${VERSION_CODENAME:?}" '$2 == release && $3 == "main" {print $1; exit}')
    [ -n "$mirror" ] || fail "no Debian mirror for ${VERSION_CODENAME} in this machine's apt configuration"
    label=$release
    [ "$architecture" = "$(dpkg --print-architecture)" ] || label="$architecture $release"
    echo "$step: building the $label root from $mirror"
    if [ "$#" -gt 0 ]; then
      # In the namespace /sys cannot be mounted for the maintainer scripts
      # (no network namespace of its own, to keep the mirror): none needs it.
      "$@" mmdebstrap "${debian_root_options[@]}" "$release" "$debian_root_tarball.part" \
        "deb $mirror $release main" </dev/null 2> >(grep -v -e '/sys: permission denied' -e 'dmesg(1) may have' >&2) ||
        fail "mmdebstrap could not build the $label root from $mirror"
    else
      mmdebstrap "${debian_root_options[@]}" "$release" "$debian_root_tarball.part" "deb $mirror $release main" </dev/null ||
        fail "mmdebstrap could not build the $label root from $mirror"
    fi
    mv "$debian_root_tarball.part" "$debian_root_tarball"
  fi
  touch "$debian_root_tarball"
  flock -u 9
}
