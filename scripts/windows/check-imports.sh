#!/usr/bin/env bash
# Checks that the Windows programs of a build import only DLLs of the system,
# so they run from any directory without further files: check-imports.sh BUILD
set -euo pipefail
build=$1
allowed='^(kernel32|ntdll|msvcrt|advapi32|bcrypt|shell32|ole32|user32|dbghelp|ws2_32|crypt32|shlwapi|api-ms-win-.*)\.dll$'
status=0
while IFS= read -r -d '' exe; do
    while read -r dll; do
        if ! printf '%s\n' "$dll" | tr 'A-Z' 'a-z' | grep -Eq "$allowed"; then
            echo "ERROR: $exe imports $dll, which is not a system DLL" >&2
            status=1
        fi
    done < <(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p')
done < <(find "$build" -name '*.exe' -print0)
[ $status -eq 0 ] && echo "imports: only system DLLs"
exit $status
