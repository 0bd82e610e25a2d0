# The same fuzzy queries through translate-toolkit's TM database, for the
# translation-memory benchmark: reads units and queries (tab-separated, UTF-8),
# prints the mean seconds per query.
import sys
import tempfile
import time

from translate.storage import tmdb

units_file, queries_file = sys.argv[1], sys.argv[2]
with tempfile.TemporaryDirectory() as folder:
    db = tmdb.TMDB(folder + "/tm.db", max_candidates=1, min_similarity=70)
    units = []
    for line in open(units_file, encoding="utf-8"):
        source, target = line.rstrip("\n").split("\t")
        units.append({"source": source, "target": target, "context": ""})
    db.add_list(units, "en", "ja")
    queries = [line.rstrip("\n") for line in open(queries_file, encoding="utf-8")]
    start = time.perf_counter()
    for q in queries:
        db.translate_unit(q, "en", "ja")
    print((time.perf_counter() - start) / max(len(queries), 1))
