#!/usr/bin/env python3
"""Builds the five dictionary files from public word lists.

Usage: generate.py [--out DIR] [--dev-corpus FILE] [--skip-dev N] [--ui DIR]
Run through `make dictionaries`, which installs the sources first.

Sources: the word forms of hunspell-ru (expanded with hunspell-tools'
unmunch), the ё words of eyo-kernel, the terms and names of the Russian
interface strings of LibreOffice, Firefox ESR and Thunderbird (unpacked
into DIR), inflected like hunspell-ru's stems of the same ending, and the
clean paragraphs of the evaluation corpus's dev split (dict/eval/corpus.py)
less its first N paragraphs, which are kept back for tuning. The word list
of tesseract-ocr-rus's model tells which correct forms general text uses
often. Standard library only; the
output depends on nothing but these inputs (sorted sets, hash-seeded
choices), so two runs give the same bytes.

How it works: the correct text is every word form (lower case, and with е
for ё), every token of the dev paragraphs as the checker's search line cuts
them, and the parts of hyphenated words. The damaged text is every variant
of a known word that one OCR confusion or one typing slip makes, and the
Cyrillic look-alike readings of the dev text's Latin words. A pattern is a
letter run, optionally with the blank that stands before or after a word; it
is kept only when no correct token, padded with blanks, contains it. Short
never-seen letter runs that many variants share go to the fast list; longer
ones and whole wrong words of frequent words to the main list; the next tier
of both, and wrong words that happen to be rare correct forms (not in the
OCR model's word list), to the extended list. The case list gets the capital forms that the folded line
cannot show. See dict/README.md.
"""
import argparse
import collections
import gettext
import glob
import hashlib
import os
import pickle
import re
import subprocess
import sys
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

CYR_SMALL = "абвгдежзийклмнопрстуфхцчшщъыьэюяё"
CYR_CAPS = "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯЁ"
WORD = re.compile(r"^[а-яё]+$")
PUNCT_RUN = re.compile(r'[!"()*+,./:;<=>?\[\\\]^{|}]+')

# Letters that OCR of Cyrillic print confuses, both ways unless noted. The
# pairs come from reading rendered pages back (see dict/README.md).
OCR_PAIRS = [
    "ин", "пн", "пи", "шщ", "ьъ", "ес", "вз", "лп", "оа", "ос", "ад", "нк",
    "ий", "цщ", "ци", "тг", "зэ", "жх", "кх", "бв", "бь", "уч", "ял", "лд",
    "ео", "еа", "мн", "ыь", "ъь", "пв", "юо", "хж", "ая", "дл", "кж", "шт",
    "вн", "аи", "тп", "оэ",
]
# How Latin letters come out when a page is read as Cyrillic: a Latin word
# made only of these letters survives as a Cyrillic non-word.
LATIN_READINGS = {
    "a": "а", "b": "вь", "c": "с", "d": "ад", "e": "е", "g": "д", "h": "пн",
    "k": "к", "m": "мт", "n": "п", "o": "о", "p": "р", "r": "г", "s": "з",
    "t": "т", "u": "иц", "v": "у", "w": "ш", "x": "х", "y": "у",
}
LATIN_PAIRS = {"li": "ишм", "ll": "п", "rn": "м", "ni": "ш"}
# The same for capitals: Latin abbreviations come out as Cyrillic capitals,
# which the folded line keeps, so their readings go to the case list.
LATIN_CAPS = {
    "A": "А", "B": "В", "C": "С", "D": "О", "E": "Е", "F": "ЕР", "G": "С",
    "H": "Н", "K": "К", "M": "М", "N": "МИ", "O": "О", "P": "Р", "Q": "О",
    "R": "ВК", "S": "З", "T": "Т", "U": "ИОЦ", "V": "У", "W": "М", "X": "Х", "Y": "У",
}
# One letter read as two or two as one.
OCR_SPLITS = [("м", "пл"), ("м", "лл"), ("ш", "ии"), ("ш", "пи"), ("ы", "ьл"),
              ("ю", "ио"), ("н", "ги"), ("ж", "хк"),
              ("ф", "ср"), ("ри", "п"), ("ли", "л"), ("ть", "тъ")]
