#!/usr/bin/env bash
# Checks of the built Windows programs themselves: each is one file that imports only system DLLs
# (never version.dll, which is loaded by full path at run time), Setup.exe carries an intact package, and
# the Windows code also builds for 64-bit Windows (nothing assumes 32-bit pointers).
set -uo pipefail
cd "$(dirname "$0")/../.."
dist=${1:-dist}
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# Known system DLLs (KnownDLLs or always in the system folder); compared without regard to case.
allowed="kernel32.dll user32.dll gdi32.dll advapi32.dll shell32.dll shlwapi.dll ole32.dll oleaut32.dll comctl32.dll msvcrt.dll"
for program in Setup.exe Uninstall.exe AddOnSetup.exe; do
  [ -f "$dist/$program" ] || { fail "$dist/$program is missing"; continue; }
  imports=$(i686-w64-mingw32-objdump -p "$dist/$program" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z')
  [ -n "$imports" ] || fail "$program: no import table found"
  for dll in $imports; do
    case " $allowed " in
      *" $dll "*) ;;
      *) fail "$program imports $dll, which is not a known system DLL" ;;
    esac
  done
  echo "$program imports: $(echo $imports)"
done

"$dist/zpack" verify "$dist/Setup.exe" > /dev/null || fail "Setup.exe does not carry an intact package"
"$dist/zpack" verify "$dist/AddOnSetup.exe" > /dev/null || fail "AddOnSetup.exe does not carry an intact package"

# The 64-bit build of the same code, with warnings as errors for pointer-size mistakes.
if cmake -S . -B build/win64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake \
    -DZARLO_ART_DIR="$PWD/build/art" > /dev/null && ninja -C build/win64 zwin Uninstall > build/win64.log 2>&1; then
  if grep -E "warning: (cast (from|to) pointer|.*int-to-pointer|.*pointer-to-int)" build/win64.log; then
    fail "64-bit build warns about pointer sizes"
  else
    echo "64-bit build: Uninstall.exe built"
  fi
else
  tail -n 20 build/win64.log
  fail "the Windows code does not build for x86_64"
fi

[ "$failed" -eq 0 ] && echo "programs: all checks passed"
exit "$failed"
