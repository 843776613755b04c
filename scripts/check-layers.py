#!/usr/bin/env python3
"""Checks every #include line of the tree against the layer order of ARCHITECTURE.md.

A file belongs to the deepest folder of the order that holds it. It may include its own folder
and folders of a lower rank of its own part (module, reference host), never a folder of the same
rank beside it, never one above. The neutral library (vecmath, shading_model) includes only
itself and every part may include it. The reference host and the tool see only the host interface of
the module (framework/host); only cli/inprocess links module code. Tests follow the layer they
test (tests/<folder>/ sees that folder and those below it), and test suites compile only files
of their own folder.

The BELOW lists of the layers' CMakeLists.txt, the order the build links in, are checked against
the same ranks: a layer links only layers of a lower rank of its own part.

Exits 1 and lists every offending line as file:line, 0 when all is in order. Run from anywhere.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
ROW = re.compile(r"^\|\s*(-?\d+)\s*\|\s*`([^`]+)`\s*\|")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCES = (".h", ".hpp", ".cpp", ".cc")
HOST_INTERFACE = "framework/host"
NEUTRAL = ("vecmath", "shading_model")


def read_order():
    ranks = {}
    for line in (ROOT / "ARCHITECTURE.md").read_text(encoding="utf-8").splitlines():
        match = ROW.match(line)
        if match:
            ranks[match.group(2).rstrip("/")] = int(match.group(1))
    if not ranks:
        sys.exit("check-layers: no layer table found in ARCHITECTURE.md")
    return ranks


def part_of(folder):
    if folder in NEUTRAL:
        return "neutral"
    if folder.startswith("refhost/"):
        return "refhost"
    if folder == "cli" or folder.startswith("cli/"):
        return "tool"
    return "module"


def folder_of(path, ranks):
    """The deepest folder of the order that holds `path` (a path relative to the root)."""
    best = None
    for folder in ranks:
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(best):
                best = folder
    return best


def module_layer_of_test(path, ranks):
    """For tests/<folder>/...: the module folder a suite tests (None for other suites)."""
    rest = path[len("tests/"):]
    folder = folder_of(rest, {f: r for f, r in ranks.items() if part_of(f) == "module"})
    return folder


def allowed(source_folder, target_folder, ranks):
    if target_folder == source_folder:
        return True
    source_part, target_part = part_of(source_folder), part_of(target_folder)
    if source_part == "neutral":
        return target_part == "neutral" and ranks[target_folder] < ranks[source_folder]
    if target_part == "neutral":
        return True  # below everything
    if source_folder == "cli/inprocess":
        return True
    if source_part == "module":
        return target_part == "module" and ranks[target_folder] < ranks[source_folder]
    if target_part == "module":
        return target_folder == HOST_INTERFACE
    if source_part == "tool":
        return target_part == "refhost" or ranks[target_folder] < ranks[source_folder]
    return target_part == "refhost" and ranks[target_folder] < ranks[source_folder]


def test_allowed(test_path, target, target_folder, ranks):
    """Includes of a test file: its own test folder, the shared support, and what it may see."""
    own = test_path.split("/")[1]
    if target.startswith("tests/"):
        return target.startswith(f"tests/{own}/") or target.startswith("tests/support/")
    if target_folder is None:
        return True
    if own in ("module",):
        return True
    if part_of(target_folder) != "module" or target_folder == HOST_INTERFACE:
        return True  # the reference host is every suite's host, the neutral maths everyone's
    if own == "support":
        return ranks[target_folder] <= ranks["settings"]
    tested = module_layer_of_test(test_path, ranks)
    if tested is None:
        return False  # refhost, e2e: the module only through the loaded library
    return target_folder == tested or ranks[target_folder] < ranks[tested] or (
        ranks[target_folder] == ranks[tested] and target_folder.startswith(tested + "/"))


def sibling_sources(cmake_file):
    """Lines of a test suite's CMakeLists.txt that compile files from another test folder."""
    text = cmake_file.read_text(encoding="utf-8").splitlines()
    for number, line in enumerate(text, 1):
        compiles = re.search(r"\.(cpp|cc)\b", line)
        if compiles and ("../" in line or "/tests/" in line):
            yield number, line.strip()


LAYER_CALL = re.compile(r"\b(varnix_module_layer|refhost_layer)\(\s*(\w+)(.*?)\)", re.S)
LAYER_KEYWORDS = {"SOURCES", "BELOW", "LIBS"}


def below_list_problems(ranks):
    """The BELOW lists of the layers' CMakeLists.txt against the order: every layer has a rank,
    and every layer it links sits at a lower rank of the same part."""
    calls = []
    for cmake in sorted(ROOT.rglob("CMakeLists.txt")):
        relative = cmake.relative_to(ROOT).as_posix()
        if relative.startswith(("build/", ".git/", "tests/")):
            continue
        text = re.sub(r"#[^\n]*", "", cmake.read_text(encoding="utf-8"))
        for match in LAYER_CALL.finditer(text):
            folder = cmake.parent.relative_to(ROOT).as_posix()
            line = text.count("\n", 0, match.start()) + 1
            below, words = [], match.group(3).split()
            for i, word in enumerate(words):
                if word == "BELOW":
                    for lower in words[i + 1:]:
                        if lower in LAYER_KEYWORDS:
                            break
                        below.append(lower)
            calls.append((relative, line, match.group(1), match.group(2), folder, below))
    module_folders = {f"varnix_{name}": folder
                      for _, _, kind, name, folder, _ in calls if kind == "varnix_module_layer"}
    problems = []
    for relative, line, kind, name, folder, below in calls:
        if folder not in ranks:
            problems.append(f"{relative}:{line}: layer {name} ({folder}) has no rank in ARCHITECTURE.md")
            continue
        for lower in below:
            lower_folder = module_folders.get(lower) if kind == "varnix_module_layer" else f"refhost/{lower}"
            if lower_folder not in ranks:
                problems.append(f"{relative}:{line}: {name} links {lower}, which has no rank in ARCHITECTURE.md")
            elif not ranks[lower_folder] < ranks[folder]:
                problems.append(f"{relative}:{line}: {name} (rank {ranks[folder]}) links {lower} "
                                f"(rank {ranks[lower_folder]}), which is not below it")
    return problems


def main():
    ranks = read_order()
    problems = below_list_problems(ranks)
    for path in sorted(ROOT.rglob("*")):
        relative = path.relative_to(ROOT).as_posix()
        if relative.startswith(("build/", ".git/")) or not path.is_file():
            continue
        if relative.startswith("tests/") and path.name == "CMakeLists.txt":
            for number, line in sibling_sources(path):
                problems.append(f"{relative}:{number}: compiles a file of another test folder: {line}")
            continue
        if path.suffix not in SOURCES:
            continue
        in_tests = relative.startswith("tests/")
        source_folder = None if in_tests else folder_of(relative, ranks)
        if source_folder is None and not in_tests:
            continue  # bench/, fuzz/, examples/: may use everything
        for number, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target = match.group(1)
            target_folder = folder_of(target, ranks)
            if in_tests:
                ok = test_allowed(relative, target, target_folder, ranks)
            else:
                ok = target_folder is None or allowed(source_folder, target_folder, ranks)
                ok = ok and not target.startswith("tests/")
            if not ok:
                problems.append(f"{relative}:{number}: may not include \"{target}\"")
    for problem in problems:
        print(problem)
    if problems:
        print(f"check-layers: {len(problems)} line(s) against the order of ARCHITECTURE.md",
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