MAIN_WORDS = 30000
ADV_MIN_WEIGHT = 8
KEY_ROWS = ["йцукенгшщзхъ", "фывапролджэ", "ячсмитьбю"]

# Parts of hyphenated words and common abbreviations that never stand in the
# word lists on their own but are correct tokens of the search line.
EXTRA_CORRECT = """
кое кой нибудь либо таки ка де тка ткась северо юго экс вице лейб обер унтер
штаб контр анти псевдо мини макси супер медиа веб интернет онлайн бизнес пол
во по из за под над при через без вс пн вт ср чт пт сб т е д п г гг в вв см
стр рис напр др пр ул им тыс млн млрд руб коп кг км мм мин сек ч шт табл гл
разд прим ред изд зам доп ср англ рус лат франц нем букв см л с а б ж з и к м
н о р у ф х ш я
""".split()


def neighbours():
    pos = {ch: (r, c) for r, row in enumerate(KEY_ROWS) for c, ch in enumerate(row)}
    out = {}
    for ch, (r, c) in pos.items():
        out[ch] = sorted(o for o, (r2, c2) in pos.items()
                         if o != ch and abs(r - r2) <= 1 and -1 <= (c2 - c) + 0.5 * (r2 - r) <= 1)
    return out


NEAR = neighbours()
OCR_SUB = collections.defaultdict(set)
for a, b in OCR_PAIRS:
    if a in CYR_SMALL and b in CYR_SMALL and a != b:
        OCR_SUB[a].add(b)
        OCR_SUB[b].add(a)


def fold_search_line(line):
    """The folded search line of one line, as the checker builds it."""
    s = " " + line + " "
    s = s.replace(" п/п ", " ")
    s = PUNCT_RUN.sub(" ", s)
    out = list(s)
    for i in range(len(out) - 1):
        if out[i] in CYR_CAPS and out[i + 1] in CYR_SMALL:
            out[i] = out[i].lower()
    return "".join(out)


def read_hunspell_forms(cache_dir):
    """Every word form of hunspell-ru. unmunch works on bytes, so the UTF-8
    files are handed to it in KOI8-R, where each letter is one byte;
    otherwise the affix conditions of most verb forms never match."""
    os.makedirs(cache_dir, exist_ok=True)
    paths = []
    for name in ("ru_RU.dic", "ru_RU.aff"):
        with open("/usr/share/hunspell/" + name, encoding="utf-8") as f:
            text = f.read()
        if name.endswith(".aff"):
            text = re.sub(r"^SET UTF-8", "SET KOI8-R", text, flags=re.M)
        path = os.path.join(cache_dir, "koi8-" + name)
        with open(path, "wb") as f:
            f.write(text.encode("koi8_r"))
        paths.append(path)
    out = subprocess.run(["unmunch"] + paths, capture_output=True, check=True).stdout
    return out.decode("koi8_r").split("\n")


def hunspell_accepts(words):
    """The words that hunspell-ru itself takes as correct."""
    text = "\n".join(words) + "\n"
    out = subprocess.run(["hunspell", "-d", "ru_RU", "-G", "-i", "utf-8"], input=text.encode("utf-8"),
                         capture_output=True, check=True).stdout
    return set(out.decode("utf-8").split())


def read_eyo_words(folder):
    words = []
    for name in ("safe.txt", "not_safe.txt"):
        with open(os.path.join(folder, name), encoding="utf-8") as f:
            for line in f:
                line = line.split("#", 1)[0].strip()
                m = re.match(r"^([^()]*)(?:\(([^()]*)\))?(.*)$", line)
                if not line or not m:
                    continue
                head, alts, tail = m.group(1), m.group(2), m.group(3)
                for alt in (alts.split("|") if alts is not None else [""]):
                    words.append(head + alt + tail)
    return words


# A Cyrillic word of the interface strings, not glued to Latin letters,
# digits or a bracket (файл(ов) gives neither файл nor ов).
UI_TOKEN = re.compile(r"(?<![\w(\[{$%-])[А-Яа-яЁё]+(?:-[А-Яа-яЁё]+)*(?![\w(\[-])")


