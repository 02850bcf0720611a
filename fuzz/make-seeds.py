#!/usr/bin/python3
"""Writes the hand-made seed files of the fuzz corpora (fuzz/corpus/<target>/).

Run with Debian's own python3 (python3-xlsxwriter and python3-xlwt); the
output is committed, so this only needs running again when seeds change.
Small fixture exports are copied in too (readers learn faster from small
inputs; -max_len follows the largest seed).
"""
import hashlib
import json
import io
import os
import shutil
import sys
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "..", "..", "shared", "fixtures", "exports")
CORPUS = os.path.join(HERE, "corpus")


def put(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("utf-8")
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def fixtures(extensions, limit):
    found = []
    for root, _, files in os.walk(FIXTURES):
        for name in sorted(files):
            path = os.path.join(root, name)
            if name.lower().endswith(extensions) and os.path.getsize(path) <= limit:
                found.append(path)
    return sorted(found)


def safe(name):
    return "".join(c if c.isalnum() or c in "._-" else "_" for c in name)


def plate_csv(rows=8, cols=12, sep=",", decimal="."):
    lines = [sep + sep.join(str(c + 1) for c in range(cols))]
    for r in range(rows):
        cells = [("%.3f" % (0.05 + 0.01 * (r * cols + c))).replace(".", decimal) for c in range(cols)]
        lines.append(chr(65 + r) + sep + sep.join(cells))
    return "\n".join(lines) + "\n"


def cells():
    for i, t in enumerate(["0.123", "1,234", "1.234,5", "-0.5", "+3", "1.5E-3", "2e+10", "OVRFLW", "OVER",
                           "SAT", "####", "*****", "> 3.5", "< 0.01", "UNDER", "-", "NA", "n/a", "NaN",
                           "Undetermined", "  42  ", "\u00a01.0\u00a0", ".5", "5.", "1e309", ""]):
        put("cell_value", "cell-%02d" % i, t)
    for i, t in enumerate(["0:30", "1:00:00", "30 s", "12.5 sec", "45 seconds", "Time 45", "time 1.5",
                           "999:59", "0:00:01"]):
        put("time_label", "time-%02d" % i, t)


def text_files():
    put("delimited_text", "plate.csv", plate_csv())
    put("delimited_text", "plate-semicolon.csv", plate_csv(sep=";", decimal=","))
    put("delimited_text", "plate-tab.txt", plate_csv(sep="\t"))
    put("delimited_text", "quoted.csv", 'a,"b ""q"" c",d\n"multi\nline",2,3\n\n"unclosed,4\n')
    for path in fixtures((".csv", ".txt"), 6000):
        name = safe(os.path.basename(path))
        with open(path, "rb") as f:
            data = f.read()
        for target in ("delimited_text", "text_file"):
            put(target, name, data)
        put("grid_detection", name, b"\x00\x08\x00\x0c" + data)
    put("text_file", "plate.csv", plate_csv())
    put("text_file", "plate-384.csv", plate_csv(16, 24))
    put("text_file", "latin1.csv", plate_csv().encode("utf-8") + b"Unit,\xb5g/mL\n")
    put("text_file", "bom.csv", b"\xef\xbb\xbf" + plate_csv().encode("utf-8"))
    long_rows = "Well,Value\n" + "".join("%s%d,%.3f\n" % (chr(65 + w // 12), w % 12 + 1, w / 100) for w in range(96))
    put("text_file", "long.csv", long_rows)
    put("grid_detection", "plate.csv", b"\x00\x08\x00\x0c" + plate_csv().encode())
    put("grid_detection", "long.csv", b"\x01\x60\x00\x02" + long_rows.encode())
    kinetic = "".join("Time %d\n" % (30 * k) + plate_csv() for k in range(3))
    put("grid_detection", "kinetic.csv", b"\x00\x08\x00\x0c" + kinetic.encode())


def xlsx_files():
    import xlsxwriter

    def book(extra=None):
        buf = io.BytesIO()
        wb = xlsxwriter.Workbook(buf, {"in_memory": True})
        ws = wb.add_worksheet("Plate 1")
        fmt = wb.add_format({"num_format": "0.000"})
        pct = wb.add_format({"num_format": "0.0%"})
        date = wb.add_format({"num_format": "yyyy-mm-dd hh:mm"})
        ws.write(0, 0, "Absorbance 450 nm \u00b5")
        for c in range(12):
            ws.write(1, c + 1, c + 1)
        for r in range(8):
            ws.write(r + 2, 0, chr(65 + r))
            for c in range(12):
                ws.write_number(r + 2, c + 1, 0.05 + 0.013 * (r * 12 + c), fmt if c % 3 else pct)
        ws.write_formula(11, 1, "=B3*2", None, 0.1)
        ws.write_datetime(12, 1, __import__("datetime").datetime(2026, 1, 2, 3, 4, 5), date)
        ws.write(12, 2, "OVRFLW")
        if extra:
            extra(wb)
        wb.close()
        return buf.getvalue()

    put("xlsx", "plate.xlsx", book())
    put("xlsx", "two-sheets.xlsx", book(lambda wb: wb.add_worksheet("Notes").write(0, 0, "note")))
    # The same package with stored (uncompressed) entries, so mutations reach the XML.
    stored = io.BytesIO()
    with zipfile.ZipFile(io.BytesIO(book())) as src, zipfile.ZipFile(stored, "w", zipfile.ZIP_STORED) as dst:
        for item in src.infolist():
            dst.writestr(item.filename, src.read(item.filename))
    put("xlsx", "plate-stored.xlsx", stored.getvalue())
    for path in fixtures((".xlsx",), 16000):
        shutil.copy(path, os.path.join(CORPUS, "xlsx", safe(os.path.basename(path))))
    # Part sets for xlsx_parts: workbook, sheet, shared strings, styles.
    with zipfile.ZipFile(io.BytesIO(book())) as src:
        names = ["xl/workbook.xml", "xl/worksheets/sheet1.xml", "xl/sharedStrings.xml", "xl/styles.xml"]
        parts = [src.read(n) if n in src.namelist() else b"" for n in names]
    put("xlsx_parts", "from-xlsxwriter", b"\n----\n".join(parts))
    workbook = (b'<workbook xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
                b'<workbookPr date1904="1"/><sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>')
    sheet = (b'<worksheet><sheetData><row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="inlineStr"><is><t>x</t></is></c>'
             b'<c r="C1" s="1"><v>45000.5</v></c><c r="XFD1048576"><v>1</v></c></row>'
             b'<row r="3"><c r="A3" t="b"><v>1</v></c><c r="B3" t="e"><v>#DIV/0!</v></c><c r="C3" t="str"><v>f</v></c>'
             b'<c s="2"><v>-1234.5678</v></c></row></sheetData></worksheet>')
    shared = b'<sst><si><t>Plate</t></si><si><r><t>rich </t></r><r><t>text</t></r></si></sst>'
    styles = (b'<styleSheet><numFmts><numFmt numFmtId="164" formatCode="[h]:mm:ss"/>'
              b'<numFmt numFmtId="165" formatCode="#,##0.00_);[Red](#,##0.00)"/></numFmts>'
              b'<cellXfs><xf numFmtId="0"/><xf numFmtId="164"/><xf numFmtId="165"/></cellXfs></styleSheet>')
    put("xlsx_parts", "hand-made", b"\n----\n".join([workbook, sheet, shared, styles]))


def xls_files():
    import xlwt
    wb = xlwt.Workbook()
    ws = wb.add_sheet("Plate 1")
    ws.write(0, 0, "Absorbance \u00b5")
    for c in range(12):
        ws.write(1, c + 1, c + 1)
    for r in range(8):
        ws.write(r + 2, 0, chr(65 + r))
        for c in range(12):
            ws.write(r + 2, c + 1, 0.05 + 0.013 * (r * 12 + c))
    ws.write(11, 1, xlwt.Formula("B3*2"))
    ws.write(11, 2, "OVRFLW")
    buf = io.BytesIO()
    wb.save(buf)
    put("xls", "plate.xls", buf.getvalue())
    small = xlwt.Workbook()
    small.add_sheet("A").write(0, 0, 1.5)
    small.add_sheet("B").write(0, 0, "text")
    buf = io.BytesIO()
    small.save(buf)
    put("xls", "two-sheets.xls", buf.getvalue())


def records(demo_file):
    os.makedirs(os.path.join(CORPUS, "workbook_file"), exist_ok=True)
    if demo_file and os.path.exists(demo_file):
        shutil.copy(demo_file, os.path.join(CORPUS, "workbook_file", "demo.kestrine"))
    put("workbook_file", "empty-workbook.kestrine",
        '{"schemaVersion":1,"workbook":{"schemaVersion":1,"id":"w","name":"n","createdAt":"2026-01-01T00:00:00.000Z",'
        '"updatedAt":"2026-01-01T00:00:00.000Z","appVersion":"0.8.0","plates":[],"analyses":[]},'
        '"integrity":{"rawSha256":{}}}')
    plate = ('{"id":"p","name":"P","format":6,"reads":[{"id":"r","label":"A450","values":[0.5,null,1e-7],'
             '"flags":[]}],"layout":{"assignments":{}},"source":{"fileName":"a.csv","sha256":"ab","rawText":"x,y"%s}}')
    head = ('{"schemaVersion":1,"workbook":{"schemaVersion":1,"id":"w","name":"n",'
            '"updatedAt":"2026-01-01T00:00:00.000Z","plates":[%s],"analyses":[]},')
    raw = hashlib.sha256(b"x,y").hexdigest()
    values = hashlib.sha256(b"[[0.5,null,1e-7]]").hexdigest()
    put("workbook_file", "values-digest.kestrine", head % (plate % "") +
        '"integrity":{"rawSha256":{"p":"%s"},"valuesSha256":{"p":"%s"}}}' % (raw, values))
    put("workbook_file", "values-edited.kestrine", (head % (plate % "")).replace("0.5", "0.6") +
        '"integrity":{"rawSha256":{"p":"%s"},"valuesSha256":{"p":"%s"}}}' % (raw, values))
    put("workbook_file", "failure-recorded.kestrine", head % (plate % ',"integrityFailure":"valuesChanged"') +
        '"integrity":{"rawSha256":{"p":"%s"},"valuesSha256":{"p":"%s"}}}' % (raw, values))
    # The record digest: the workbook's members sorted, without raw texts and read values.
    def record_digest(workbook_text):
        workbook = json.loads(workbook_text + '"integrity":{}}')["workbook"]
        for p in workbook["plates"]:
            del p["source"]["rawText"]
            for r in p["reads"]:
                del r["values"]
        return hashlib.sha256(json.dumps(workbook, sort_keys=True, separators=(",", ":"),
                                         ensure_ascii=False).encode()).hexdigest()

    def digests(workbook_text):
        return '"integrity":{"rawSha256":{"p":"%s"},"valuesSha256":{"p":"%s"},"recordSha256":"%s"}}' % (
            raw, values, record_digest(workbook_text))
    good = head % (plate % "")
    put("workbook_file", "record-digest.kestrine", good + digests(good))
    put("workbook_file", "record-edited.kestrine", good.replace('"name":"P"', '"name":"Q"') + digests(good))
    failed = good.replace('"name":"n"', '"name":"n","integrityFailure":"recordChanged"')
    put("workbook_file", "record-failure-recorded.kestrine", failed + digests(failed))
    put("workbook_file", "plate-id-repeated.kestrine", head % (plate % "" + "," + plate % "") + digests(good))
    put("workbook_file", "digest-missing.kestrine", head % (plate % "") + '"integrity":{"rawSha256":{}}}')
    put("workbook_file", "number-out-of-range.kestrine",
        (head % (plate % "")).replace("1e-7", "1e400") + '"integrity":{"rawSha256":{}}}')
    put("workbook_file", "unknown-model.kestrine", (head % "").replace(
        '"analyses":[]', '"analyses":[{"kind":"quant","config":{"modelId":"sixPL","weighting":7}}]') +
        '"integrity":{"rawSha256":{}}}')
    put("workbook_file", "not-json", "{\"schemaVersion\": 2, ")
    put("workbook_file", "deep", "[" * 100)

    put("layout_csv", "96-full", "\x04well,role,sample,concentration,unit,dilution\n"
        "A1,standard,S1,2000,\u00b5g/mL,1\nA2,blank,,,,\nB1,unknown,\"U, 1\",,,2\n"
        "C1,positive_control,,,,\nD1,Negative-Control,,,,\nE1,excluded,,,,\nP24,standard,,1,ng/mL,\n")
    put("layout_csv", "384-aliases", "\x05\ufeffWell,Role,Sample,Concentration,Unit,Dilution\r\n"
        "a01,STD,x,1e3,mg/mL,10\r\nAF48,unknown,,,,\r\nB2,qc,,,,\r\n")
    put("layout_csv", "bad", "\x06well,role\nZ99,wat,,abc,furlongs,-1\n")

    put("ui_record", "full", '{"state":{"themeMode":"dark","inspectorWidth":400,"drawerHeight":300,'
        '"drawerCollapsed":true},"version":0}')
    put("ui_record", "odd", '{"state":{"themeMode":7,"inspectorWidth":"wide","drawerHeight":1e400},"version":3}')
    put("ui_record", "empty", "")
    put("ui_record", "absurd-sizes", '{"state":{"inspectorWidth":-5e9,"drawerHeight":1e308},"version":0}')

    template = ('{"id":"t1","name":"Standards","format":96,"assignments":{"0":{"role":"standard",'
                '"sampleId":"S1","concentration":100,"unit":"ng/mL","dilutionFactor":1},'
                '"95":{"role":"blank","excluded":true}},"createdAt":"2026-01-01T00:00:00.000Z"}')
    put("templates_record", "one", '{"state":{"templates":[' + template + ']},"version":0}')
    put("templates_record", "damaged", '{"state":{"templates":[' + template + ',{"id":3}]},"version":0}')
    put("templates_record", "other-version", '{"state":{"templates":[]},"version":1}')


def number_formats():
    import struct
    for i, (value, code) in enumerate([(1234.5, "#,##0.00"), (0.25, "0%"), (45000.75, "yyyy-mm-dd hh:mm:ss"),
                                       (1.5, "[h]:mm:ss"), (-3.2, "0.00;[Red]-0.00"), (1e20, "0.00E+00"),
                                       (0.1234, '"Abs "0.000'), (3.25, "# ?/?"), (42, "@"), (1e-300, "General"),
                                       (45000.1, "dddd, mmmm d, yyyy AM/PM"), (-1, "[<0]\"neg\";0")]):
        put("number_format", "format-%02d" % i, struct.pack("<d", value) + code.encode())


def main():
    if os.path.isdir(CORPUS):
        shutil.rmtree(CORPUS)
    cells()
    text_files()
    xlsx_files()
    xls_files()
    records(sys.argv[1] if len(sys.argv) > 1 else None)
    number_formats()


if __name__ == "__main__":
    main()
