#!/bin/sh
# The Windows program is a GUI program (no console opens with it) and needs no DLL beyond the
# system's own. usage: check_windows_exe.sh OBJDUMP PROGRAM
objdump=$1
exe=$2
headers=$("$objdump" -p "$exe") || exit 1
echo "$headers" | grep -q "Subsystem.*(Windows GUI)" || { echo "FAIL: not a GUI program"; exit 1; }
system="kernel32 user32 gdi32 shell32 advapi32 ole32 oleaut32 imm32 winmm dwmapi d3d11 dxgi d3dcompiler_47 msvcrt ucrtbase"
fail=0
for dll in $(echo "$headers" | sed -n 's/.*DLL Name: //p' | tr 'A-Z' 'a-z'); do
    name=${dll%.dll}
    case " $system " in
        *" $name "*) echo "system DLL: $dll" ;;
        *) echo "FAIL: $dll is not a system DLL"; fail=1 ;;
    esac
done
[ $fail -eq 0 ] && echo "1 passed, 0 failed"
exit $fail