def ui_texts(folder):
    """The Russian interface strings of LibreOffice (gettext catalogues) and
    of Firefox ESR and Thunderbird (the langpacks' Fluent, properties and DTD
    files), unpacked by install-dict-deps.sh."""
    yield from mo_messages(sorted(glob.glob(folder + "/libreoffice-l10n-ru/**/*.mo", recursive=True)))
    for xpi in sorted(glob.glob(folder + "/*/**/*.xpi", recursive=True)):
        with zipfile.ZipFile(xpi) as z:
            for name in sorted(z.namelist()):
                if name.endswith((".ftl", ".properties", ".dtd")):
                    yield z.read(name).decode("utf-8", "replace")


def catalogue_texts(folder):
    """The messages of the Russian catalogues of Debian's base system, GNU
    tools, GTK, GStreamer and PostgreSQL, unpacked by install-dict-deps.sh
    (one folder a package)."""
    return mo_messages(sorted(glob.glob(folder + "/**/ru/LC_MESSAGES/*.mo", recursive=True)))


def mo_messages(paths):
    """The translated messages of the gettext catalogues at paths."""
    for mo in paths:
        with open(mo, "rb") as f:
            catalog = gettext.GNUTranslations(f)._catalog
        for key in sorted(catalog, key=str):
            if key:
                yield catalog[key]


def read_ui_words(texts, folder):
    """Word forms of the interface strings, small letters, with how often
    each occurs, the set of those met in small letters at least once, and
    every two neighbouring words written together (to spot a lost blank).
    Mnemonic marks (~Файл, &Правка) are dropped; words in capitals (function
    names such as СЛЧИС) and words with a capital inside are left out."""
    counts = collections.Counter()
    small = set()
    joined = set()
    texts = list(texts)
    if not texts:
        sys.exit(f"generate.py: no interface strings in {folder}; run scripts/install-dict-deps.sh")
    for text in texts:
        text = re.sub(r"[~&_](?=[А-Яа-яЁё])", "", text)
        for m in re.finditer(r"([А-Яа-яЁё]+) ([А-Яа-яЁё]+)", text):
            joined.add((m.group(1) + m.group(2)).lower())
        for w in UI_TOKEN.findall(text):
            if re.search(r"[а-яё][А-ЯЁ]", w) or (len(w) > 1 and w.isupper()):
                continue
            counts[w.lower()] += 1
            if w.islower():
                small.add(w)
    return counts, small, joined


def kept_ui_words(counts, small, joined, lower_words):
    """The interface words that count as correct text. A word met only once
    counts only when it is long, was written in small letters (a term, not
    the name of a far-off place) and no hunspell-ru form is one slip away
    from it (некоректное is a translator's slip). Left out: words of fewer
    than four letters, a letter three times in a row (шшшш), and two words
    that lost the blank between them (времяэксплуатации, where время
    эксплуатации is met elsewhere). A hyphenated word counts as a whole: its
    parts (гау of Лорд-Гау) never stand alone in the search line."""
    return sorted(
        w for w, n in counts.items()
        if len(w.replace("-", "")) >= 4 and not re.search(r"(.)\1\1", w) and w not in joined
        and (n >= 2 or (len(w) >= 7 and w in small and not any(p in lower_words for p in one_slip(w)))))


def two_words(word, lower_words):
    """Whether word is two word forms of three letters or more written
    together (обратныйоператор, типданных: a lost blank, or a placeholder of
    a command's syntax)."""
    return any(word[:i] in lower_words and word[i:] in lower_words for i in range(3, len(word) - 2))


def one_slip(word):
    """Every string one letter dropped, added, changed or two letters swapped
    away from word."""
    out = set()
    for i in range(len(word) + 1):
        for ch in CYR_SMALL:
            out.add(word[:i] + ch + word[i:])
            if i < len(word):
                out.add(word[:i] + ch + word[i + 1:])
        if i < len(word):
            out.add(word[:i] + word[i + 1:])
        if i + 1 < len(word):
            out.add(word[:i] + word[i + 1] + word[i] + word[i + 2:])
    out.discard(word)
    return out


