# The release zip: built, and holding exactly the 64-bit exe, the settings
# file with every key commented out, and the read-me.
source "$(dirname "$0")/../lib/common.sh"
rm -f "$ROOT/dist/vesk.zip"
"$ROOT/scripts/package"
python3 - "$ROOT/dist/vesk.zip" <<'PY'
import struct, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    names = z.namelist()
    assert names == ["vesk.exe", "vesk.ini", "README.txt"], names
    exe = z.read("vesk.exe")
    pe = struct.unpack_from("<I", exe, 0x3C)[0]
    assert exe[:2] == b"MZ" and exe[pe:pe + 4] == b"PE\0\0", "not a PE file"
    assert struct.unpack_from("<H", exe, pe + 4)[0] == 0x8664, "not a 64-bit exe"
    readme = z.read("README.txt").decode("utf-8-sig")
    assert "青岚" in readme and "\r\n" in readme and "vesk.ini" in readme
    settings = z.read("vesk.ini").decode("utf-8-sig").split("\r\n")
    assert "[service]" in settings, settings
    for key in ("LoginOrigin", "WebOrigin", "WebHost", "PushOrigin", "PushHost", "ServiceDomain"):
        assert any(line.startswith(f";{key}=") for line in settings), f"{key} is not in vesk.ini, commented"
    assert not any(line and line[0] not in ";[" for line in settings), "vesk.ini sets something"
    print(f"package ok: {len(exe)} bytes of vesk.exe, {len(readme)} characters of read-me")
PY
