#!/usr/bin/python3
"""Writes the workbooks that the batch mode's workbook tests read, into the folder given.

openpyxl.xlsx  as python3-openpyxl writes one: inline strings, absolute part names.
excel.xlsx     in the form Excel writes: shared strings, relative part names, formulas with
               their stored results, numbers with 17 significant digits, a hidden first sheet.
prefixed.xlsx  excel.xlsx with every element prefixed "x:", as the Open XML SDK writes it.
odfpy.ods      as python3-odf writes one.
calc.ods       in the form LibreOffice Calc writes: repeated cells and rows, a merged title over
               covered cells, a note in a cell, runs of spaces, two paragraphs in a cell.
hostile/       workbooks that must be refused, each with a note: damaged, deceitful or a bomb.
numbers.txt    for the numbers sheet of excel.xlsx: each stored text and the double it denotes,
               as Python's float.hex gives it (float() rounds correctly).
openpyxl-numbers.txt  the same for openpyxl.xlsx, which stores 16 significant digits ("%.16g").
beyond.xlsx    rows with more cells than the header: text beyond it, a number after empty cells,
               a blank; beside it beyond.csv, the same rows as a spreadsheet would export them.
"""

import random
import re
import sys
import zipfile
from pathlib import Path
from xml.sax.saxutils import escape

import openpyxl
from odf.opendocument import OpenDocumentSpreadsheet
from odf.table import Table, TableCell, TableRow
from odf.text import P

OUT = Path(sys.argv[1])
OUT.mkdir(parents=True, exist_ok=True)
HEADER = ["mark", "b", "d'", "A's", "d", "As", "fy", "fc", "remark"]


def number_texts():
    """Stored texts of numbers: 15, 16 and 17 significant digits, and the forms writers use."""
    rng = random.Random(318)
    texts = []
    for _ in range(1500):
        value = rng.uniform(0, 1000) * 10 ** rng.randint(-6, 6)
        for digits in (15, 16, 17):
            texts.append("%.*g" % (digits, value))
        texts.append(repr(value))
    texts += ["0.30000000000000004", "2.9999999999999996", "1.0000000000000002E-3",
              "6.0000000000000005E+2", "27.499999999999996", "1E-7", "-0", "400",
              "9007199254740993", "0.1000000000000000055511151231257827"]
    return texts


NUMBERS = number_texts()


def write_openpyxl():
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "Schedule"
    sheet.append(HEADER)
    sheet.append(["B1", 300, 50, 600, 500, 2000, 400, 25, "typical span"])
    sheet.append(["B2", 300, 60, 1000, 500, 1400, 400, "27,5", "fc typed as text"])
    sheet.append(["B3", 300, 50, 600, 500, 6000, 400, 0.1 + 0.2])
    numbers = book.create_sheet("Numbers")
    for text in NUMBERS:
        numbers.append([float(text)])
    book.save(OUT / "openpyxl.xlsx")


BEYOND = [["mark", "b", "d'", "A's", "d", "As", "fy", "fc"],
          ["B1", 300, 50, 600, 500, 2000, 400, 25],
          ["B2", 300, 50, 600, 500, 2000, 400, 25, "left over"],
          ["B3", 300, 50, 600, 500, 2000, 400, 25, None, None, 7],
          ["B4", 300, 50, 600, 500, 2000, 400, 25, " "]]


def write_beyond():
    book = openpyxl.Workbook()
    for row in BEYOND:
        book.active.append(row)
    book.save(OUT / "beyond.xlsx")
    with open(OUT / "beyond.csv", "w") as out:
        for row in BEYOND:
            out.write(",".join("" if cell is None else str(cell) for cell in row) + "\n")


CONTENT_TYPES = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">\
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>\
<Default Extension="xml" ContentType="application/xml"/>\
<Override PartName="/xl/workbook.xml" \
ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>\
<Override PartName="/xl/sharedStrings.xml" \
ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>\
""" + "".join(f"""<Override PartName="/xl/worksheets/sheet{n}.xml" \
ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>"""
              for n in (1, 2, 3)) + "</Types>"

