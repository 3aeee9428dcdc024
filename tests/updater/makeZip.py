#!/usr/bin/env python3
"""Writes a ZIP archive for the updater's tests with Python's own ZIP writer.

Usage: makeZip.py OUTPUT ENTRIES.json, where ENTRIES is a list of
{"name": ..., "data": text, "method": "deflated" | "stored", "folder": bool}.
Names are stored exactly as given, unsafe ones included.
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
