#!/usr/bin/env bash
# Fails when a program needs GMP or MPFR at run time or carries their code:
#   tools/check-no-multiprecision.sh OBJDUMP NM PROGRAM...
# OBJDUMP and NM are the binutils of the programs' machine (objdump and nm
# here, x86_64-w64-mingw32-objdump and -nm for Windows). The libraries a
# program loads are its ELF NEEDED entries or its PE import table's DLL names.
set -euo pipefail
objdump=$1 nm=$2
shift 2
status=0
for program in "$@"; do
  loads=$("$objdump" -p "$program" | sed -n 's/^ *\(NEEDED\|DLL Name:\) *//p')
  if grep -iE 'gmp|mpfr' <<<"$loads"; then
    echo "$program loads a multi-precision library" >&2
    status=1
  fi
  symbols=$("$nm" "$program" 2>/dev/null || true)
  if grep -E ' (mpfr_|__gmp)' <<<"$symbols" | head -n 3 | grep .; then
    echo "$program carries multi-precision code" >&2
    status=1
  fi
done
[[ $status -eq 0 ]] && echo "no GMP or MPFR in: $*"
exit "$status"