PACKAGE_RELS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">\
<Relationship Id="rId1" \
Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" \
Target="xl/workbook.xml"/></Relationships>"""

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
RELS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"

WORKBOOK = f"""<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook xmlns="{MAIN}" xmlns:r="{RELS}"><sheets>\
<sheet name="Lookup" sheetId="3" state="hidden" r:id="rId3"/>\
<sheet name="Schedule" sheetId="1" r:id="rId1"/>\
<sheet name="Numbers" sheetId="2" r:id="rId2"/></sheets></workbook>"""

WORKBOOK_RELS = f"""<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">\
<Relationship Id="rId1" Type="{RELS}/worksheet" Target="worksheets/sheet1.xml"/>\
<Relationship Id="rId2" Type="{RELS}/worksheet" Target="worksheets/sheet2.xml"/>\
<Relationship Id="rId3" Type="{RELS}/worksheet" Target="worksheets/sheet3.xml"/>\
<Relationship Id="rId4" Type="{RELS}/sharedStrings" Target="sharedStrings.xml"/>\
</Relationships>"""

# Index: 0..8 the header, then marks and remarks; 12 is rich text with a phonetic reading.
SHARED = ["mark", "b", "d'", "A's", "d", "As", "fy", "fc", "remark", "B1", "B2", "B3"]


def shared_strings():
    items = "".join(f"<si><t>{escape(s)}</t></si>" for s in SHARED)
    items += ('<si><r><t xml:space="preserve">end </t></r><r><rPr><b/></rPr><t>span</t></r>'
              "<rPh sb=\"0\" eb=\"1\"><t>reading</t></rPh></si>")
    return (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<sst xmlns="{MAIN}" '
            f'count="{len(SHARED) + 1}" uniqueCount="{len(SHARED) + 1}">{items}</sst>')


def sheet(rows):
    return (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<worksheet xmlns="{MAIN}">'
            f"<sheetData>{''.join(rows)}</sheetData></worksheet>")


def excel_schedule():
    header = "".join(f'<c r="{"ABCDEFGHI"[i]}1" t="s"><v>{i}</v></c>' for i in range(9))
    return sheet([
        f'<row r="1" spans="1:9">{header}</row>',
        # Numbers without a type, as Excel writes them; a formula with its stored result.
        '<row r="2"><c r="A2" t="s"><v>9</v></c><c r="B2"><v>300</v></c><c r="C2" s="1"><v>50</v>'
        '</c><c r="D2"><v>600</v></c><c r="E2"><f>C2*10</f><v>500</v></c><c r="F2"><v>2000</v></c>'
        '<c r="G2"><v>400</v></c><c r="H2"><v>27.499999999999996</v></c>'
        '<c r="I2" t="s"><v>12</v></c></row>',
        # Row 3 is empty and left out; cells without a reference follow the one before.
        '<row r="4"><c r="A4" t="s"><v>10</v></c><c><v>300</v></c><c><v>60</v></c>'
        '<c r="E4"><v>500</v></c><c r="F4" t="e"><f>1/0</f><v>#DIV/0!</v></c>'
        '<c r="G4"><v>400</v></c><c r="H4" t="str"><f>TEXT(25,"0")</f><v>25</v></c>'
        '<c r="I4" t="b"><v>1</v></c></row>',
        '<row r="5"><c r="A5" t="s"><v>11</v></c><c r="B5"><v>3.0000000000000004E+2</v></c>'
        '<c r="C5"><v>50</v></c><c r="D5"><v>600</v></c><c r="E5"><v>500</v></c>'
        '<c r="F5"><v>6000</v></c><c r="G5"><v>400</v></c><c r="H5"><v>25</v></c>'
        '<c r="I5"><f>""</f><v></v></c></row>',
    ])


def numbers_sheet():
    return sheet(f'<row r="{i + 1}"><c r="A{i + 1}"><v>{text}</v></c></row>'
                 for i, text in enumerate(NUMBERS))


def write_zip(path, parts):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, text in parts:
            archive.writestr(name, text)


def excel_parts():
    return [
        ("[Content_Types].xml", CONTENT_TYPES),
        ("_rels/.rels", PACKAGE_RELS),
        ("xl/workbook.xml", WORKBOOK),
        ("xl/_rels/workbook.xml.rels", WORKBOOK_RELS),
        ("xl/sharedStrings.xml", shared_strings()),
        ("xl/worksheets/sheet1.xml", excel_schedule()),
        ("xl/worksheets/sheet2.xml", numbers_sheet()),
        ("xl/worksheets/sheet3.xml", sheet(['<row r="1"><c r="A1"><v>1</v></c></row>'])),
    ]


def prefixed(text):
    """The part with its default namespace bound to the prefix x, as the Open XML SDK writes."""
    text = text.replace(f'xmlns="{MAIN}"', f'xmlns:x="{MAIN}"')
    if f'xmlns:x="{MAIN}"' not in text:
        return text
    return re.sub(r"<(/?)([A-Za-z]+)([ >/])", r"<\1x:\2\3", text)


