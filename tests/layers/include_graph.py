#!/usr/bin/env python3
"""The program's include graph runs one way and has no cycle.

Layers, bottom up: platform/, presets/, then the two programs app/
(vorlane.exe) and backup/ (vorlane-backup.exe) side by side. A file may
include its own layer or one below, never the other program's. Modules are files without their extension (x.h and
x.cpp are one module): no two modules may reach each other through their
includes. Usage: include_graph.py SOURCE_ROOT
"""
import os
import re
import sys

# Each layer and the layers its files may include.
LAYERS = {
    "platform": {"platform"},
    "presets": {"platform", "presets"},
    "app": {"platform", "presets", "app"},
    "backup": {"platform", "presets", "backup"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def read_graph(root):
    files = {}
    for layer in LAYERS:
        for folder, _, names in sorted(os.walk(os.path.join(root, layer))):
            for name in sorted(names):
                if name.endswith((".h", ".cpp")):
                    path = os.path.join(folder, name)
                    with open(path, encoding="utf-8") as f:
                        files[os.path.relpath(path, root).replace(os.sep, "/")] = \
                            INCLUDE.findall(f.read())
    return files


def cycles(graph):
    """Strongly connected components of more than one node (Tarjan)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for target in graph[node]:
            if target not in index:
                visit(target)
                low[node] = min(low[node], low[target])
            elif target in on_stack:
                low[node] = min(low[node], index[target])
        if low[node] == index[node]:
            component = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                component.append(member)
                if member == node:
                    break
            if len(component) > 1:
                found.append(sorted(component))

    for node in graph:
        if node not in index:
            visit(node)
    return found


def main():
    files = read_graph(sys.argv[1])
    problems = []
    for path, includes in files.items():
        allowed = LAYERS[path.split("/")[0]]
        for included in includes:
            layer = included.split("/")[0]
            if layer in LAYERS and layer not in allowed:
                problems.append(f"{path} includes {included}, of a layer it may not use")
    modules = {}
    for path, includes in files.items():
        module = os.path.splitext(path)[0]
        targets = modules.setdefault(module, set())
        for included in includes:
            if included in files and os.path.splitext(included)[0] != module:
                targets.add(os.path.splitext(included)[0])
    for component in cycles(modules):
        problems.append("include cycle: " + " <-> ".join(component))
    for problem in problems:
        print(problem)
    print(f"{len(files)} files, {len(modules)} modules: "
          + (f"{len(problems)} problems" if problems else "one way, no cycle"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
