#!/usr/bin/env python3
"""Writes the stored seed corpora (corpus/<target>/) from small hand-made examples and the
job-event table of the service tests. Run again after changing the examples."""
import base64, io, json, os, zipfile

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.join(here, "..", "..")


def put(target, name, data):
    folder = os.path.join(here, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode()
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def zipped(members, symlinks=()):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        for name, body in members.items():
            z.writestr(name, body)
        for name, target in symlinks:
            info = zipfile.ZipInfo(name)
            info.create_system = 3
            info.external_attr = (0o120777 << 16)
            z.writestr(info, target)
    return out.getvalue()


# Event framing: four bytes pick the pieces, then the stream.
stream = ('event: route\ndata: {"kind":"general","name":"Tamsor AI"}\n\n'
          'data: {"t":"Hello"}\r\ndata: {"t":" world"}\r\n\r\n'
          'event: done\rdata: {"ok":true}\r: comment\nevent: x\ndata: [1]\ndata: not json')
put("eventlines", "stream", b"\x07\x00\x00\x00" + stream.encode())
put("eventlines", "partial", b"\x01\x02\x03\x04data: {\"t\":\"\xd8\xb9\xd8\xb1\"}")

# Markers nested far deeper than the renderer allows (each once overflowed the stack), long runs
# without blanks and things left open at the end, which decide where a streamed paragraph is cut.
deep = {"stars": "*" * 19000 + "word" + "*" * 19000,
        "underscores": "_" * 19000 + "word" + "_" * 19000,
        "runs": "*a " * 6000 + "word" + " a*" * 6000,
        "pictures": "![" * 2000 + "word" + "](https://e.com)" * 2000,
        "links-in-emphasis": "*[" * 2000 + "word" + "](https://e.com)*" * 2000}
md = ("# Title\n\nSome *emphasis*, **strong**, ~~gone~~ and `code`.\n\n- one\n- two\n1. first\n2) second\n\n"
      "| a | b |\n|---|---|\n| 1 | 2 |\n\n```js\nlet x = 1;\n```\n\n---\n"
      "A [link](https://example.com \"t\") and <https://x.org> and <me@example.com>.\n"
      "مرحبا **بالعالم**\n")
put("markdown", "answer", b"\x05\x00\x00\x00" + md.encode())
put("markdown", "open-fence", b"\x01\x00\x00\x00```\ncode without end\n| not | table")
for name, text in deep.items():
    put("markdown", "deep-" + name, b"\x03\x00\x00\x00" + ("- " + text[:9000] + "\n# " + text[:9000] + "\n| " + text[:9000] + " |\n").encode())
put("markdown", "long-table", b"\x09\x00\x00\x00" + ("| a | b |\n|---|---|\n" + "| 1 | **x** |\n" * 2000).encode())
put("markdown", "brackets", b"\x02\x00\x00\x00" + ("[" * 20000).encode())
put("inline", "mixed", md)
put("inline", "markers-then-links", "*a " * 200 + "[a](b)" * 200)
put("inline", "brackets-then-links", "[" * 300 + "[a](https://e.com)" * 100)
put("inline", "nested", "***a** b* [x *y* `z`](https://e.com/a_(b)) ![i [l](https://e.com)](u) ~~s~~ \\*e\\*")
for name, text in deep.items():
    put("inline", "deep-" + name, text)
put("inline", "no-blanks", "x" * 3000 + "`" + "y" * 300 + "`" + "z" * 300)
put("inline", "open-tails", "see <https://example.com/" + "x" * 300 + " [a](<https://x.example/a b c")

put("json", "object", json.dumps({"s": "x", "n": 1.5, "i": -3, "big": 1e300, "b": True, "o": {"a": 1},
                                  "a": ["x", 1, {"y": 2}], "strs": ["a", "b"], "objs": [{}, {}], "nul": None}))

date = 788918000.25  # seconds since 2001, a few minutes before the fuzz target's "now"
put("pending", "records", json.dumps([
    {"id": "6F9619FF-8B86-D011-B42D-00C04FC964FF", "kind": "run", "text": "hello", "title": "t",
     "studio": "", "date": date, "thread": "0D1E2F30-4A5B-4C6D-8E9F-A0B1C2D3E4F5"},
    {"id": "7F9619FF-8B86-D011-B42D-00C04FC964FF", "kind": "page", "text": "a page", "title": "p",
     "studio": "cv", "date": date, "page": "8F9619FF-8B86-D011-B42D-00C04FC964FF", "steer": "Shorter"},
    {"id": "9F9619FF-8B86-D011-B42D-00C04FC964FF", "kind": "build", "text": "a site", "title": "b",
     "studio": "", "date": date, "project": "p1"},
    {"id": "bad", "kind": "run"}, 3]))

put("creations", "index", json.dumps([
    {"id": "6F9619FF-8B86-D011-B42D-00C04FC964FF", "brief": "a poem", "answer": "Roses", "date": date,
     "kind": "general", "model": "m", "file": "x.png", "checks": [{"ok": True, "text": "fine"}],
     "thread": "0D1E2F30-4A5B-4C6D-8E9F-A0B1C2D3E4F5", "sources": [{"title": "t", "url": "https://e.com"}]},
    {"id": "7F9619FF-8B86-D011-B42D-00C04FC964FF", "brief": "far", "answer": "", "date": 9.2233715e15}]))

put("catalogue", "answer", json.dumps({
    "studios": [{"id": "cv", "name": "CV", "ar": "سيرة", "icon": "doc", "group": "work", "kind": "page",
                 "lines": [{"key": "role", "label": "Role", "options": ["a", "b"]}], "inputs": ["photos"]}],
    "groups": [{"id": "work", "name": "Work", "ar": "عمل"}],
    "profiles": [{"id": "me", "name": "Me", "icon": "person"}],
    "profile": {"name": "Sam", "icon": "person.fill", "today": [{"title": "t", "studio": "cv"}]},
    "trending": [{"id": "1", "title": "A prompt", "cat": "writing", "type": "text", "uses": 12}]}))

with open(os.path.join(root, "tests", "service", "data", "job-events.json")) as f:
    for i, case in enumerate(json.load(f)):
        put("job", "case-%03d" % i, json.dumps(case["events"]))
put("job", "fixing-again", json.dumps([["text", {"t": "first "}], ["fixing", {"fix": "x"}],
                                       ["text", {"t": "second", "again": True}], ["done", {}]]))

docx = zipped({"[Content_Types].xml": "<Types/>", "word/document.xml":
               '<w:document xmlns:w="w"><w:body><w:p><w:r><w:t>Hello</w:t></w:r></w:p>'
               '<w:tbl><w:tr><w:tc><w:p><w:r><w:t>cell</w:t></w:r></w:p></w:tc></w:tr></w:tbl></w:body></w:document>',
               "word/footnotes.xml": '<w:footnotes xmlns:w="w"><w:footnote><w:p><w:r><w:t>note</w:t></w:r></w:p></w:footnote></w:footnotes>'})
xlsx = zipped({"xl/workbook.xml": '<workbook><workbookPr date1904="1"/><sheets><sheet name="One" r:id="rId1"/></sheets></workbook>',
               "xl/_rels/workbook.xml.rels": '<Relationships><Relationship Id="rId1" Target="worksheets/sheet1.xml"/></Relationships>',
               "xl/sharedStrings.xml": "<sst><si><t>shared</t></si></sst>",
               "xl/styles.xml": '<styleSheet><numFmts><numFmt numFmtId="164" formatCode="yyyy-mm-dd"/></numFmts><cellXfs><xf numFmtId="0"/><xf numFmtId="164"/></cellXfs></styleSheet>',
               "xl/worksheets/sheet1.xml": '<worksheet><sheetData><row><c r="A1" t="s"><v>0</v></c><c r="B1" s="1"><v>45000</v></c>'
                                          '<c r="C1" t="inlineStr"><is><t>in</t></is></c><c r="D1"><v>1.5E+3</v></c></row></sheetData></worksheet>'})
pptx = zipped({"ppt/slides/slide1.xml": '<p:sld xmlns:p="p" xmlns:a="a"><a:p><a:r><a:t>Slide text</a:t></a:r></a:p></p:sld>',
               "ppt/slides/slide2.xml": '<p:sld xmlns:p="p" xmlns:a="a"><a:p><a:r><a:t>Two</a:t></a:r></a:p></p:sld>'})
for name, data in (("docx", docx), ("xlsx", xlsx), ("pptx", pptx)):
    put("zip", name, data)
    put("office", name, b"\x10" + data)

# Packages that cost gigabytes when read naively: one entity referred to a hundred thousand
# times (a document, a cell, a shared string, a slide), elements nested millions deep, one
# sheet named over and over. A few hundred bytes to a few hundred kilobytes each.
entity = '<?xml version="1.0"?><!DOCTYPE d [<!ENTITY e "' + "x" * 4000 + '">]>'
refs = "&e;" * 100000
rels = '<Relationships><Relationship Id="rId1" Target="worksheets/sheet1.xml"/></Relationships>'
book = '<workbook><sheets><sheet name="S" r:id="rId1"/></sheets></workbook>'
heavy = {
    "docx-entity": zipped({"word/document.xml": entity + "<w:document><w:body><w:p><w:r><w:t>before</w:t></w:r></w:p>"
                                                         "<w:p><w:r><w:t>" + refs + "</w:t></w:r></w:p></w:body></w:document>"}),
    "xlsx-cell-entity": zipped({"xl/workbook.xml": book, "xl/_rels/workbook.xml.rels": rels,
                                "xl/worksheets/sheet1.xml": entity + '<worksheet><sheetData><row><c r="A1" t="inlineStr"><is><t>'
                                                            + refs + "</t></is></c></row></sheetData></worksheet>"}),
    "xlsx-shared-entity": zipped({"xl/workbook.xml": book, "xl/_rels/workbook.xml.rels": rels,
                                  "xl/sharedStrings.xml": entity + "<sst><si><t>" + refs + "</t></si></sst>",
                                  "xl/worksheets/sheet1.xml": '<worksheet><sheetData><row><c r="A1" t="s"><v>0</v></c></row></sheetData></worksheet>'}),
    "pptx-entity": zipped({"ppt/slides/slide1.xml": entity + "<p:sld><a:p><a:r><a:t>" + refs + "</a:t></a:r></a:p></p:sld>"}),
    "docx-deep": zipped({"word/document.xml": "<w:document><w:body><w:p><w:r><w:t>" + "<a>" * 3000000 + "deep"
                                              + "</a>" * 3000000 + "</w:t></w:r></w:p></w:body></w:document>"}),
    "xlsx-named": zipped({"xl/workbook.xml": "<workbook><sheets>" + '<sheet name="S" r:id="rId1"/>' * 1000000 + "</sheets></workbook>",
                          "xl/_rels/workbook.xml.rels": rels,
                          "xl/worksheets/sheet1.xml": '<worksheet><sheetData>' + '<row><c r="A1"><v>1</v></c></row>' * 2000
                                                      + "</sheetData></worksheet>"}),
}
for name, data in heavy.items():
    put("office", name, b"\xff" + data)


def stored_zip(records):
    """A ZIP of stored members from (name, data, declared size, index of the record whose local
    header it shares or None), every central record as given."""
    import struct, zlib as z
    out, central, at = b"", b"", {}
    for i, (name, data, full, shared) in enumerate(records):
        name = name.encode()
        if shared is None:
            at[i] = len(out)
            out += struct.pack("<IHHHHHIIIHH", 0x04034b50, 20, 0, 0, 0, 0, z.crc32(data), len(data), full, len(name), 0)
            out += name + data
        else:
            at[i] = at[shared]
            data = records[shared][1]
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014b50, 20, 20, 0, 0, 0, 0, z.crc32(data), len(data), full,
                               len(name), 0, 0, 0, 0, 0, at[i]) + name
    end = struct.pack("<IHHHHIIH", 0x06054b50, 0, 0, len(records), len(records), len(central), len(out), 0)
    return out + central + end


