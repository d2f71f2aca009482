# Sourced by the scripts that take files, after
#   caller="$PWD"; cd "$(dirname "$0")/.."
# so that every path is taken relative to the folder the script was run from.

# given PATH: PATH as the user meant it, absolute.
given() {
  case "$1" in
    /*) printf '%s\n' "$1" ;;
    *) printf '%s\n' "$caller/$1" ;;
  esac
}

# package_options SCRIPT ARG...: the options every packaging script shares,
#   --patch FILE  --rom ORIGINAL  --identity FILE
# into $patch, $rom and $identity (absolute, or empty when not given); every
# other argument, in order, into the array $rest. A file that is not there
# stops the script, naming its option.
package_options() {
  local script="$1"
  shift
  patch="" rom="" identity="" rest=()
  while [ $# -gt 0 ]; do
    case "$1" in
      --patch | --rom | --identity)
        if [ $# -lt 2 ]; then
          echo "$script: $1 needs a file" >&2
          exit 2
        fi
        local file
        file="$(given "$2")"
        if [ ! -f "$file" ]; then
          echo "$script: $1 $2: no such file ($file)" >&2
          exit 1
        fi
        file="$(realpath "$file")"
        case "$1" in
          --patch) patch="$file" ;;
          --rom) rom="$file" ;;
          --identity) identity="$file" ;;
        esac
        shift 2
        ;;
      *)
        rest+=("$1")
        shift
        ;;
    esac
  done
  if [ -n "$rom" ] && [ -z "$patch" ]; then
    echo "$script: --rom names the ROM a patch was made from; give the patch with --patch" >&2
    exit 2
  fi
}

# vet_and_keep_patch SCRIPT: before any tree is switched to $identity, or to
# $patch (and $rom),
# reads them with the release tree's own tools as the build would, so that a
# patch the build would refuse leaves every tree as it was; then keeps copies
# in build/embedded/, named by their contents, and points $patch and $rom at
# them, so that the trees do not break when the given files are moved.
vet_and_keep_patch() {
  local script="$1" given_patch="$patch" given_rom="$rom"
  if [ -n "$identity" ] &&
     ! cmake "-DORBENT_IDENTITY_FILE=$identity" -P cmake/identity.cmake; then
    echo "$script: --identity $identity cannot be used; the build trees are left as they were" >&2
    exit 1
  fi
  [ -n "$patch" ] || return 0
  local tree=build/release
  cmake --preset release >/dev/null
  cmake --build "$tree" --target check-cpf-patch describe-dump >/dev/null
  if ! "$tree/tools/check-cpf-patch" "$patch"; then
    echo "$script: --patch $given_patch is not a patch the program can carry;" \
      "the build trees are left as they were" >&2
    exit 1
  fi
  mkdir -p build/embedded
  if [ -n "$rom" ] &&
     ! "$tree/tools/describe-dump" "$patch" "$rom" build/embedded/vetted.inc >/dev/null; then
    echo "$script: --rom $given_rom is not the ROM that --patch $given_patch was made from;" \
      "the build trees are left as they were" >&2
    exit 1
  fi
  patch="$(keep_copy "$patch" cpf)"
  [ -z "$rom" ] || rom="$(keep_copy "$rom" gba)"
}

# keep_copy FILE EXT: the path of FILE's copy in build/embedded/.
keep_copy() {
  local kept
  kept="$PWD/build/embedded/$(sha256sum "$1" | cut -c1-16).$2"
  [ -f "$kept" ] || { cp "$1" "$kept.part" && mv "$kept.part" "$kept"; }
  printf '%s\n' "$kept"
}
