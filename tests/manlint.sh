#!/bin/sh
# Lints a manual page: groff with every warning, else mandoc; exits 77 (a
# skipped test) when neither is installed. Any diagnostic fails.
page=$1
if command -v groff >/dev/null 2>&1; then
  out=$(LC_ALL=C.UTF-8 groff -man -ww -z "$page" 2>&1) || { echo "$out"; exit 1; }
elif command -v mandoc >/dev/null 2>&1; then
  out=$(mandoc -Tlint -W warning "$page" 2>&1) || { echo "$out"; exit 1; }
else
  echo "neither groff nor mandoc is installed"
  exit 77
fi
if [ -n "$out" ]; then
  echo "$out"
  exit 1
fi
