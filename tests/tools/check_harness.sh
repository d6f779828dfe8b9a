# What the tests of the project's check scripts share; sourced with the
# check's path as $script. Each test makes small trees under $scratch (gone
# at the end) and says what the check must answer for each.

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

# expect NAME STATUS PATTERN: the check of tree NAME exits with STATUS and
# its output holds PATTERN.
expect() {
    local out status
    out=$(bash "$script" "$scratch/$1" 2>&1)
    status=$?
    if [[ $status -ne $2 || "$out" != *"$3"* ]]; then
        echo "FAIL $1: status $status, output:"
        echo "$out"
        failures=$((failures + 1))
    fi
}
