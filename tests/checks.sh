# Sourced by the shell test scripts: "ok -" and "not ok -" lines and the closing
# "N passed, N failed" line CI reads.
passed=0
failed=0

check() {  # check NAME STATUS [DETAIL]
  if [ "$2" -eq 0 ]; then
    echo "ok - $1"
    passed=$((passed + 1))
  else
    echo "not ok - $1${3:+: $3}"
    failed=$((failed + 1))
  fi
}

finish() {  # finish GROUP: the closing line; exits 0 only when nothing failed
  echo "$1: $passed passed, $failed failed"
  [ "$failed" -eq 0 ]
  exit
}
