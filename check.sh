#!/bin/sh
# Installs what is missing, builds the sanitizer build and runs every test; then
# builds the release build that ./play.sh plays, in the folder ./play.sh reuses,
# and runs the tests there too, so that a fault only optimisation shows fails.
# A build's failed tests do not stop the other's: both builds' tests run, and
# the script ends non-zero, naming the builds, when either had a failure.
# JOBS sets the number of build and test jobs (default: one per core).
# LUMO_SKIP_DESKTOP_TESTS=1 skips the tests that need an X server of their
# own, and the last lines say how many were skipped.
set -eu
cd "$(dirname "$0")"
scripts/install-packages.sh
JOBS=${JOBS:-$(nproc)}
failed=""
run_tests() {
    (cd "$1" && LUMO_PLATFORM=headless ctest --output-on-failure --timeout 300 -j "$JOBS") || failed="$failed $1"
}
# The desktop tests of a build that its last run skipped by that choice.
skipped_desktop_tests() {
    grep -cx 'skipped by LUMO_SKIP_DESKTOP_TESTS=1' "$1/Testing/Temporary/LastTest.log" || true
}
cmake -S . -B build/check -DCMAKE_BUILD_TYPE=Debug -DLUMO_SANITIZE=ON -DLUMO_WERROR=ON -DLUMO_TESTS=ON
cmake --build build/check -j "$JOBS"
run_tests build/check
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DLUMO_TESTS=ON
cmake --build build/release -j "$JOBS"
run_tests build/release
if [ "${LUMO_SKIP_DESKTOP_TESTS:-}" = 1 ]; then
    echo "LUMO_SKIP_DESKTOP_TESTS=1: $(skipped_desktop_tests build/check) desktop tests of the check build and" \
        "$(skipped_desktop_tests build/release) of the release build were skipped, not run."
fi
if [ -n "$failed" ]; then
    echo "Tests failed in:$failed (each build's failures are listed after its tests)." >&2
    exit 1
fi
