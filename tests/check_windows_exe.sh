#!/bin/sh
# The Windows program is a GUI program (no console opens with it), and imports exactly the DLLs
# that the README's "Windows versions" names, all of them the system's own from Windows 7 on: the
# shader compiler, which Windows 7 lacks without an update, is loaded at run time, not imported. Its
# first icon group, which Explorer and the Start menu show, is the project's icon at every size made.
# usage: check_windows_exe.sh OBJDUMP PROGRAM README ICON.ico
objdump=$1
exe=$2
readme=$3
icon=$4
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
# wrestool (icoutils) lists the resources in the order of the resource directory: the first
# group_icon is the one shown.
first=$(wrestool -l --type=14 "$exe" | head -n 1 | sed -n 's/.*--name=\([^ ]*\).*/\1/p')
if [ -z "$first" ]; then
    echo "FAIL: no icon group"
    fail=1
else
    shown=$(mktemp)
    wrestool -x --type=14 --name="$first" "$exe" -o "$shown"
    echo "the first icon group ($first): $(icotool -l "$shown" | sed -n 's/.*--width=\([0-9]*\).*/\1/p' | tr '\n' ' ')"
    [ "$(icotool -l "$shown")" = "$(icotool -l "$icon")" ] || { echo "FAIL: the first icon group is not the icon made"; fail=1; }
    rm -f "$shown"
fi
[ $fail -eq 0 ] && echo "1 passed, 0 failed"
exit $fail