def inflect_like_neighbours(words, cache_dir):
    """The forms of words that hunspell-ru lacks, made with the affix flags
    that hunspell-ru's stems of the same ending (the longest shared ending of
    three to seven letters) most often carry: роутер is inflected like the
    stems in -утер, giving роутером and роутере."""
    with open(os.path.join(cache_dir, "koi8-ru_RU.dic"), "rb") as f:
        entries = f.read().decode("koi8_r").split("\n")[1:]
    by_ending = collections.defaultdict(collections.Counter)
    for entry in entries:
        stem, _, flags = entry.strip().partition("/")
        if not flags or not WORD.match(stem):
            continue
        for k in range(3, 8):
            if len(stem) > k:
                by_ending[stem[-k:]][flags] += 1
    lines = []
    for w in sorted(words):
        for k in range(min(7, len(w) - 2), 2, -1):
            votes = by_ending.get(w[-k:])
            if votes:
                flags = min(votes, key=lambda f: (-votes[f], f))
                lines.append(w + "/" + flags)
                break
    path = os.path.join(cache_dir, "koi8-borrowed.dic")
    with open(path, "wb") as f:
        f.write((f"{len(lines)}\n" + "".join(l + "\n" for l in lines)).encode("koi8_r"))
    out = subprocess.run(["unmunch", path, os.path.join(cache_dir, "koi8-ru_RU.aff")],
                         capture_output=True, check=True).stdout
    return set(w for w in out.decode("koi8_r").split("\n") if WORD.match(w))


def read_tesseract_words(cache_dir):
    """The word list of tesseract-ocr-rus's model: words of general web text
    that the OCR engine favours, used to judge which correct forms are
    common."""
    model = sorted(glob.glob("/usr/share/tesseract-ocr/*/tessdata/rus.traineddata"))[-1]
    os.makedirs(cache_dir, exist_ok=True)
    prefix = os.path.join(cache_dir, "tess-rus.")
    subprocess.run(["combine_tessdata", "-u", model, prefix], capture_output=True, check=True)
    listing = prefix + "words.txt"
    subprocess.run(["dawg2wordlist", prefix + "lstm-unicharset", prefix + "lstm-word-dawg", listing],
                   capture_output=True, check=True)
    with open(listing, encoding="utf-8") as f:
        return set(w.strip().lower() for w in f if w.strip())


def read_lines(path):
    with open(path, "rb") as f:
        return [l.rstrip(b"\r").decode("cp1251") for l in f.read().split(b"\n") if l.strip()]


def stable_hash(text):
    return hashlib.sha1(text.encode("utf-8")).hexdigest()


def latin_readings(word, single=LATIN_READINGS, pairs=LATIN_PAIRS):
    """The Cyrillic look-alike readings of a Latin word, at most eight; empty
    when a letter has no Cyrillic look-alike."""
    out = [""]
    i = 0
    while i < len(word):
        if word[i:i + 2] in pairs:
            choices, i = pairs[word[i:i + 2]], i + 2
        else:
            choices, i = single.get(word[i]), i + 1
        if not choices:
            return []
        out = [o + c for o in out for c in choices][:8]
    return out


def variants(word):
    """(variant, kind) for the single OCR confusions and typing slips of word;
    kind is "ocr" or "typo"."""
    out = []
    n = len(word)
    for i, ch in enumerate(word):
        for other in sorted(OCR_SUB.get(ch, ())):
            out.append((word[:i] + other + word[i + 1:], "ocr"))
        for other in NEAR.get(ch, ()):
            out.append((word[:i] + other + word[i + 1:], "typo"))
            out.append((word[:i + 1] + other + word[i + 1:], "typo"))
            out.append((word[:i] + other + word[i:], "typo"))
        if n > 3:
            out.append((word[:i] + word[i + 1:], "typo"))
        out.append((word[:i] + ch + word[i:], "typo"))
        if i + 1 < n and word[i + 1] != ch:
            out.append((word[:i] + word[i + 1] + ch + word[i + 2:], "typo"))
    for a, b in OCR_SPLITS:
        start = word.find(a)
        while start >= 0:
            out.append((word[:start] + b + word[start + len(a):], "ocr"))
            start = word.find(a, start + 1)
    seen = set()
    result = []
    for v, k in out:
        if v != word and v not in seen and WORD.match(v):
            seen.add(v)
            result.append((v, k))
    return result


