#!/bin/sh
# The Windows program is a GUI program (no console opens with it), and imports exactly the DLLs
# that the README's "Windows versions" names, all of them the system's own from Windows 7 on: the
# shader compiler, which Windows 7 lacks without an update, is loaded at run time, not imported.
# usage: check_windows_exe.sh OBJDUMP PROGRAM README
objdump=$1
exe=$2
readme=$3
headers=$("$objdump" -p "$exe") || exit 1
fail=0
echo "$headers" | grep -q "Subsystem.*(Windows GUI)" || { echo "FAIL: not a GUI program"; fail=1; }

imported=$(echo "$headers" | sed -n 's/.*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
# The sentence "The `.exe` imports these DLLs and no other: `a.dll`, ... `z.dll`;", over its lines.
named=$(tr '\n' ' ' < "$readme" | sed -n 's/.*The `\.exe` imports these DLLs and no other: \([^;]*\);.*/\1/p' |
        grep -o '`[^`]*`' | tr -d '`' | tr 'A-Z' 'a-z' | sort -u)
[ -n "$named" ] || { echo "FAIL: the README names no DLLs"; exit 1; }
echo "imported: $(echo $imported)"
echo "the README names: $(echo $named)"
[ "$imported" = "$named" ] || { echo "FAIL: the .exe's imports and the README's list differ"; fail=1; }

windows7="kernel32.dll user32.dll gdi32.dll shell32.dll advapi32.dll ole32.dll oleaut32.dll imm32.dll winmm.dll
dwmapi.dll d3d11.dll dxgi.dll msvcrt.dll"
for dll in $imported; do
    case " $(echo $windows7) " in
        *" $dll "*) ;;
        *) echo "FAIL: $dll is not part of Windows 7"; fail=1 ;;
    esac
done
[ $fail -eq 0 ] && echo "1 passed, 0 failed"
exit $fail
