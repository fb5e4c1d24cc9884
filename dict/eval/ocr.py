#!/usr/bin/env python3
"""Reads rendered paragraph images back with tesseract, one paragraph a line.

Usage: ocr.py IMAGE_LIST OUT.txt [JOBS]
IMAGE_LIST names one image a line (render.py's list.txt). The images are
split into JOBS parts read in parallel, each by one tesseract process that
loads the Russian model once. Lines of one image are joined by blanks; the
output is Windows-1251 (characters outside it become "?").
"""
import os
import subprocess
import sys
import tempfile


def main():
    list_path, out_path = sys.argv[1], sys.argv[2]
    jobs = int(sys.argv[3]) if len(sys.argv) > 3 else 2
    with open(list_path) as f:
        images = [l.strip() for l in f if l.strip()]
    chunk = (len(images) + jobs - 1) // jobs
    env = dict(os.environ, OMP_THREAD_LIMIT="1")
    texts = []
    with tempfile.TemporaryDirectory() as tmp:
        procs = []
        for j in range(jobs):
            part = images[j * chunk:(j + 1) * chunk]
            if not part:
                continue
            lst = os.path.join(tmp, f"{j}.lst")
            with open(lst, "w") as f:
                f.write("\n".join(part) + "\n")
            base = os.path.join(tmp, f"{j}")
            procs.append((subprocess.Popen(
                ["tesseract", lst, base, "-l", "rus", "--psm", "6"],
                env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL), base, len(part)))
        for proc, base, count in procs:
            if proc.wait() != 0:
                sys.exit("tesseract failed")
            with open(base + ".txt", encoding="utf-8", errors="replace") as f:
                pages = f.read().split("\f")
            pages = pages[:count] + [""] * max(0, count - len(pages))
            texts.extend(pages)
    with open(out_path, "wb") as f:
        for page in texts:
            line = " ".join(l.strip() for l in page.split("\n") if l.strip())
            f.write(line.encode("cp1251", errors="replace") + b"\r\n")


if __name__ == "__main__":
    main()
