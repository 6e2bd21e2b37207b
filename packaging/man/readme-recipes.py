#!/usr/bin/python3
"""Prints the sh blocks of README's "Across machines" paragraph as roff example blocks, for the
EXAMPLES of zeltrovan-batch(1): the page shows the cluster recipes exactly as README prints them,
which its tests run.

Usage: readme-recipes.py README
"""
import sys


def recipes(readme: str) -> list[str]:
    blocks, block, inside = [], None, False
    for line in readme.splitlines():
        if line.startswith("**Across machines.**"):
            inside = True
        elif inside and line.startswith("## "):
            break
        elif inside and line.startswith("```"):
            if block is not None:
                blocks.append("\n".join(block))
                block = None
            elif line == "```sh":
                block = []
        elif block is not None:
            block.append(line)
    return blocks


def roff(text: str) -> str:
    lines = []
    for line in text.replace("\\", "\\e").replace("-", "\\-").splitlines():
        # A line that starts with a dot or a quote would be a request.
        lines.append("\\&" + line if line.startswith((".", "'")) else line)
    return ".PP\n.RS\n.nf\n" + "\n".join(lines) + "\n.fi\n.RE"


def main() -> int:
    with open(sys.argv[1], encoding="utf-8") as readme:
        blocks = recipes(readme.read())
    if not blocks:
        print("readme-recipes: README has no sh block under \"Across machines\"", file=sys.stderr)
        return 1
    print("Across machines, as README.md prints and its tests run them: GNU parallel over ssh on")
    print("folders the hosts share, then a Slurm job array: the job script")
    print(".IR survey.sbatch ,")
    print("its submission and the merge of its slices back into the order of the list.")
    print("\n".join(roff(block) for block in blocks))
    return 0


if __name__ == "__main__":
    sys.exit(main())
