#!/usr/bin/env python3
# Writes the string table (data/assets/strings.xml, the spreadsheet rows the
# game reads) from scripts/demo/strings/*.tsv: key, a tab, the text; one row a
# line, files in name order. Run by scripts/make-demo-data.sh and
# scripts/demo/gallery.sh.
# Usage: scripts/make-strings.py STRINGS_DIR OUT.xml
import glob, os, sys
from xml.sax.saxutils import escape

rows = []
for path in sorted(glob.glob(os.path.join(sys.argv[1], "*.tsv"))):
    for line in open(path, encoding="utf-8"):
        line = line.rstrip("\n")
        if not line or line.startswith("#"):
            continue
        key, _, text = line.partition("\t")
        rows.append(f"      <Row><Cell><Data>{escape(key)}</Data></Cell><Cell><Data>{escape(text)}</Data></Cell></Row>")
with open(sys.argv[2], "w", encoding="utf-8") as out:
    out.write('<?xml version="1.0"?>\n<Workbook>\n  <Worksheet>\n    <Table>\n')
    out.write("\n".join(rows) + "\n")
    out.write("    </Table>\n  </Worksheet>\n</Workbook>\n")
