# Sourced by the build and test scripts: how many jobs run at once, from JOBS or every core.
jobs="${JOBS:-$(nproc)}"
if ! [[ "$jobs" =~ ^[1-9][0-9]*$ ]]; then
  echo "JOBS must be a whole number of at least 1 (it is '$jobs')." >&2
  exit 2
fi
