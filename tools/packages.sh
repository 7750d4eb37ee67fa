# Sourced by ./run and ./test.

# The Debian packages that building, testing and packaging the program need.
RCBEAM_BUILD_PACKAGES=(cmake ninja-build g++ qt6-base-dev qt6-base-dev-tools qt6-svg-dev
                       qt6-qpa-plugins fonts-dejavu-core libcsv-dev)
RCBEAM_TEST_PACKAGES=("${RCBEAM_BUILD_PACKAGES[@]}" libgtest-dev libbenchmark-dev clang
                      libclang-rt-14-dev clang-format desktop-file-utils appstream dpkg-dev file
                      locales)

# ensure_packages PACKAGE...: installs, with apt-get, those of the packages that are missing.
ensure_packages() {
    local missing=() package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    echo "Installing missing packages: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
