#!/usr/bin/env python3
"""Prints the benchmarks' table from the JSON files scripts/bench wrote:
measure, baseline, ours, ratio, target. A measure whose benchmark did not run
shows "—"; the exit status is 1 only when a benchmark file is missing."""
import json
import os
import sys


def load(folder):
    runs = {}  # name -> {"time": seconds, "counters": {...}}
    missing = []
    for name in ("bench_log_files", "bench_log_analysis", "bench_ui_log_explorer", "bench_ui_startup", "bench_engine_link",
                 "bench_gas_link_cpu", "bench_recorder_pty", "bench_tables_decode", "bench_demo_cpu"):
        path = os.path.join(folder, name + ".json")
        if not os.path.exists(path):
            missing.append(name)
            continue
        with open(path, encoding="utf-8") as f:
            try:
                data = json.load(f)
            except json.JSONDecodeError:
                missing.append(name)
                continue
        samples = {}
        for b in data.get("benchmarks", []):
            if b.get("run_type") == "aggregate" or b.get("error_occurred"):
                continue
            unit = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b.get("time_unit", "ns")]
            # The name without how it was run: "/iterations:3", "/real_time"...
            name = "/".join(part for part in b["run_name"].split("/")
                            if not part.startswith(("iterations:", "repeats:", "min_time:"))
                            and part not in ("real_time", "manual_time"))
            samples.setdefault(name, []).append((b["real_time"] * unit, b))
        for run, values in samples.items():
            times = sorted(v[0] for v in values)
            counters = {}
            for _, b in values:
                for k, v in b.items():
                    if isinstance(v, (int, float)) and k not in ("real_time", "cpu_time", "iterations",
                                                                 "repetitions", "repetition_index", "threads",
                                                                 "family_index", "per_family_instance_index"):
                        counters.setdefault(k, []).append(v)
            runs[run] = {"time": times[len(times) // 2],
                         "counters": {k: sorted(v)[len(v) // 2] for k, v in counters.items()}}
    return runs, missing


def fmt_time(s):
    if s is None:
        return "—"
    if s >= 1:
        return "%.2f s" % s
    if s >= 1e-3:
        return "%.2f ms" % (s * 1e3)
    return "%.1f µs" % (s * 1e6)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "build/bench-results"
    runs, missing = load(folder)

    def time(name):
        return runs.get(name, {}).get("time")

    def counter(name, key):
        return runs.get(name, {}).get("counters", {}).get(key)

    rows = []

    def ratio(measure, base, ours, target, limit):
        b, o = time(base), time(ours)
        r = o / b if b and o else None
        ok = r is not None and r <= limit
        rows.append((measure, fmt_time(b), fmt_time(o), "%.2f×" % r if r else "—", target, ok))

    def absolute(measure, value, shown, target, ok):
        rows.append((measure, "", shown if value is not None else "—", "", target, value is not None and ok))

    ratio("Explorer step, N = 20 000, five varying charts", "BM_BareReplotOfFiveCharts",
          "BM_ExplorerStepAtN20000", "≤ 1.5× bare replot", 1.5)
    ratio("Array export, 1 M records", "BM_ArrayExportBaseline", "BM_ArrayExportMillion",
          "≤ 2.0× plain pass", 2.0)
    ratio("Workbook export, 100 k records", "BM_XlsxBaseline", "BM_XlsxExport", "≤ 1.2× libxlsxwriter", 1.2)
    ratio("Start-up from process launch to the shown window", "BM_StartupBareWindow", "BM_StartupVentrak",
          "≤ 1.3× bare Qt window", 1.3)
    ratio("Search of a 1 GB log, expression over 3 fields", "BM_SearchThreeFieldsBaseline",
          "BM_SearchThreeFields", "≤ 2.0× plain pass", 2.0)
    for name, label in (("BM_ScatterDensity/coloured:0", "Scatter of 10 M records, by count"),
                        ("BM_ScatterDensity/coloured:1", "Scatter of 10 M records, coloured")):
        b, o = time("BM_ScatterDensityBaseline"), time(name)
        rows.append((label, fmt_time(b), fmt_time(o), "%.2f×" % (o / b) if b and o else "—", "< 1 s",
                     o is not None and o < 1.0))
    g = time("BM_OpenGigabyteLog")
    absolute("Open a 1 GB log", g, fmt_time(g), "< 0.5 s", g is not None and g < 0.5)
    e = time("BM_OpenGigabyteLogInExplorer")
    absolute("Open a 1 GB log in the explorer", e, fmt_time(e), "< 0.5 s", e is not None and e < 0.5)
    gi = counter("BM_LogInfoGigabyte", "to_records_ms")
    absolute("log info on a 1 GB log, to its record count", gi, "%.2f ms" % gi if gi is not None else "—",
             "< 0.5 s", gi is not None and gi < 500)
    g1 = time("BM_LogInfoGigabyte")
    gp = counter("BM_LogInfoGigabyte", "peak_rss_MB")
    absolute("log info on a 1 GB log, whole / peak memory", g1,
             "%s / %.1f MB" % (fmt_time(g1), gp) if g1 is not None and gp is not None else "—",
             "< 120 MB", gp is not None and gp < 120)
    ratio("log info, 300 MB against 3 MB (cached)", "BM_LogInfoCommand/MB:3/cold:0",
          "BM_LogInfoCommand/MB:300/cold:0", "≤ 2.0×", 2.0)
    ratio("log info, 300 MB against 3 MB (from disk)", "BM_LogInfoCommand/MB:3/cold:1",
          "BM_LogInfoCommand/MB:300/cold:1", "≤ 2.0×", 2.0)
    peak = counter("BM_LogInfoCommand/MB:300/cold:0", "peak_rss_MB")
    absolute("log info peak memory, 300 MB", peak, "%.1f MB" % peak if peak is not None else "—", "< 120 MB",
             peak is not None and peak < 120)
    for name in sorted(runs):
        if name.startswith("BM_WorkerCpuWhilePolling"):
            v = counter(name, "cpu_percent_of_core")
            absolute("Engine link worker CPU", v, "%.2f %%" % v if v is not None else "—", "≤ 0.3 % of a core",
                     v is not None and v <= 0.3)
        if name.startswith("BM_GasWorkerCpuWhilePolling"):
            v = counter(name, "worker_cpu_percent_of_one_core")
            label = "Gas link worker CPU (%s)" % name.split("/", 1)[1]
            absolute(label, v, "%.2f %%" % v if v is not None else "—", "≤ 0.3 % of a core",
                     v is not None and v <= 0.3)
        if name.startswith("BM_WorkerCpuWhilePolling"):
            v = counter(name, "reads_per_exchange")
            absolute("Engine line reads per exchange (in-process line)", v, "%.1f" % v if v is not None else "—",
                     "≤ 12", v is not None and v <= 12)
        if name == "BM_RecorderOnPtys/gas:0":
            v = counter(name, "reads_per_exchange")
            absolute("Recorder read calls per engine exchange (pty)", v, "%.1f" % v if v is not None else "—",
                     "≤ 12", v is not None and v <= 12)
        if name == "BM_RecorderOnPtys/gas:1":
            v = counter(name, "cpu_percent_of_core")
            absolute("Recorder process CPU, both links at the limit (pty)", v,
                     "%.2f %%" % v if v is not None else "—", "≤ 1 % of a core", v is not None and v <= 1)
        if name.startswith("BM_RecorderOnPtys/"):
            # What the CPU figure follows where a wake-up is dear; no target
            # of its own.
            v = counter(name, "wakeups_per_exchange")
            links = "both links" if name.endswith("gas:1") else "engine link"
            rows.append(("Recorder wake-ups per record, %s (pty)" % links, "",
                         "%.1f" % v if v is not None else "—", "", "(for reading the CPU)", None))

    # The live demo: the main grid, the engine's three charts and the gas
    # window, both links polling the simulators in the same process.
    v = counter("BM_LiveDemo", "cpu_percent_of_core")
    absolute("Live demo, grid and three charts, process CPU incl. simulators", v,
             "%.2f %%" % v if v is not None else "—", "≤ 5 % of a core", v is not None and v <= 5)
    # Flat memory: over a measured minute the resident size moves by a few
    # hundredths of a MB either way as the allocator reuses its arenas; a
    # quarter of a MB a minute would be 15 MB an hour of a bench left on.
    v = counter("BM_LiveDemo", "rss_growth_MB_per_min")
    absolute("Live demo memory growth", v, "%.2f MB/min" % v if v is not None else "—",
             "≤ 0.25 MB/min", v is not None and v <= 0.25)

    widths = [max(len(str(r[i])) for r in rows + [("Measure", "Baseline", "Ours", "Ratio", "Target", True)])
              for i in range(5)]
    head = ("Measure", "Baseline", "Ours", "Ratio", "Target")
    print("  ".join(h.ljust(w) for h, w in zip(head, widths)) + "  Met")
    for r in rows:
        print("  ".join(str(c).ljust(w) for c, w in zip(r[:5], widths)) + "  " + ("—" if r[5] is None else "yes" if r[5] else "NO"))
    for m in missing:
        print("missing: %s (it did not run or wrote no results)" % m, file=sys.stderr)
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
