#!/usr/bin/python3
"""Loads and saves every corpus drawing that ezdxf can read with kvhost, then
reads both files with ezdxf and compares entities (by handle, type, layer and
attribute values), tables and blocks, that every dimension drawn on loading
names its block, and that audit() finds no new error and removes nothing
more than from the original.
Usage: ezdxf_roundtrip.py KVHOST CORPUS_DIR [FILE ...]"""
import math
import os
import subprocess
import sys
import tempfile

import ezdxf
import ezdxf.lldxf.tagger
from ezdxf.math import Vec3, Vec2

REL = 1e-12


def same_value(a, b):
    if isinstance(a, (Vec3, Vec2, tuple, list)) and isinstance(b, (Vec3, Vec2, tuple, list)):
        return len(a) == len(b) and all(same_value(x, y) for x, y in zip(a, b))
    if isinstance(a, float) or isinstance(b, float):
        try:
            a, b = float(a), float(b)
        except (TypeError, ValueError):
            return False
        return math.isclose(a, b, rel_tol=REL, abs_tol=1e-300)
    return a == b


def entity_key(e):
    return e.dxf.handle


def describe(e):
    attribs = e.dxfattribs()
    attribs.pop("owner", None)
    return e.dxftype(), attribs


def unique_handles(path):
    """Handles (group 5) that occur exactly once in the file's entities."""
    counts = {}
    try:
        tagger = ezdxf.lldxf.tagger.ascii_tags_loader(open(path, encoding="cp1252", errors="replace"))
        for tag in tagger:
            if tag.code in (5, 105):
                counts[tag.value.upper()] = counts.get(tag.value.upper(), 0) + 1
    except Exception:
        return set()
    return {h for h, n in counts.items() if n == 1}


def entities_of(doc, skip=frozenset()):
    out = []
    for layout in doc.layouts:
        out.extend(layout)
    for block in doc.blocks:
        if block.name.lower() in ("*model_space", "*paper_space") or block.name.lower().startswith("*paper_space"):
            continue
        if block.name.lower() in skip:
            continue
        out.extend(block)
    return out


def table_names(doc, skip=frozenset()):
    names = {}
    for t in ("layers", "linetypes", "styles", "dimstyles", "appids", "ucs", "views", "viewports"):
        table = getattr(doc, t)
        names[t] = sorted(str(e.dxf.name).lower() for e in table)
    names["blocks"] = sorted(b.name.lower() for b in doc.blocks if b.name.lower() not in skip)
    return names


def without_block(e, doc):
    """A DIMENSION read without its block, which the host draws on loading."""
    if e.dxftype() != "DIMENSION":
        return False
    name = e.dxf.get("geometry", "")
    return not name or name not in doc.blocks or len(doc.blocks[name]) == 0


def audit_of(doc):
    """The number of errors audit() finds and what it removes (its messages);
    None when audit itself fails, as it does on some files."""
    try:
        auditor = doc.audit()
    except Exception:
        return None
    return len(auditor.errors), {f.message for f in auditor.fixes if f.message.startswith("Removed")}


def compare(original, saved):
    problems = []
    a = ezdxf.readfile(original)
    b = ezdxf.readfile(saved)
    # Blocks the host drew for dimensions that came without one, or with an
    # empty one, are new.
    drawn = frozenset(blk.name.lower() for blk in b.blocks
                      if blk.name.lower().startswith("*d") and (blk.name not in a.blocks or len(a.blocks[blk.name]) == 0))
    ea, eb = entities_of(a), entities_of(b, drawn)
    if len(ea) != len(eb):
        problems.append("entity count %d != %d" % (len(ea), len(eb)))
    unique = unique_handles(original)
    for i, e in enumerate(ea):
        if i >= len(eb):
            problems.append("entity %s %s missing" % (e.dxftype(), e.dxf.handle))
            break
        # The order is kept, so entities are compared in order; handles are
        # compared where the file had a valid, unique one.
        other = eb[i]
        check_handle = entity_key(e) in unique
        if check_handle and entity_key(other) != entity_key(e):
            problems.append("entity %s: handle became %s" % (e.dxf.handle, other.dxf.handle))
        ta, va = describe(e)
        tb, vb = describe(other)
        if ta != tb:
            problems.append("entity %s: type %s != %s" % (e.dxf.handle, ta, tb))
            continue
        redrawn = without_block(e, a)
        if redrawn and without_block(other, b):
            problems.append("entity %s: no block drawn for it (geometry %r)" % (e.dxf.handle, other.dxf.get("geometry")))
        for k in set(va) | set(vb):
            if k == "handle" and not check_handle:
                continue
            if redrawn and k in ("geometry", "actual_measurement"):
                continue
            # A block drawn in a drawing of release 13 or later is the
            # dimension's own: its type gains bit 32 and nothing else.
            if redrawn and k == "dimtype" and vb.get(k) == (va.get(k) | 32):
                continue
            if not same_value(va.get(k), vb.get(k)):
                problems.append("entity %s %s: %s %r != %r" % (ta, e.dxf.handle, k, va.get(k), vb.get(k)))
        if len(problems) > 20:
            break
    if table_names(a, drawn) != table_names(b, drawn):
        problems.append("tables differ: %s / %s" % (table_names(a, drawn), table_names(b, drawn)))
    before, after = audit_of(a), audit_of(b)
    if before is not None:
        if after is None or after[0] > before[0]:
            problems.append("audit errors %s -> %s" % (before[0], after and after[0]))
        elif after[1] - before[1]:
            problems.append("audit removes %s" % sorted(after[1] - before[1])[:3])
    return problems


SKIPPED = 77  # CTest reads this exit code as a skipped test


def main():
    kvhost, corpus = sys.argv[1], sys.argv[2]
    if not os.path.isdir(corpus):
        print("skip: no corpus at %s" % corpus)
        return SKIPPED
    files = sys.argv[3:] or sorted(f for f in os.listdir(corpus) if f.lower().endswith(".dxf"))
    failed = 0
    checked = 0
    with tempfile.TemporaryDirectory() as tmp:
        root = os.path.join(tmp, "root")  # the host's files, never the user's home
        os.mkdir(root)
        for name in files:
            path = os.path.join(corpus, name)
            try:
                ezdxf.readfile(path)
            except Exception:
                print("skip (ezdxf cannot read it) %s" % name)
                continue
            out = os.path.join(tmp, name)
            run = subprocess.run([kvhost, "--root", root, path, "-o", out], stdin=subprocess.DEVNULL,
                                 capture_output=True, text=True)
            if run.returncode != 0:
                print("FAIL %s: kvhost exit %d: %s" % (name, run.returncode, run.stderr.strip()))
                failed += 1
                continue
            problems = compare(path, out)
            checked += 1
            if problems:
                failed += 1
                print("FAIL %s" % name)
                for p in problems[:20]:
                    print("   ", p)
            else:
                print("ok   %s" % name)
    print("%d drawings compared, %d failed" % (checked, failed))
    return 1 if failed or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
