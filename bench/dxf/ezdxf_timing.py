#!/usr/bin/python3
"""Best-of-N read (ezdxf.readfile) and write (doc.saveas) times in seconds for
each file given, one line per file: NAME READ WRITE."""
import os
import sys
import tempfile
import time

import ezdxf

runs = int(sys.argv[1])
with tempfile.TemporaryDirectory() as tmp:
    for path in sys.argv[2:]:
        read = write = float("inf")
        try:
            for _ in range(runs):
                t = time.perf_counter()
                doc = ezdxf.readfile(path)
                read = min(read, time.perf_counter() - t)
                out = os.path.join(tmp, "out.dxf")
                t = time.perf_counter()
                doc.saveas(out)
                write = min(write, time.perf_counter() - t)
        except Exception as e:  # a file ezdxf cannot read or write: no baseline
            print("ezdxf: %s: %s" % (os.path.basename(path), e), file=sys.stderr)
            continue
        print(os.path.basename(path), read, write, flush=True)