# Prefixes and first parts that technical Russian joins to a noun or an
# adjective of its subject (подпапка, общесистемный, мультимедийный,
# видеокарта, одноуровневый, таймаут).
COMPOUND_PREFIXES = ("под над обще много меж сверх полу вне суб интер транс мульти микро видео аудио фото теле "
                     "радио авто анти само мини мета кросс контр гипер псевдо одно двух трех трёх четырех пяти "
                     "разно мало высоко низко тайм веб медиа интернет не пере").split()


def subject_starts(dev_tokens, ui_tokens, borrowed):
    """The first four letters of each word of the dev text and the interface
    strings (a shorter word whole, with the blank after it): enough for the
    runs of up to four letters that the lists keep."""
    starts = set()
    for w in set(dev_tokens) | set(ui_tokens) | borrowed:
        if len(w) >= 4 and re.fullmatch(r"[а-яё]+", w):
            starts.add(w[:4] if len(w) > 4 else w + " ")
    return sorted(starts)


class Correct:
    """Every letter run of up to MAX_LEN characters that correct text shows,
    with the blank before or after a word counted as a character."""

    MAX_LEN = 6

    def __init__(self, padded_words, cache_dir):
        ordered = sorted(padded_words)
        key = hashlib.sha1(("\n".join(ordered) + f"\n{self.MAX_LEN}").encode("utf-8")).hexdigest()
        cache = os.path.join(cache_dir, f"correct-{key[:16]}.pickle")
        if os.path.exists(cache):
            with open(cache, "rb") as f:
                self.grams = pickle.load(f)
            return
        self.grams = set()
        for k in range(2, self.MAX_LEN + 1):
            self.grams.update({p[i:i + k] for p in ordered for i in range(len(p) - k + 1)})
        os.makedirs(cache_dir, exist_ok=True)
        with open(cache, "wb") as f:
            pickle.dump(self.grams, f)

    def seen(self, fragment):
        return fragment in self.grams


def minimal_unseen(padded, correct, edit_at):
    """The shortest fragments of the padded variant that cover position
    edit_at and that no correct word shows; at most MAX_LEN long."""
    n = len(padded)
    for k in range(2, Correct.MAX_LEN + 1):
        found = []
        lo, hi = (0, n - k) if edit_at is None else (max(0, edit_at - k + 1), min(edit_at, n - k))
        for i in range(lo, hi + 1):
            frag = padded[i:i + k]
            if " " in frag[1:-1]:
                continue
            if not correct.seen(frag):
                found.append(frag)
        if found:
            return found
    return []


