#!/usr/bin/env python3
"""Writes a ZIP archive for the updater's tests with Python's own ZIP writer.

Usage: makeZip.py OUTPUT ENTRIES.json, where ENTRIES is a list of
{"name": ..., "data": text, "method": "deflated" | "stored", "folder": bool,
"corrupt": bool}. Names are stored exactly as given, unsafe ones included. A
corrupt entry has the first byte of its stored data flipped afterwards, so
only its CRC gives it away.
"""
import json
import sys
import zipfile

output, listing = sys.argv[1], sys.argv[2]
with open(listing, encoding='utf-8') as f:
    entries = json.load(f)

with zipfile.ZipFile(output, 'w') as archive:
    for entry in entries:
        info = zipfile.ZipInfo(entry['name'], date_time=(2024, 6, 16, 9, 30, 0))
        if entry.get('folder'):
            info.external_attr = (0o40755 << 16) | 0x10
            archive.writestr(info, b'')
            continue
        info.external_attr = 0o100644 << 16
        info.compress_type = zipfile.ZIP_STORED if entry.get('method') == 'stored' else zipfile.ZIP_DEFLATED
        archive.writestr(info, entry.get('data', '').encode('utf-8'))

with zipfile.ZipFile(output) as archive:
    offsets = {info.filename: info.header_offset for info in archive.infolist()}
with open(output, 'r+b') as f:
    for entry in entries:
        if not entry.get('corrupt'):
            continue
        f.seek(offsets[entry['name']] + 26)
        lengths = f.read(4)
        skip = int.from_bytes(lengths[0:2], 'little') + int.from_bytes(lengths[2:4], 'little')
        f.seek(offsets[entry['name']] + 30 + skip)
        first = f.read(1)
        f.seek(-1, 1)
        f.write(bytes([first[0] ^ 0xFF]))