def deflated_zip(members):
    """A ZIP of raw DEFLATE members from (name, compressed bytes, declared size)."""
    import struct
    out, central, offsets = b"", b"", []
    for name, body, full in members:
        name = name.encode()
        offsets.append(len(out))
        out += struct.pack("<IHHHHHIIIHH", 0x04034b50, 20, 0, 8, 0, 0, 0, len(body), full, len(name), 0) + name + body
    for (name, body, full), at in zip(members, offsets):
        name = name.encode()
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014b50, 20, 20, 0, 8, 0, 0, 0, len(body), full,
                               len(name), 0, 0, 0, 0, 0, at) + name
    return out + central + struct.pack("<IHHHHIIH", 0x06054b50, 0, 0, len(members), len(members), len(central), len(out), 0)


def deflate_repeated(prefix, unit, count, suffix):
    """Raw DEFLATE of prefix + unit * count + suffix without the whole text in memory."""
    import zlib as z
    c = z.compressobj(9, z.DEFLATED, -15)
    per = max(1, (1 << 20) // len(unit))
    out = c.compress(prefix) + c.flush(z.Z_FULL_FLUSH)
    block = c.compress(unit * per) + c.flush(z.Z_FULL_FLUSH) if count >= per else b""
    out += block * (count // per)
    return out + c.compress(unit * (count % per) + suffix) + c.flush()


# Shapes the allowance let through but that still cost far more than it: one slide's bytes listed
# under thousands of names (stored sizes that disagree with the bytes), one run of text or one
# cell as long as the allowance, a stream that inflates far past its declared size, millions of
# shared strings, hundreds of thousands of relationships.
slide = b"<p:sld><p:cSld><p:spTree>" + b"<a:p/>" * 10000 + b"</p:spTree></p:cSld></p:sld>"
listed = [("ppt/slides/slide1.xml", slide, 1, None)] + [("ppt/slides/slide%d.xml" % i, b"", 1, 0) for i in range(2, 3001)]
put("zip", "shared-local", stored_zip(listed))
put("zip", "stored-sizes", stored_zip([("a.xml", b"Hello, archive.", 3, None), ("b.xml", b"abc", 1000, None)]))
put("office", "pptx-listed", b"\x40" + stored_zip(listed))
head, tail = b"<w:document><w:body><w:p><w:r><w:t>", b"</w:t></w:r></w:p></w:body></w:document>"
run = deflate_repeated(head, b"a" * 1000000, 79, tail)
put("office", "docx-one-run", b"\xff" + deflated_zip([("word/document.xml", run, len(head) + 79000000 + len(tail))]))
# Blanks are kept only as far as a cut can reach: eighty megabytes of them in one run, alone or
# between two words.
blank_head = b'<w:document><w:body><w:p><w:r><w:t xml:space="preserve">'
blanks = deflate_repeated(blank_head, b" " * 1000000, 79, tail)
put("office", "docx-blank-run", b"\xff" + deflated_zip([("word/document.xml", blanks, len(blank_head) + 79000000 + len(tail))]))
between = deflate_repeated(blank_head + b"a", b" " * 1000000, 79, b"b" + tail)
put("office", "docx-blanks-between", b"\x10" + deflated_zip([("word/document.xml", between, len(blank_head) + 79000002 + len(tail))]))
endless = deflate_repeated(head, b"a" * (1 << 20), 1024, tail)
put("office", "docx-endless", b"\xff" + deflated_zip([("word/document.xml", endless, 80000000)]))
book_parts = [("xl/workbook.xml", b'<workbook><sheets><sheet name="S" r:id="rId1"/></sheets></workbook>'),
              ("xl/_rels/workbook.xml.rels", b'<Relationships><Relationship Id="rId1" Target="worksheets/sheet1.xml"/></Relationships>')]


def raw_deflate(data):
    import zlib as z
    c = z.compressobj(9, z.DEFLATED, -15)
    return c.compress(data) + c.flush()


def book_zip(parts, sheet, shared=None):
    """A .xlsx of the workbook parts, one worksheet (compressed bytes, size) and shared strings."""
    members = [(n, raw_deflate(d), len(d)) for n, d in parts] + [("xl/worksheets/sheet1.xml",) + sheet]
    return deflated_zip(members + ([("xl/sharedStrings.xml",) + shared] if shared else []))


def one_row(cells):
    data = b"<worksheet><sheetData><row>" + cells + b"</row></sheetData></worksheet>"
    return raw_deflate(data), len(data)


for name, unit, count in (("xlsx-empty-shared", b"<si/>", 15900000), ("xlsx-letter-shared", b"<si><t>a</t></si>", 4700000)):
    last = b"<si><t>last</t></si></sst>"
    shared = (deflate_repeated(b"<sst>", unit, count - 1, last), 5 + len(unit) * (count - 1) + len(last))
    put("office", name, b"\xff" + book_zip(book_parts, one_row(b'<c r="A1" t="s"><v>%d</v></c>' % (count - 1)), shared))
cell_head = b'<worksheet><sheetData><row><c r="A1" t="str"><v>'
cell_tail = b"</v></c></row></sheetData></worksheet>"
put("office", "xlsx-long-cell", b"\xff" + book_zip(book_parts, (deflate_repeated(cell_head, b"7" * 1000000, 79, cell_tail),
                                                                len(cell_head) + 79000000 + len(cell_tail))))
rels = b'<Relationships><Relationship Id="rId1" Target="worksheets/sheet1.xml"/>' + b"".join(
    b'<Relationship Id="r%d" Target="worksheets/never-named-%d.xml"/>' % (i, i) for i in range(150000)) + b"</Relationships>"
put("office", "xlsx-rels", b"\xff" + book_zip([book_parts[0], ("xl/_rels/workbook.xml.rels", rels)], one_row(b'<c r="A1"><v>7</v></c>')))

put("rtf", "doc", r"{\rtf1\ansi\ansicpg1252{\fonttbl{\f0 Arial;}}{\*\generator x}\f0 Hello \b bold\b0\par "
                  r"caf\'e9 \u1605?\u1585? {\pict\bin4 abcd}\tab end\line}")
put("rtf", "deep", "{\\rtf1 " + "{" * 300 + "x" + "}" * 300 + "}")
# A code page switch before every byte: each page's converter is opened once.
put("rtf", "page-switches", "{\\rtf1\\ansi " + "\\ansicpg1251 \\'e0\\ansicpg1253 \\'e1" * 25000 + "}")

# Pictures: headers that promise more than a decoder should take on (refused from the header),
# an SVG whose entities expand to gigabytes, and small sound ones.
def png_header(w, h, depth, colour, interlaced):
    import struct, zlib as z
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", z.crc32(kind + data))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, depth, colour, 0, 0, int(interlaced)))
            + chunk(b"IDAT", z.compress(b"\0" * 4096)) + chunk(b"IEND", b""))


def progressive_jpeg(w, h, components=3, profile=0):
    import struct
    def seg(marker, data):
        return b"\xff" + bytes([marker]) + struct.pack(">H", len(data) + 2) + data
    profiles = b""
    while profile > 0:
        n = min(profile, 65000)
        profiles += seg(0xE2, b"ICC_PROFILE\0" + b"\x55" * (n - 12))
        profile -= n
    sampling = [0x22, 0x11, 0x11] if components == 3 else [0x11] * components
    frame = struct.pack(">BHHB", 8, h, w, components) + b"".join(bytes([c + 1, sampling[c], 0]) for c in range(components))
    scan = bytes([components]) + b"".join(bytes([c + 1, 0]) for c in range(components)) + b"\0\0\0"
    return (b"\xff\xd8" + profiles + seg(0xDB, b"\0" + b"\1" * 64) + seg(0xC2, frame)
            + seg(0xC4, b"\0\1" + b"\0" * 15 + b"\0") + seg(0xDA, scan) + b"\0" * 64 + b"\xff\xd9")


def svg_holding(data, mime):
    return ('<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="100" height="100">'
            '<image width="100" height="100" xlink:href="data:' + mime + ';base64,'
            + base64.b64encode(data).decode() + '"/></svg>').encode()


def ico_holding(data):
    import struct
    return b"\0\0\1\0\1\0" + b"\0\0\0\0\1\0\x20\0" + struct.pack("<II", len(data), 22) + data


svg_entities = ('<?xml version="1.0"?>\n<!DOCTYPE svg [<!ENTITY e "' + "x" * 4000
                + '">]>\n<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100"><text>' + "&e;" * 100000
                + "</text></svg>\n")
pdf_forms = (b"%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
             b"2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
             b"3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject << /X 4 0 R >> >>"
             b" /Contents 5 0 R >> endobj\n"
             b"4 0 obj << /Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << /XObject << /X 4 0 R >> >>"
             b" /Length 60 >> stream\n" + b"/X Do " * 10 + b"\nendstream endobj\n"
             b"5 0 obj << /Length 5 >> stream\n/X Do\nendstream endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n")


put("picture", "png-interlaced", png_header(11000, 11000, 8, 6, True))
put("picture", "png-16bit", png_header(8000, 8000, 16, 6, False))
put("picture", "png-small", png_header(40, 30, 8, 2, False))
put("picture", "jpeg-progressive", progressive_jpeg(20000, 20000))
put("picture", "jpeg-progressive-60000", progressive_jpeg(60000, 60000))
put("picture", "svg-entities", svg_entities)
put("picture", "svg-plain", '<svg xmlns="http://www.w3.org/2000/svg" width="300" height="200">'
                            '<rect width="300" height="200" fill="red"/></svg>')
# A PDF under a picture's name (no picture decoder may take it), entities in UTF-16, pictures held
# inside pictures (an SVG with entities, a progressive CMYK JPEG, a large PNG in an icon file), a
# JPEG's frame after 320 KB of colour profile, a public document type and names of namespaces
# declared as entities (ordinary files), scanned pages at 1 and 8 bits, and names of other files.
put("picture", "pdf-named-jpg", pdf_forms)
put("picture", "svg-entities-utf16", b"\xff\xfe" + svg_entities.replace('version="1.0"', 'version="1.0" encoding="UTF-16"')
    .encode("utf-16-le"))
put("picture", "svg-holding-svg-entities", svg_holding(svg_entities.encode(), "image/svg+xml"))
put("picture", "svg-holding-cmyk-jpeg", svg_holding(progressive_jpeg(6000, 6000, 4), "image/jpeg"))
put("picture", "jpeg-cmyk-after-profile", progressive_jpeg(5000, 5000, 4, 320 * 1024))
put("picture", "ico-holding-large-png", ico_holding(png_header(8000, 8000, 8, 6, False)))
put("picture", "ico-small", ico_holding(png_header(32, 32, 8, 6, False)))
put("picture", "svg-public-doctype", '<?xml version="1.0"?>\n<!DOCTYPE svg PUBLIC "-//W3C//DTD SVG 1.1//EN" '
    '"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd">\n<svg xmlns="http://www.w3.org/2000/svg" width="30" height="20">'
    '<rect width="30" height="20" fill="red"/></svg>')
put("picture", "svg-namespace-entities", '<?xml version="1.0"?><!DOCTYPE svg [<!ENTITY ns_svg "http://www.w3.org/2000/svg">'
    '<!ENTITY c "#00ff00">]><svg xmlns="&ns_svg;" width="30" height="20"><rect width="30" height="20" fill="&c;"/></svg>')
put("picture", "png-grey-a3", png_header(7016, 9921, 8, 0, False))
put("picture", "png-mono-a3", png_header(7016, 9921, 1, 0, False))
put("picture", "svg-other-files", '<?xml-stylesheet type="text/css" href="/etc/passwd"?><svg xmlns="http://www.w3.org/2000/svg"'
    ' xmlns:xlink="http://www.w3.org/1999/xlink" width="30" height="20"><image width="30" height="20" '
    'xlink:href="/dev/zero"/></svg>')
put("plaintext", "utf8", "Hello, مرحبا\n\tcafé")
put("plaintext", "utf16", "\ufeffHello, مرحبا".encode("utf-16-le"))
put("plaintext", "latin1", "café crème brûlée, déjà vu".encode("latin-1"))
put("plaintext", "sjis", "こんにちは世界、日本語のテキスト".encode("shift_jis"))

versions = base64.b64encode(json.dumps([{"title": "T", "summary": "S", "steer": "", "blocks":
                                         [{"type": "heading", "text": "H"}, {"type": "table", "rows": [["a"]]}]}]).encode()).decode()
page = {"id": "6F9619FF-8B86-D011-B42D-00C04FC964FF", "studio": "cv", "text": "my cv", "title": "T",
        "date": date, "versions": versions}
put("pages", "pages", json.dumps([page, dict(page, id="x"), dict(page, versions="%%")]))
put("pages", "truncated", json.dumps([page, page])[:-40])

put("updatefeed", "feed", json.dumps({"version": "1.2.10", "build": 42, "url": "https://e.com/r.zip",
                                      "sha256": "ab" * 32, "notes": "Fixes"}))
put("updatefeed", "texts", json.dumps({"version": "1.2.x", "build": "7b", "sha256": ""}))

put("archive", "release", zipped({"tamsor-1.0/tamsor-release.json": '{"id":"ai.tamsor"}',
                                  "tamsor-1.0/bin/tamsor-ai": "#!/bin/sh\n", "tamsor-1.0/lib/": ""},
                                 symlinks=[("tamsor-1.0/lib/l.so", "../bin/tamsor-ai")]))
put("archive", "escapes", zipped({"../out": "x", "/abs": "y"}, symlinks=[("up", "../../etc")]))
# Each target reads as text like one inside; through the links before it, it leads out.
put("archive", "link-chain", zipped({}, symlinks=[("s", "."), ("t", "s/.."), ("u", "t/..")]))
put("archive", "link-later", zipped({"d/": ""}, symlinks=[("x", "d/.."), ("d", "."), ("y", "x/..")]))

# The XML reader: the quick way against the stream reader's, on what Office writes and on every
# kind of thing it hands over (the first byte: after how many events the pass is stopped; 0 never).
decl = b'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n'
put("xml", "word", b"\x00" + decl + b'<w:document xmlns:w="urn:w"><w:body><w:p w:rsidR="00A1"><w:r>'
    b'<w:t xml:space="preserve">Hello, &amp; </w:t></w:r><w:r><w:t>world</w:t><w:tab/><w:br/></w:r></w:p></w:body></w:document>')
put("xml", "stopped", b"\x04" + b"<a><b>one</b><b>two</b><b>three</b></a>")
put("xml", "line-ends", b"\x00" + b'<a b="x\ty\nz\r\nw\rv">x\r\ny\rz\r<b/>\r\n</a>')
put("xml", "references", b"\x00" + b'<a t="&lt;&#65;&#x42;">&gt;&quot;&apos;&#x1F600;&#0000065;&#X41;</a>')
put("xml", "cdata-comments", b"\x00" + b"<!-- c --><a>x<![CDATA[<&>\r\n]]]]>y<!----><?pi d?><!-- a -- b --></a>")
put("xml", "doctype", b"\x00" + b'<?xml version="1.0"?><!DOCTYPE a [<!ENTITY e "ee">]><a>x&e;y</a>')
put("xml", "mismatch", b"\x00" + b'<a><b>kept</b><c x="1" x="2"/><c>lost</d></a>')
put("xml", "encodings", b"\x00" + "<a>\u0646\u0635 \U0001F600</a>".encode() + b"<b>\xff\xef\xbf\xbe\xc0\xaf</b>")
put("xml", "open-ends", b"\x00" + b'<a><b>kept</b>never ended<c x="1')
put("xml", "deep", b"\x00" + b"<r>" + b"<a>" * 1005 + b"deep" + b"</a>" * 1005 + b"after</r>")
run = "abc&amp;\u0646 ".encode() * 5000
put("xml", "long-run", b"\x00" + b"<a>" + run + b"x" * 65535 + b"\r\n" + run + b"<![CDATA[" + run + b"]]></a>")

# Stored files whose brackets open and never close, or close only far away: each once took
# minutes to read (every place reading could start was looked through to the end). Small
# versions of each shape, and a record of each store after them that must still be read.
creation = {"id": "6F9619FF-8B86-D011-B42D-00C04FC964FF", "thread": "0D1E2F30-4A5B-4C6D-8E9F-A0B1C2D3E4F5",
            "title": "t", "brief": "b", "kind": "general", "text": "a [table] {x}", "model": "m",
            "provider": "p", "date": date}
work = {"id": "6F9619FF-8B86-D011-B42D-00C04FC964FF", "kind": "run", "text": "hello", "title": "t",
        "studio": "", "date": date}
for target, record in (("creations", creation), ("pages", page), ("pending", work)):
    one = json.dumps(record)
    put(target, "open-braces", "[" + "{" * 30000 + "," + one + "]")
    put(target, "open-keys", "[" + '{"' * 15000 + "," + one + "]")
    put(target, "deep-failing", "[" + '{"n":[' * 3000 + "x" + "]}" * 3000 + "," + one + "]")
    put(target, "stray-quote", "[" + one + ',{"n":"x}, ' + one + "]")
# Long values stay where they lie in the file (past 4 KB), escapes and characters of every width
# across where their start is cut; more records than the targets' bounds read (the rest is
# written back as it was); records that are not the store's own kept as they are.
long_text = ("a \"quoted\" é€😀 مرحبا \\ " * 400)
put("creations", "long-texts", json.dumps([dict(creation, brief=long_text, text=long_text * 2, prompt=long_text),
                                           dict(creation, title="second")], ensure_ascii=False))
put("creations", "many-records", "[" + ",".join(json.dumps(dict(creation, title="r%d" % i)) for i in range(80)) + "]")
put("creations", "not-ours-between", "[" + json.dumps(creation) + ',{"kind":"draft"},' + json.dumps(dict(creation, text=long_text)) + "]")
long_versions = base64.b64encode(json.dumps([{"title": "T", "summary": "S", "steer": "", "blocks":
                                              [{"type": "text", "text": long_text}]}]).encode()).decode()
put("pages", "long-values", json.dumps([dict(page, text=long_text, versions=long_versions), page], ensure_ascii=False))
put("pages", "many-entries", "[" + ",".join(json.dumps(dict(page, title="p%d" % i)) for i in range(80)) + "]")
put("pending", "long-brief", json.dumps([dict(work, text=long_text * 3), dict(work, kind="draft")], ensure_ascii=False))
put("json", "records-open-braces", "[" + "{" * 30000 + ',{"n":1}]')
put("json", "records-deep-failing", "[" + ('{"n":3,"pad":"' + "p" * 50 + '","in":[') * 1500 + "x"
    + "]}" * 1500 + ',{"n":2}]')
lines = '{\n    "first": 1,\n' + "".join('    "key%d": [[[[{"a": [1, {"b": [\n' % i for i in range(2000)) + '    "last": 2\n}\n'
put("json", "members-open-brackets", lines)
put("markdown", "table-then-text", b"\x04\x00\x00\x00" + ("Numbers.\n\n| a | b | c |\n|---|---|---|\n"
    + "".join("| %d | x | y |\n" % i for i in range(250)) + "\nAfter the table.\n").encode())
