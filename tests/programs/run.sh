#!/usr/bin/env bash
# Checks of the built Windows programs themselves: each is one file that imports only system DLLs
# (never version.dll, which is loaded by full path at run time), each carries its version resource,
# Setup.exe carries an intact package, and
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

# The version resource, read from each file: the product, its maker, what the program is, and the version
# from its one home.
version=$(sed -n 's/^#define ZARLO_VERSION_\(MAJOR\|MINOR\|PATCH\) \([0-9]*\)$/\2/p' base/version.h | paste -sd.).0
for entry in "Setup.exe|Zarlo Setup" "Uninstall.exe|Zarlo Uninstaller" "AddOnSetup.exe|Zarlo Add-On Setup"; do
  program=${entry%%|*}
  expected="FileVersion(fixed)=$version
ProductVersion(fixed)=$version
CompanyName=Vantrel
FileDescription=${entry#*|}
FileVersion=$version
InternalName=$program
OriginalFilename=$program
ProductName=Zarlo
ProductVersion=$version"
  got=$(python3 tests/programs/version_info.py "$dist/$program" 2>&1)
  [ "$got" = "$expected" ] || fail "$program: version resource [$(echo $got)], expected [$(echo $expected)]"
done
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+\.0$ ]] || fail "base/version.h does not give a version: [$version]"

"$dist/zpack" verify "$dist/Setup.exe" > /dev/null || fail "Setup.exe does not carry an intact package"
"$dist/zpack" verify "$dist/AddOnSetup.exe" > /dev/null || fail "AddOnSetup.exe does not carry an intact package"

# The 64-bit build of the same code, with pointer-size mistakes as errors (so a build that is already up
# to date cannot hide them: they stop the build whenever they are compiled).
pointer_errors="-Werror=int-to-pointer-cast"  # (a pointer cast to a smaller integer is an error in C++ already)
if cmake -S . -B build/win64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake \
    -DCMAKE_CXX_FLAGS="$pointer_errors" -DZARLO_ART_DIR="$PWD/build/art" > /dev/null &&
    ninja -C build/win64 zwin Uninstall > build/win64.log 2>&1; then
  echo "64-bit build: Uninstall.exe built"
else
  grep -E "error" build/win64.log | head -n 20
  fail "the Windows code does not build for x86_64 without pointer-size mistakes"
fi

# A program that carries a package maps it straight from its file: its sections lie on page boundaries
# there too (Wine would otherwise read the whole package into memory at start-up).
for program in Setup.exe AddOnSetup.exe; do
  alignment=$(i686-w64-mingw32-objdump -p "$dist/$program" | awk '$1 == "FileAlignment" { print $2 }')
  [ "$alignment" = 00001000 ] || fail "$program: file alignment $alignment, not a page"
done

# The build refuses a package a setup program cannot carry (the limit in archive/format.h, 1.5 GiB);
# sparse files stand in.
limit=$(sed -n 's/.*kPackageSizeLimit = \([0-9]*\)u << \([0-9]*\);.*/\1 << \2/p' archive/format.h)
limit=$((limit))
probe=$(mktemp -d)
truncate -s $((limit - 1)) "$probe/fits.bin"
truncate -s "$limit" "$probe/too-large.bin"
: > "$probe/digest.md5"
configure() {
  cmake -S . -B "$probe/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DZARLO_ART_DIR="$PWD/build/art" \
    -DZARLO_PACKAGE="$probe/$1" -DZARLO_DIGEST="$probe/digest.md5" > "$probe/$1.log" 2>&1
}
configure fits.bin || { tail -n 5 "$probe/fits.bin.log"; fail "the build refused a package of $((limit - 1)) bytes"; }
if configure too-large.bin; then
  fail "the build accepted a package of $limit bytes"
else
  # (cmake wraps its messages)
  tr -s ' \n' '  ' < "$probe/too-large.bin.log" | grep -q "a setup program can carry a package of less than $limit bytes" ||
    { tail -n 5 "$probe/too-large.bin.log"; fail "the build's refusal does not say why"; }
fi
rm -rf "$probe"

[ "$failed" -eq 0 ] && echo "programs: all checks passed"
exit "$failed"