def first_difference(a, b):
    i = 0
    while i < len(a) and i < len(b) and a[i] == b[i]:
        i += 1
    return i


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", default=os.path.join(ROOT, "dict"))
    ap.add_argument("--dev-corpus", default=os.path.join(ROOT, "dict/eval/.work/corpus/dev.txt"))
    ap.add_argument("--skip-dev", type=int, default=400)
    ap.add_argument("--sample", default=os.path.join(ROOT, "tests/data/dict/correct_forms.txt"))
    ap.add_argument("--eyo", default=os.path.join(HERE, ".npm/node_modules/eyo-kernel/dictionary"))
    ap.add_argument("--ui", default=os.path.join(HERE, ".deb"))
    ap.add_argument("--catalogues", default=os.path.join(HERE, ".catalogues"))
    args = ap.parse_args()

    import time
    t0 = time.time()
    log = lambda *a: print(f"[{time.time() - t0:6.1f}s]", *a, file=sys.stderr, flush=True)
    cache_dir = os.path.join(HERE, ".cache")
    forms = [w for w in read_hunspell_forms(cache_dir) if w]
    eyo = read_eyo_words(args.eyo)
    log(f"hunspell forms {len(forms)}, eyo words {len(eyo)}")

    lower_words = set()
    abbr = set()
    for w in forms + eyo:
        for run in re.findall(r"[А-Яа-яЁё]+", w):
            if re.search(r"[а-яё][А-ЯЁ]", run):
                abbr.add(run)
        lw = w.lower()
        if WORD.match(lw):
            lower_words.add(lw)
            lower_words.add(lw.replace("ё", "е"))
    lower_words.update(EXTRA_CORRECT)

    # Terms and names of the interface strings that hunspell-ru lacks, with
    # the forms of their neighbours' paradigms; correct text, but not bases
    # of damage.
    ui_counts, ui_small, ui_joined = read_ui_words(ui_texts(args.ui), args.ui)
    ui_tokens = kept_ui_words(ui_counts, ui_small, ui_joined, lower_words)
    new_words = set(w for w in ui_tokens if WORD.match(w) and w not in lower_words)
    borrowed = new_words | inflect_like_neighbours([w for w in new_words if len(w) >= 5], cache_dir)
    # Borrowed terms are written with е or э after a consonant (хеш, хэш):
    # where the interface strings show both, every correct form of that
    # start gets the other spelling too (хеширования, хэширования).
    alternating = set()
    spelled_e = lower_words | new_words | set(ui_counts)
    for w in sorted(ui_counts):
        for i in range(1, len(w) - 1):
            if w[i] == "э" and w[i - 1] not in "аеёиоуыэюяьъй" and w[:i] + "е" + w[i + 1:] in spelled_e:
                alternating.add(w[:i] + "е" + w[i + 1])
    borrowed |= set(w[:len(a) - 2] + "э" + w[len(a) - 1:] for w in lower_words | borrowed
                    for a in alternating if w.startswith(a))
    log(f"е/э spellings from the interface strings: {sorted(alternating)}")
    borrowed = set(w for w in borrowed if w not in lower_words)
    borrowed |= set(w.replace("ё", "е") for w in borrowed)
    log(f"interface words {len(ui_counts)}, new words {len(new_words)}, with their forms {len(borrowed)}")

    dev_lines = read_lines(args.dev_corpus)[args.skip_dev:]
    dev_tokens = collections.Counter()
    freq = collections.Counter()
    for line in dev_lines:
        for tok in fold_search_line(line).split(" "):
            if not tok:
                continue
            dev_tokens[tok] += 1
            for run in re.findall(r"[А-Яа-яЁё]+", tok):
                if re.search(r"[а-яё][А-ЯЁ]", run):
                    abbr.add(run)
            for part in tok.split("-"):
                if WORD.match(part):
                    freq[part] += 1
    log(f"dev paragraphs {len(dev_lines)}, tokens {len(dev_tokens)}")

    padded = set(" " + w + " " for w in lower_words | borrowed)
    for tok in ui_tokens:
        padded.add(" " + tok + " ")
        padded.add(" " + tok.replace("ё", "е") + " ")
    for tok in dev_tokens:
        padded.add(" " + tok + " ")
        padded.add(" " + tok.replace("ё", "е") + " ")
        for part in tok.split("-"):
            padded.add(" " + part + " ")
    # Compounds of a prefix and a word of the text's subject (подпапкам,
    # подкаста, общесистемной) are correct text that no word list holds:
    # the letter runs across the join count as seen.
    # The extended list still takes the runs that only such a join shows
    # (level 4 trades false alarms for the slips they catch).
    correct_without_joins = Correct(padded, cache_dir)
    for start in subject_starts(dev_tokens, ui_tokens, borrowed):
        for prefix in COMPOUND_PREFIXES:
            padded.add(" " + prefix + start)
    correct = Correct(padded, cache_dir)
    only_joins = correct.grams - correct_without_joins.grams
    known = lower_words | borrowed | set(ui_tokens) | set(dev_tokens) | set(freq)
    common = read_tesseract_words(cache_dir)
    # The terms of the system's message catalogues (words they write in small
    # letters) only keep runs out of the main and extended lists. As correct
    # text they would also steer the search for the shortest unseen runs: its
    # longer runs hit other names (миллса), and abbreviations (синхр) took
    # short runs that catch OCR damage out of the fast list. Their names of
    # far-off places (Рокицани, Рочдейл) look like OCR damage themselves.
    # A slip that the catalogues repeat (удолось, where they write удалось
    # more often) or two words written together would keep out the very
    # runs that catch such damage.
    cat_counts, cat_small, cat_joined = read_ui_words(catalogue_texts(args.catalogues), args.catalogues)
    catalogue_words = [w for w in kept_ui_words(cat_counts, cat_small, cat_joined, lower_words)
                       if w in cat_small and not two_words(w, lower_words)
                       and not any(p in lower_words and cat_counts[p] > cat_counts[w] for p in one_slip(w))]
    in_catalogues = Correct(set(" " + w + " " for w in catalogue_words)
                            | set(" " + w.replace("ё", "е") + " " for w in catalogue_words), cache_dir)
    log(f"catalogue words {len(catalogue_words)}")
    log(f"correct fragments {len(correct.grams)}")

    # Bases: every word of the dev text, and a fixed sample of the word forms
    # so that the fragments are not bound to the dev text's subjects.
    bases = collections.Counter({w: c for w, c in freq.items() if len(w) >= 2})
    sample = sorted((w for w in lower_words if len(w) >= 4 and "ё" not in w), key=stable_hash)[:8000]
    for w in sample:
        bases.setdefault(w, 0)
    latin = collections.Counter()
    for tok, count in dev_tokens.items():
        for part in re.split(r"[^A-Za-z]+", tok):
            if len(part) >= 2 and part.islower():
                latin[part] += count
    log(f"bases {len(bases)}, Latin words {len(latin)}")

    frag_weight = collections.Counter()
    frag_bases = collections.defaultdict(set)
    bases_without_joins = collections.defaultdict(set)
    whole = {}
    rare_real = {}
    jobs = [(base, bases[base] + 1, variants(base)) for base in sorted(bases)]
    jobs += [(word, count + 1, [(r, "latin") for r in latin_readings(word)]) for word, count in sorted(latin.items())]
    for base, weight, base_variants in jobs:
        for v, kind in base_variants:
            if v in known:
                if (kind == "ocr" and v in lower_words and v not in dev_tokens and v not in common
                        and weight >= ADV_MIN_WEIGHT and len(v) >= 5):
                    rare_real[v] = max(rare_real.get(v, 0), weight)
                continue
            pv = " " + v + " "
            at = first_difference(base, v) + 1 if kind != "latin" else None
            frags_without_joins = minimal_unseen(pv, correct_without_joins, at)
            for f in frags_without_joins:
                bases_without_joins[f].add(base)
            # The joins only add seen runs: the shortest unseen ones stay the
            # same unless a join shows one of them.
            frags = (minimal_unseen(pv, correct, at) if any(f in only_joins for f in frags_without_joins)
                     else frags_without_joins)
            for f in frags:
                frag_weight[f] += weight
                frag_bases[f].add(base)
            if weight >= 2 and len(v) >= 3:
                whole[v] = max(whole.get(v, 0), weight)
    log(f"fragments {len(frag_weight)}, whole words {len(whole)}, rare real words {len(rare_real)}")

    def letters(f):
        return len(f.strip())

    fast = sorted(f for f in frag_weight
                  if letters(f) <= 2 and len(frag_bases[f]) >= 3)
    main_frags = sorted(f for f in frag_weight
                        if f not in fast and 3 <= letters(f) <= 4 and len(frag_bases[f]) >= 4
                        and not in_catalogues.seen(f))
    chosen = set(fast) | set(main_frags)

    def covered(word):
        pw = " " + word + " "
        for k in range(2, Correct.MAX_LEN + 1):
            for i in range(0, len(pw) - k + 1):
                if pw[i:i + k] in chosen:
                    return True
        return False

    ranked = []
    for w in sorted(whole, key=lambda w: (-whole[w], w)):
        if len(ranked) >= 2 * MAIN_WORDS:
            break
        if not covered(w):
            ranked.append(w)
    accepted = hunspell_accepts(ranked)
    unaccepted = [w for w in ranked if w not in accepted]
    main_words = unaccepted[:MAIN_WORDS]
    log(f"whole words hunspell accepts: {len(accepted)}")
    # The extended list: OCR confusions that are rare correct forms, and the
    # next tier of fragments and wrong words, which are more likely to meet
    # a correct word that no list knows (a name, a new term).
    adv_frags = sorted(f for f in (set(f for f in frag_weight if len(frag_bases[f]) >= 2)
                                   | set(f for f in bases_without_joins if len(bases_without_joins[f]) >= 2))
                       if f not in chosen and 3 <= letters(f) <= 4 and not in_catalogues.seen(f))
    adv = [" " + w + " " for w in sorted(rare_real, key=lambda w: (-rare_real[w], w))[:3000]]
    adv += adv_frags + [" " + w + " " for w in unaccepted[MAIN_WORDS:]]

    # The case list is searched in the unfolded line: the fast fragments in
    # capitals (words in capitals are not folded) and a capital soft sign,
    # hard sign or ы at a word start. A capital fragment cannot occur in a
    # word form whose small-letter form lacks the small fragment, so only
    # the dev text, as it stands, is left to check.
    shown = set()
    for line in dev_lines:
        s = PUNCT_RUN.sub(" ", (" " + line + " ").replace(" п/п ", " "))
        shown.update(" " + t + " " for t in s.split(" ") if t)
    shown_text = "\n".join(sorted(shown))
    # Words in capitals are mostly abbreviations, made of initial letters:
    # only fragments with a letter that starts no word are safe.
    candidates = [f.upper() for f in fast if any(ch in f for ch in "ьъый")]
    candidates += [" " + ch for ch in "ЬЪЫ" if not correct.seen(" " + ch.lower())]
    upper_forms = set(w.upper() for w in lower_words)
    caps = collections.Counter()
    for tok, count in dev_tokens.items():
        for part in re.split(r"[^A-Za-z]+", tok):
            if len(part) >= 3 and part.isupper():
                caps[part] += count
    for word in sorted(caps):
        for r in latin_readings(word, LATIN_CAPS, {}):
            if len(r) >= 3 and r not in upper_forms:
                candidates.append(" " + r + " ")
    # A capital typed twice at a word start (ККарты): the folded line keeps
    # the first capital, so only the case list can see it.
    starts = set(w[:3] for w in forms + eyo)
    for cap in CYR_CAPS:
        for small in CYR_SMALL:
            if cap + cap + small not in starts:
                candidates.append(" " + cap + cap + small)
    case = sorted(c for c in set(candidates) if c not in shown_text)
    def write(name, entries):
        data = b"".join(e.encode("cp1251") + b"\r\n" for e in entries)
        with open(os.path.join(args.out, name), "wb") as f:
            f.write(data)
        log(f"{name}: {len(entries)} entries")

    write("LumekFast.dic", sorted(fast))
    write("LumekMain.dic", sorted(main_frags + [" " + w + " " for w in main_words]))
    write("LumekAdv.dic", sorted(set(adv)))
    write("LumekCase.dic", case)
    abbr_unique = {}
    for w in sorted(abbr):
        abbr_unique.setdefault(w.lower(), w)
    write("LumekAbbr.dic", [abbr_unique[k] for k in sorted(abbr_unique)])
    # The words the deep mode's lexicon check takes as known besides
    # hunspell-ru's: the borrowed terms with their forms, and the dev text's
    # words that hunspell-ru lacks, met at least twice (once may be a slip).
    terms = borrowed | set(w for w, n in freq.items() if n >= 2 and len(w) >= 3 and w not in lower_words)
    write("LumekTerms.txt", sorted(terms))
    write_sample(args.sample, freq, lower_words, eyo)


def write_sample(path, freq, lower_words, eyo):
    """A small sample of correct word forms for the test that no pattern of
    the fast and main lists hits correct text."""
    frequent = [w for w, _ in sorted(freq.items(), key=lambda x: (-x[1], x[0])) if len(w) >= 3][:1500]
    forms = sorted((w for w in lower_words if len(w) >= 3), key=stable_hash)[:1500]
    yo = sorted((w.lower() for w in eyo if WORD.match(w.lower())), key=stable_hash)[:300]
    words = list(dict.fromkeys(frequent + forms + yo + [w.replace("ё", "е") for w in yo]))
    lines = []
    for i in range(0, len(words), 10):
        group = [w.capitalize() if (i + j) % 3 == 0 else w for j, w in enumerate(words[i:i + 10])]
        lines.append(", ".join(group) + ".")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(b"".join(l.encode("cp1251") + b"\r\n" for l in lines))


if __name__ == "__main__":
    main()
