"""Glossary files for the glossary file reader's tests, written into the folder given as the first argument:
workbooks made by openpyxl and then reworked the way other spreadsheet programs write them, broken and hostile
zips, and CSVs in legacy code pages. Run with Debian's /usr/bin/python3 (python3-openpyxl)."""
import io
import re
import struct
import sys
import zipfile
from pathlib import Path

import openpyxl

out = Path(sys.argv[1])
out.mkdir(parents=True, exist_ok=True)


def openpyxl_bytes(build):
    book = openpyxl.Workbook()
    build(book)
    data = io.BytesIO()
    book.save(data)
    return data.getvalue()


def parts_of(data):
    with zipfile.ZipFile(io.BytesIO(data)) as z:
        return [(i.filename, z.read(i.filename)) for i in z.infolist()]


def zip_of(parts, method=zipfile.ZIP_DEFLATED, comment=b""):
    data = io.BytesIO()
    with zipfile.ZipFile(data, "w", method) as z:
        for name, body in parts:
            z.writestr(name, body)
        z.comment = comment
    return data.getvalue()


def glossary_book(book):
    sheet = book.active
    sheet.title = "Glossary"
    sheet.append(["Term", "Translation", "Note"])
    sheet.append(["Minsu Kim", "김민수", "our lead"])
    sheet.append(["GPU", "그래픽 처리 장치", 2026])
    sheet.append(["R&D", "연구 개발", None])
    sheet.append(["'-ing", "진행형", None])
    other = book.create_sheet("Other")
    other.append(["wrong", "sheet"])


# The first sheet's part is not sheet1.xml (sheet1.xml holds the second sheet), its elements carry a namespace
# prefix, and rows are added with rich text runs, phonetic readings, escapes and a formula's cached value.
def reworked(data):
    parts = dict(parts_of(data))
    first, second = parts["xl/worksheets/sheet1.xml"], parts["xl/worksheets/sheet2.xml"]
    sheet = first.decode()
    sheet = re.sub(r"<(/?)([A-Za-z])", r"<\1x:\2", sheet)
    sheet = sheet.replace('xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"',
                          'xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main"', 1)
    # This openpyxl writes inline strings: shared strings are added as Excel writes them.
    strings = ('<?xml version="1.0" encoding="UTF-8"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml'
               '/2006/main" count="2" uniqueCount="2"><si><r><t>東</t></r><r><rPr><b/></rPr><t>京</t></r>'
               '<rPh sb="0" eb="2"><t>トウキョウ</t></rPh><phoneticPr fontId="1"/></si>'
               "<si><t>R&amp;D_x000D_</t></si></sst>")
    count = 0
    extra = ('<x:row r="8"><x:c r="A8" t="s"><x:v>%d</x:v></x:c><x:c r="B8" t="inlineStr"><x:is><x:t>도쿄</x:t>'
             '</x:is></x:c></x:row>'
             '<x:row><x:c t="s"><x:v>%d</x:v></x:c><x:c t="b"><x:v>1</x:v></x:c><x:c r="D9" t="e"><x:v>#N/A</x:v></x:c>'
             '</x:row>'
             '<x:row r="11"><x:c r="B11" t="str"><x:f>A2&amp;"!"</x:f><x:v>Minsu Kim!</x:v></x:c></x:row>'
             % (count, count + 1))
    sheet = sheet.replace("</x:sheetData>", extra + "</x:sheetData>")
    parts["xl/worksheets/glossary.xml"] = sheet.encode()
    parts["xl/worksheets/sheet1.xml"] = second
    del parts["xl/worksheets/sheet2.xml"]
    parts["xl/sharedStrings.xml"] = strings.encode()
    rels = parts["xl/_rels/workbook.xml.rels"].decode()
    rels = rels.replace("worksheets/sheet1.xml", "worksheets/glossary.xml").replace(
        "worksheets/sheet2.xml", "worksheets/sheet1.xml").replace(
        "</Relationships>", '<Relationship Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
        'sharedStrings" Target="sharedStrings.xml" Id="rId9"/></Relationships>')
    parts["xl/_rels/workbook.xml.rels"] = rels.encode()
    types = parts["[Content_Types].xml"].decode()
    types = types.replace("/xl/worksheets/sheet1.xml", "/xl/worksheets/glossary.xml").replace(
        "/xl/worksheets/sheet2.xml", "/xl/worksheets/sheet1.xml").replace(
        "</Types>", '<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-'
        'officedocument.spreadsheetml.sharedStrings+xml"/></Types>')
    parts["[Content_Types].xml"] = types.encode()
    return zip_of(list(parts.items()))


