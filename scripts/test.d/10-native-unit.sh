# Native unit tests of the portable core.
source "$(dirname "$0")/../lib/common.sh"
"$BUILD_NATIVE/tests/unit/vesk_unit_tests" --gtest_brief=1
