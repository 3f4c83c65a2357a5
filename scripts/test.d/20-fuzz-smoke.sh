# A few seconds of every fuzz target (scripts/fuzz runs them longer).
source "$(dirname "$0")/../lib/common.sh"
"$ROOT/scripts/fuzz" 4