def central_entries(data):
    end = data.rindex(b"PK\x05\x06")
    count, size, offset = struct.unpack_from("<HII", data, end + 10)
    at, entries = offset, []
    for _ in range(count):
        name_length, extra_length, comment_length = struct.unpack_from("<HHH", data, at + 28)
        entries.append((at, data[at + 46:at + 46 + name_length].decode()))
        at += 46 + name_length + extra_length + comment_length
    return end, entries


def patched(data, name, edit):
    data = bytearray(data)
    _, entries = central_entries(bytes(data))
    for at, entry in entries:
        if entry == name:
            local = struct.unpack_from("<I", data, at + 42)[0]
            edit(data, at, local)
    return bytes(data)


def encrypted_flag(data, central, local):
    struct.pack_into("<H", data, central + 8, struct.unpack_from("<H", data, central + 8)[0] | 1)
    struct.pack_into("<H", data, local + 6, struct.unpack_from("<H", data, local + 6)[0] | 1)


def bad_local_offset(data, central, local):
    struct.pack_into("<I", data, central + 42, 0xFFFFFF00)


def bad_local_signature(data, central, local):
    data[local:local + 4] = b"XXXX"


def huge_name_length(data, central, local):
    struct.pack_into("<H", data, local + 26, 0xFFFF)


def bomb():
    rows = "".join('<row r="%d"><c r="A%d" t="inlineStr"><is><t>x</t></is></c></row>' % (i, i)
                   for i in range(1, 3))
    sheet = ('<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
             "<sheetData>" + rows + "</sheetData></worksheet>" + " " * (60 * 1024 * 1024)).encode()
    data = bytearray(zip_of([("xl/worksheets/sheet1.xml", sheet)]))
    _, entries = central_entries(bytes(data))
    for at, _ in entries:
        local = struct.unpack_from("<I", data, at + 42)[0]
        struct.pack_into("<I", data, at + 24, 1024)
        struct.pack_into("<I", data, local + 22, 1024)
    return bytes(data)


book = openpyxl_bytes(glossary_book)
(out / "openpyxl.xlsx").write_bytes(book)
(out / "reworked.xlsx").write_bytes(reworked(book))
(out / "encrypted.xlsx").write_bytes(patched(book, "xl/worksheets/sheet1.xml", encrypted_flag))
(out / "bzip2.xlsx").write_bytes(zip_of(parts_of(book), zipfile.ZIP_BZIP2))
(out / "bad-offset.xlsx").write_bytes(patched(book, "xl/worksheets/sheet1.xml", bad_local_offset))
(out / "bad-signature.xlsx").write_bytes(patched(book, "xl/worksheets/sheet1.xml", bad_local_signature))
(out / "bad-name-length.xlsx").write_bytes(patched(book, "xl/worksheets/sheet1.xml", huge_name_length))
end, _ = central_entries(book)
cut = bytearray(book)
struct.pack_into("<I", cut, end + 16, len(book) + 100)
(out / "bad-directory.xlsx").write_bytes(bytes(cut))
(out / "no-sheet.xlsx").write_bytes(zip_of([(n, b) for n, b in parts_of(book) if "worksheets" not in n]))
(out / "comment.xlsx").write_bytes(zip_of(parts_of(book), zipfile.ZIP_STORED, b"c" * 65535))
(out / "bomb.xlsx").write_bytes(bomb())

legacy = "용어,번역\n회의,meeting\n"
(out / "korean.csv").write_bytes(legacy.encode("euc-kr"))
(out / "japanese.csv").write_bytes("用語,訳語\n会議,meeting\n".encode("shift_jis"))
(out / "chinese.csv").write_bytes("术语,翻译\n会议,meeting\n".encode("gbk"))
