#!/usr/bin/env python3
"""What scripts/bench prints: its tables, the snapshot figures and the line
for machines, from what the benchmark programs printed.

    bench_report.py RESULTS SIZE_VORLANE SIZE_FLOOR MEASURED MACHINE SIZE_BACKUP PARSE

RESULTS holds the lines of bench_launch and bench_inprocess ("start exe=...
median_ms=...", "idle ...", "paint ...", "install ..."), PARSE those of
bench_parse ("bench: parse|same_tree ..."), printed as they are; the sizes are
in bytes; MEASURED says which build ran, MACHINE on what. The docs test
prints an example through this file, so that performance.md's example keeps
its layout.
"""
import sys

results, size_vorlane, size_floor, measured, machine, size_backup, parse = sys.argv[1:]
rows = {}
for line in open(results):
    kind, *pairs = line.split()
    fields = dict(p.split("=", 1) for p in pairs)
    name = fields.get("exe", fields.get("window", kind)).replace(".exe", "")
    rows[(kind, "floor" if name.startswith("floor") else name)] = fields

def get(kind, who, key):
    return float(rows[(kind, who)][key])

start_v, start_f = get("start", "vorlane", "median_ms"), get("start", "floor", "median_ms")
peak_v, peak_f = get("start", "vorlane", "peak_ws_kb"), get("start", "floor", "peak_ws_kb")
idle_v, idle_f = get("idle", "vorlane", "median_cpu_ms"), get("idle", "floor", "median_cpu_ms")
paint_v, paint_f = get("paint", "vorlane", "median_us"), get("paint", "floor", "median_us")
install = get("install", "install", "median_us")
size_v, size_f = int(size_vorlane) / 1024, int(size_floor) / 1024
runs = rows[("start", "vorlane")]["runs"]
idle = rows[("idle", "vorlane")]
paint = rows[("paint", "vorlane")]

print(f"Vorlane against its floor ({machine})")
print(f"size: stripped 32-bit exes; everything else: {measured}")
print()
table = [
    ("measure", "vorlane", "floor", "ratio", "how"),
    ("start to visible, ms", f"{start_v:.1f}", f"{start_f:.1f}", f"{start_v / start_f:.2f}",
     f"median of {runs} launches each, alternating"),
    ("peak working set, KB", f"{peak_v:.0f}", f"{peak_f:.0f}", f"{peak_v / peak_f:.2f}",
     "median over the same launches"),
    ("stripped size, KB", f"{size_v:.1f}", f"{size_f:.1f}", f"{size_v / size_f:.2f}",
     "floor also decodes a PNG with libpng"),
    ("idle CPU, ms", f"{idle_v:.0f}", f"{idle_f:.0f}", "-",
     f"over {idle['seconds']} s, median of {idle['copies']} copies each"),
    ("repaint, us", f"{paint_v:.0f}", f"{paint_f:.0f}", f"{paint_v / paint_f:.2f}",
     f"whole window, {paint['repaints']} repaints each, median of {paint['rounds']} rounds"),
    ("install, us", f"{install:.0f}", "-", "-",
     f"notice dismissed to shell handed the path, median of "
     f"{rows[('install', 'install')]['installs']}"),
]
widths = [max(len(r[i]) for r in table) for i in range(5)]
for r in table:
    print(f"{r[0]:<{widths[0]}}  {r[1]:>{widths[1]}}  {r[2]:>{widths[2]}}  "
          f"{r[3]:>{widths[3]}}  {r[4]}")
print()
start_b, peak_b = get("start", "vorlane-backup", "median_ms"), get("start", "vorlane-backup", "peak_ws_kb")
size_b = int(size_backup) / 1024
print("vorlane-backup.exe against vorlane.exe (same launches)")
backup_table = [
    ("measure", "backup", "vorlane", "ratio"),
    ("start to visible, ms", f"{start_b:.1f}", f"{start_v:.1f}", f"{start_b / start_v:.2f}"),
    ("peak working set, KB", f"{peak_b:.0f}", f"{peak_v:.0f}", f"{peak_b / peak_v:.2f}"),
    ("stripped size, KB", f"{size_b:.1f}", f"{size_v:.1f}", f"{size_b / size_v:.2f}"),
]
widths = [max(len(r[i]) for r in backup_table) for i in range(4)]
for r in backup_table:
    print(f"{r[0]:<{widths[0]}}  {r[1]:>{widths[1]}}  {r[2]:>{widths[2]}}  {r[3]:>{widths[3]}}")
print()
print("vorlane-backup.exe reading (parse) and comparing (same_tree) snapshots")
for line in open(parse):
    print(line.rstrip())
print()
print(f"bench: start_ratio={start_v / start_f:.2f} size_ratio={size_v / size_f:.2f} "
      f"idle_cpu_ms={idle_v:.0f} paint_us={paint_v:.0f} install_us={install:.0f} "
      f"backup_start_ms={start_b:.1f} backup_size_kb={size_b:.1f}")