def write_odfpy():
    document = OpenDocumentSpreadsheet()
    table = Table(name="Schedule")

    def row(cells):
        element = TableRow()
        for cell in cells:
            if isinstance(cell, str):
                item = TableCell(valuetype="string")
                item.addElement(P(text=cell))
            else:
                item = TableCell(valuetype="float", value=repr(cell))
                item.addElement(P(text=str(cell)))
            element.addElement(item)
        table.addElement(element)

    row(HEADER)
    row(["B1", 300, 50, 600, 500, 2000, 400, 25, "typical span"])
    row(["B2", 300, 60, 1000, 500, 1400, 400, 0.1 + 0.2])
    document.spreadsheet.addElement(table)
    document.save(str(OUT / "odfpy.ods"))


OFFICE = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
          'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
          'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
          'xmlns:dc="http://purl.org/dc/elements/1.1/" '
          'xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"')


def calc_cell(value, shown=None, repeat=1):
    more = f' table:number-columns-repeated="{repeat}"' if repeat > 1 else ""
    if isinstance(value, str):
        return (f'<table:table-cell office:value-type="string" calcext:value-type="string"{more}>'
                f"<text:p>{value}</text:p></table:table-cell>")
    return (f'<table:table-cell office:value-type="float" office:value="{value}" '
            f'calcext:value-type="float"{more}><text:p>{shown or value}</text:p></table:table-cell>')


def calc_content():
    header = "".join(calc_cell(name.replace("'", "&apos;")) for name in HEADER)
    rows = [
        # A title merged over three columns: the two it covers hold nothing that is read.
        '<table:table-row table:style-name="ro1"><table:table-cell table:number-columns-spanned="3"'
        ' office:value-type="string"><text:p>Beam schedule</text:p></table:table-cell>'
        '<table:covered-table-cell table:number-columns-repeated="2" office:value-type="string">'
        "<text:p>hidden</text:p></table:covered-table-cell>"
        '<table:table-cell table:number-columns-repeated="1021"/></table:table-row>',
        f'<table:table-row>{header}<table:table-cell table:number-columns-repeated="1015"/>'
        "</table:table-row>",
        # A note on the mark; fc shown with a decimal comma, stored as 27.5; two spaces, written
        # as one and a text:s, in the remark.
        '<table:table-row><table:table-cell office:value-type="string"><office:annotation>'
        "<dc:creator>checker</dc:creator><text:p>checked</text:p></office:annotation>"
        "<text:p>B1</text:p></table:table-cell>"
        + calc_cell(300) + calc_cell(50) + calc_cell(600) + calc_cell(500) + calc_cell(2000)
        + calc_cell(400) + calc_cell(27.5, "27,5")
        + '<table:table-cell office:value-type="string"><text:p>end <text:s/>span</text:p>'
          "</table:table-cell></table:table-row>",
        # Two beams alike, and two columns alike within them.
        '<table:table-row table:number-rows-repeated="2">' + calc_cell("B2") + calc_cell(300)
        + calc_cell(50) + calc_cell(500, repeat=2) + calc_cell(1400) + calc_cell(400)
        + '<table:table-cell table:formula="of:=0.1+0.2" office:value-type="float" '
          'office:value="0.30000000000000004"><text:p>0.3</text:p></table:table-cell>'
        + '<table:table-cell office:value-type="string"><text:p>first line</text:p>'
          "<text:p>second line</text:p></table:table-cell>"
          '<table:table-cell table:number-columns-repeated="1015"/></table:table-row>',
        # A percentage is its fraction; an empty cell between stays a field.
        "<table:table-row>" + calc_cell("B3") + calc_cell(300) + "<table:table-cell/>"
        + calc_cell(600) + calc_cell(500) + calc_cell(6000) + calc_cell(400)
        + '<table:table-cell office:value-type="percentage" office:value="0.25">'
          "<text:p>25%</text:p></table:table-cell></table:table-row>",
        '<table:table-row table:number-rows-repeated="1048570">'
        '<table:table-cell table:number-columns-repeated="1024"/></table:table-row>',
    ]
    other = ('<table:table table:name="Other"><table:table-row>' + calc_cell("elsewhere")
             + "</table:table-row></table:table>")
    return (f'<?xml version="1.0" encoding="UTF-8"?>\n<office:document-content {OFFICE} '
            'xmlns:calcext="urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0"'
            ' office:version="1.3"><office:body><office:spreadsheet>'
            '<table:table table:name="Schedule"><table:table-column '
            'table:number-columns-repeated="1024"/>' + "".join(rows) + "</table:table>" + other
            + "</office:spreadsheet></office:body></office:document-content>")


