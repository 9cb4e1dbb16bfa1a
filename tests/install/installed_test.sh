#!/usr/bin/env bash
# The installed program: `cmake --install` of this build tree into a temporary prefix, moved elsewhere, passes
# installed_check.sh there.
#
#   tavro_x_session tests/install/installed_test.sh BUILD_DIR SOURCE_DIR DEPENDENCY_FOLDER...
set -euo pipefail
build=$1 source=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/staged" --strip >/dev/null
mv "$work/staged" "$work/moved"
"$(dirname "$0")/installed_check.sh" "$work/moved" "$source" "$build" "$@"
