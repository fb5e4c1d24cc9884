#!/usr/bin/env bash
# Hostile inputs, run one by one: exit status, wall time, peak memory and
# report size of each, as a table. Heavy, so not part of `make test`. A run
# is stopped after LUMEK_STRESS_TIMEOUT seconds (300; exit status 124).
#
#   bench/stress.sh [BIN_DIR]      (make stress; BIN_DIR holds lumek-cli and
#                                   the dictionaries, default build/bin)
set -uo pipefail
bin=${1:-build/bin}
cli="$bin/lumek-cli"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work" <<'PY'
import os, random, sys, zipfile
w = sys.argv[1]
def text(name, data):
    open(os.path.join(w, name), 'wb').write(data)
letters = 'АбВгДеЖзИк'
for n, name in ((30000, 'alt30k.txt'), (1000000, 'alt1m.txt')):
    text(name, (''.join(letters[i % 10] for i in range(n)) + '\n').encode('cp1251'))
words = 'слово тескт пр0верка скобка ( «кавычки» — 1913 01914 г. ошибкка и и '.split(' ')
random.seed(5)
text('line20m.txt', (' '.join(random.choice(words) for _ in range(2500000)) + '\n').encode('cp1251'))
text('binary10m.bin', bytes(random.getrandbits(8) for _ in range(10 * 1024 * 1024)))
text('nul10m.txt', b'\0' * (10 * 1024 * 1024))
# Form C: a letter and 64,000 UTF-8 marks, those of the lower class last, so
# that each must move before all of the others.
text('marks128k.txt', ('Слово а' + '\u0301' * 32000 + '\u0316' * 32000 + ' слово.\n').encode('utf-8'))
# A file whose third line is 70 MB of NUL bytes, sparse.
text('line70m.txt', 'Пр0верка\nвторая\n'.encode('cp1251'))
os.truncate(os.path.join(w, 'line70m.txt'), 70 << 20)
# The deep mode on one word of 16,000 and of 1,000,000 letters.
text('word16k.txt', ('Проверка ' + 'пере' * 4000 + ' слова.\n').encode('cp1251'))
text('word1m.txt', ('Проверка ' + 'пере' * 250000 + ' слова.\n').encode('cp1251'))
text('marks2m.txt', ('Слово а' + '\u0301' * 500000 + '\u0316' * 500000 + ' слово.\n').encode('utf-8'))
n = 30000
with zipfile.ZipFile(os.path.join(w, 'deep.docx'), 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('word/document.xml', '<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>'
               + '<w:tbl><w:tr><w:tc>' * n + '<w:p/>' + '</w:tc></w:tr></w:tbl>' * n + '</w:body></w:document>')
# Books: 100,000 nested FB2 sections; an EPUB whose chapter inflates to
# 300 MB of zeros from 300 KB; an EPUB cut in the middle; a spine naming
# one small chapter a million times.
n = 100000
text('deep.fb2', ('<?xml version="1.0" encoding="windows-1251"?><FictionBook xmlns="http://www.gribuser.ru/xml/fictionbook/2.0"><body>'
                  + '<section>' * n + '<p>дно</p>' + '</section>' * n + '</body></FictionBook>').encode('cp1251'))
container = ('<?xml version="1.0"?><container version="1.0" xmlns="urn:oasis:names:tc:opendocument:xmlns:container">'
             '<rootfiles><rootfile full-path="OEBPS/content.opf" media-type="application/oebps-package+xml"/></rootfiles></container>')
opf = ('<?xml version="1.0"?><package xmlns="http://www.idpf.org/2007/opf" version="3.0"><manifest>'
       + ''.join('<item id="c%d" href="c%d.xhtml" media-type="application/xhtml+xml"/>' % (i, i) for i in range(50))
       + '</manifest><spine>' + ''.join('<itemref idref="c%d"/>' % i for i in range(50)) + '</spine></package>')
chapter = ('<?xml version="1.0" encoding="utf-8"?><html xmlns="http://www.w3.org/1999/xhtml"><body>'
           + '<p>Гл0ва и и ошибкка.</p>' * 2000 + '</body></html>').encode('utf-8')
with zipfile.ZipFile(os.path.join(w, 'bomb.epub'), 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('META-INF/container.xml', container)
    z.writestr('OEBPS/content.opf', opf)
    for i in range(49):
        z.writestr('OEBPS/c%d.xhtml' % i, chapter)
    with z.open('OEBPS/c49.xhtml', 'w', force_zip64=True) as f:
        for _ in range(300):
            f.write(bytes(1 << 20))
with zipfile.ZipFile(os.path.join(w, 'whole.epub'), 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('META-INF/container.xml', container)
    z.writestr('OEBPS/content.opf', opf)
    for i in range(50):
        z.writestr('OEBPS/c%d.xhtml' % i, chapter)
with zipfile.ZipFile(os.path.join(w, 'spine1m.epub'), 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('META-INF/container.xml', container)
    z.writestr('OEBPS/content.opf', '<package><manifest><item id="c0" href="c0.xhtml" media-type="application/xhtml+xml"/>'
               '</manifest><spine>' + '<itemref idref="c0"/>' * 1000000 + '</spine></package>')
    z.writestr('OEBPS/c0.xhtml', '<html><body><p>x</p></body></html>')
whole = open(os.path.join(w, 'whole.epub'), 'rb').read()
text('cut.epub', whole[:len(whole) // 2])
# Dictionary folders: a million entries; one entry of a megabyte.
for folder, main in (('dict1m', '\r\n'.join('%06dаб' % i for i in range(1000000))),
                     ('dict1mb', 'а' * (1024 * 1024))):
    os.mkdir(os.path.join(w, folder))
    for name in ('LumekCase.dic', 'LumekFast.dic', 'LumekAdv.dic', 'LumekAbbr.dic'):
        text(os.path.join(folder, name), b'')
    text(os.path.join(folder, 'LumekMain.dic'), (main + '\r\n').encode('cp1251'))
text('settings10m.ini', ('[Main]\r\nrbAdv=1\r\n' + ''.join('Key%d=%s\r\n' % (i, 'x' * 90) for i in range(100000))).encode('ascii'))
text('sample.txt', open('samples/sad.txt', 'rb').read())
# A .docx of one paragraph of 40,000 words, for the annotated copy.
random.seed(6)
para = ' '.join(random.choice(words) for _ in range(40000)).replace('&', '&amp;').replace('<', '&lt;')
with zipfile.ZipFile(os.path.join(w, 'para40k.docx'), 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('[Content_Types].xml', '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
               '<Default Extension="xml" ContentType="application/xml"/></Types>')
    z.writestr('word/document.xml', '<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>'
               '<w:p><w:r><w:t xml:space="preserve">' + para + '</w:t></w:r></w:p></w:body></w:document>')
PY

run() {  # run NAME ARGS...: one row of the table (${command} instead of check, ${stdin} as standard input)
  local name=$1
  shift
  rm -f "$work/Report.doc"
  local status=0
  /usr/bin/time -f "%e %M" -o "$work/time" timeout "${LUMEK_STRESS_TIMEOUT:-300}" "$cli" ${command:-check --quiet --report "$work/Report.doc"} "$@" \
    <"${stdin:-/dev/null}" >/dev/null 2>"$work/err" || status=$?
  read -r seconds kb < <(tail -n 1 "$work/time")
  local size=0
  [ -f "$work/Report.doc" ] && size=$(stat -c %s "$work/Report.doc")
  printf "%-34s %6s %9s %9.1f %12s  %s\n" "$name" "$status" "$seconds" "$(echo "$kb / 1024" | bc -l)" "$size" \
    "$(tr '\n' ' ' <"$work/err" | python3 -c 'import sys; print(sys.stdin.buffer.read().decode("utf-8", "replace")[:70])')"
}

mkfifo "$work/fifo"
truncate -s 17M "$work/settings17m.ini"
printf "%-34s %6s %9s %9s %12s  %s\n" "input" "exit" "time s" "peak MB" "report B" "message"
run "mixed-case word, 30,000 chars" "$work/alt30k.txt"
run "mixed-case word, 1,000,000 chars" "$work/alt1m.txt"
run "one 20 MB paragraph, contexts" --set rbRepWord2=1 "$work/line20m.txt"
# gnu and json beside the classic report of the row before them, and the
# annotated copy beside the classic report of its document: each within 3 times.
run "one 20 MB paragraph, gnu" --set rbRepWord2=1 --format gnu "$work/line20m.txt"
run "one 20 MB paragraph, json" --set rbRepWord2=1 --format json "$work/line20m.txt"
run ".docx, one 40,000-word paragraph" "$work/para40k.docx"
rm -f "$work/para40k-comments.docx"
run ".docx paragraph, annotated copy" --annotate-to "$work/para40k-comments.docx" "$work/para40k.docx"
run "10 MB of random bytes" "$work/binary10m.bin"
run "10 MB of NUL bytes" "$work/nul10m.txt"
run ".docx, 30,000 nested tables" "$work/deep.docx"
run ".fb2, 100,000 nested sections" "$work/deep.fb2"
run ".epub, 50 chapters" "$work/whole.epub"
run ".epub, a chapter of 300 MB" "$work/bomb.epub"
run ".epub cut in the middle" "$work/cut.epub"
run ".epub, 1,000,000 spine items" "$work/spine1m.epub"
run "1,000,000-entry dictionary" --dict-dir "$work/dict1m" "$work/sample.txt"
run "dictionary with a 1 MB entry" --dict-dir "$work/dict1mb" "$work/sample.txt"
run "10 MB settings file" --settings "$work/settings10m.ini" "$work/sample.txt"
run "UTF-8, 64,000 marks to reorder" "$work/marks128k.txt"
run "UTF-8, 1,000,000 marks to reorder" "$work/marks2m.txt"
run "--deep, a 16,000-letter word" --deep "$work/word16k.txt"
run "--deep, a 1,000,000-letter word" --deep "$work/word1m.txt"
run "settings: /dev/zero" --settings /dev/zero "$work/sample.txt"
run "settings: a FIFO without a writer" --settings "$work/fifo" "$work/sample.txt"
run "settings: 17 MB" --settings "$work/settings17m.ini" "$work/sample.txt"
# NUL bytes would be refused as no text: the encoding named, they reach the line bound.
run "a text line of 70 MB" --encoding cp1251 "$work/line70m.txt"
stdin=/dev/zero run "check -, standard input /dev/zero" --encoding cp1251 -
stdin=/dev/zero command=lines run "lines, standard input /dev/zero"