def write_calc():
    manifest = ('<?xml version="1.0" encoding="UTF-8"?>\n<manifest:manifest xmlns:manifest='
                '"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.3">'
                '<manifest:file-entry manifest:full-path="/" manifest:media-type='
                '"application/vnd.oasis.opendocument.spreadsheet"/><manifest:file-entry '
                'manifest:full-path="content.xml" manifest:media-type="text/xml"/>'
                "</manifest:manifest>")
    with zipfile.ZipFile(OUT / "calc.ods", "w", zipfile.ZIP_DEFLATED) as archive:
        archive.writestr(zipfile.ZipInfo("mimetype"),
                         "application/vnd.oasis.opendocument.spreadsheet",
                         compress_type=zipfile.ZIP_STORED)
        archive.writestr("META-INF/manifest.xml", manifest)
        archive.writestr("content.xml", calc_content())


def patched_sizes(path, part, size):
    """Makes the archive claim that the part inflates to size, in both of its headers."""
    data = bytearray(path.read_bytes())
    name = part.encode()
    for signature, offset in ((b"PK\x03\x04", 22), (b"PK\x01\x02", 24)):
        at = data.find(signature)
        while at >= 0:
            name_at = at + (30 if signature == b"PK\x03\x04" else 46)
            if data[name_at:name_at + len(name)] == name:
                data[at + offset:at + offset + 4] = size.to_bytes(4, "little")
            at = data.find(signature, at + 4)
    path.write_bytes(bytes(data))


def write_hostile():
    folder = OUT / "hostile"
    folder.mkdir(exist_ok=True)
    (folder / "text.xlsx").write_text("mark,b,d',A's,d,As,fy,fc\n")
    parts = dict(excel_parts())

    def variant(name, **changes):
        write_zip(folder / name, list({**parts, **changes}.items()))

    variant("shared-index.xlsx", **{"xl/worksheets/sheet1.xml": sheet(
        ['<row r="1"><c r="A1" t="s"><v>99</v></c></row>'])})
    variant("escape.xlsx", **{"xl/_rels/workbook.xml.rels": WORKBOOK_RELS.replace(
        "worksheets/sheet1.xml", "../../../../etc/passwd")})
    variant("broken-xml.xlsx", **{"xl/worksheets/sheet1.xml": excel_schedule()[:-40]})
    variant("beyond-last-column.xlsx", **{"xl/worksheets/sheet1.xml": sheet(
        ['<row r="1"><c r="XFE1"><v>1</v></c></row>'])})
    write_zip(folder / "no-workbook.xlsx",
              [(n, t) for n, t in excel_parts() if n != "xl/workbook.xml"])
    variant("long-text.xlsx", **{"xl/worksheets/sheet1.xml": sheet(
        ['<row r="1"><c r="A1" t="inlineStr"><is><t>' + "x&amp;" * 600000
         + "</t></is></c></row>"])})
    variant("bomb.xlsx")
    patched_sizes(folder / "bomb.xlsx", "xl/worksheets/sheet1.xml", 0xF0000000)
    # A part of 1 MiB that claims to be 100 bytes, for reading with a bound of 64 KiB.
    write_zip(folder / "zeros.zip", [("zeros", "\0" * (1 << 20)), ("small", "x" * 100)])
    patched_sizes(folder / "zeros.zip", "small", 0)
    write_zip(folder / "liar.zip", [("zeros", "\0" * (1 << 20))])
    patched_sizes(folder / "liar.zip", "zeros", 100)


write_openpyxl()
write_beyond()
write_hostile()
write_zip(OUT / "excel.xlsx", excel_parts())
write_zip(OUT / "prefixed.xlsx", [(name, prefixed(text)) for name, text in excel_parts()])
write_odfpy()
write_calc()
with open(OUT / "numbers.txt", "w") as out:
    for text in NUMBERS:
        out.write(f"{text} {float(text).hex()}\n")
with open(OUT / "openpyxl-numbers.txt", "w") as out:
    for text in NUMBERS:
        stored = "%.16g" % float(text)
        out.write(f"{stored} {float(stored).hex()}\n")
