#!/usr/bin/env bash
# A headless run of scripts/wine-run leaves nothing running once it is over: the private
# Xvfb it starts for its prefix is gone soon after the last program, with whatever looked
# after it, for one call on a fresh prefix and for two calls at once on the same prefix.
#   wine_run_leaves_nothing.sh <scripts/wine-run> <work dir>
set -uo pipefail

wine_run=$1 work=$2
prefix=$work/wineprefix
rm -rf "$work" && mkdir -p "$work"
unset DISPLAY
export VESSMARK_WINEPREFIX=$prefix
bound=25 # seconds after the last call; Wine ends the wineserver a few seconds after its program
status=0

# Every process still running for the prefix: its Xvfb on $1 (pid $2), and any process
# that names the prefix among its arguments (what looks after the Xvfb, a wineserver).
left_running() {
  local display=$1 xvfb=$2 proc args
  mapfile -d '' -t args 2>/dev/null <"/proc/$xvfb/cmdline" &&
    [[ ${args[0]:-} == Xvfb && ${args[1]:-} == "$display" ]] && echo "$xvfb Xvfb $display"
  for proc in /proc/[0-9]*; do
    mapfile -d '' -t args 2>/dev/null <"$proc/cmdline" || continue
    local arg
    for arg in "${args[@]:1}"; do
      [[ $arg == "$prefix" ]] && { echo "${proc#/proc/} ${args[0]} (names the prefix)"; break; }
    done
  done
}

# The Xvfb the calls under way use: its display and pid, once the prefix records it.
xvfb_of_prefix() {
  local display proc args
  for _ in $(seq 1 300); do
    display=$(cat "$prefix/.xvfb-display" 2>/dev/null)
    if [[ $display =~ ^:[0-9]+$ ]]; then
      for proc in /proc/[0-9]*; do
        mapfile -d '' -t args 2>/dev/null <"$proc/cmdline" || continue
        if [[ ${args[0]:-} == Xvfb && ${args[1]:-} == "$display" ]]; then
          echo "$display ${proc#/proc/}"
          return 0
        fi
      done
    fi
    sleep 0.1
  done
  return 1
}

# Runs one call of wine-run for each label given, all at once, each echoing its label;
# then waits, with a bound, for the prefix to be left with nothing running.
check() {
  local what=$1 labels=("${@:2}") pids=() found display xvfb left start i
  for i in "${!labels[@]}"; do
    "$wine_run" cmd /c echo "${labels[$i]}" >"$work/$i.out" 2>"$work/$i.err" &
    pids+=($!)
  done
  found=$(xvfb_of_prefix) || { echo "FAIL $what: no Xvfb recorded for the prefix"; status=1; }
  for i in "${!pids[@]}"; do
    if ! wait "${pids[$i]}" || [[ $(tr -d '\r' <"$work/$i.out") != "${labels[$i]}" ]]; then
      echo "FAIL $what: the call echoing ${labels[$i]} failed:"
      cat "$work/$i.out" "$work/$i.err"
      status=1
    fi
  done
  [[ -n $found ]] || return
  read -r display xvfb <<<"$found"
  start=$SECONDS
  while left=$(left_running "$display" "$xvfb") && [[ -n $left ]]; do
    if ((SECONDS - start >= bound)); then
      echo "FAIL $what: still running $bound s after the last call ended:"
      echo "$left"
      # This test's own leftovers only: each one is the prefix's Xvfb or names the prefix.
      while read -r pid _; do kill "$pid" 2>/dev/null; done <<<"$left"
      status=1
      return
    fi
    sleep 0.5
  done
  echo "ok $what: Xvfb $display and all else gone $((SECONDS - start)) s after the last call"
}

check "one call, fresh prefix" first
check "two calls at once" second third
[[ -e $prefix/.xvfb-display ]] && { echo "FAIL: .xvfb-display left behind"; status=1; }
rm -rf "$work"
exit $status
