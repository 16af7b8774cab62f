#!/usr/bin/env python3
"""Builds one Tajawal face per weight from the fetched web-font subsets.

The font package ships each weight as separate Arabic and Latin files that both call themselves
"Tajawal"; a toolkit that keys faces by family and weight keeps only one of them. Merging the
subsets gives one face that covers both scripts. Without fontTools the Arabic subset is copied
as it is (Latin text then falls back to another family).

usage: merge_subsets.py <files dir> <output dir> <weight>...
"""
import shutil
import sys
from pathlib import Path


STYLES = {200: "ExtraLight", 300: "Light", 400: "Regular", 500: "Medium", 700: "Bold",
          800: "ExtraBold", 900: "Black"}


def use_plain_family(font) -> None:
    """Names every weight plainly "Tajawal", with the weight as its style.

    The Medium and ExtraBold faces call their family "Tajawal Medium" / "Tajawal ExtraBold";
    under one family name a loader tells the weights apart by their weight class instead.
    """
    names = font["name"]
    weight = font["OS/2"].usWeightClass
    names.removeNames(platformID=1)
    names.setName("Tajawal", 1, 3, 1, 0x409)
    names.setName(STYLES.get(weight, "Regular"), 2, 3, 1, 0x409)


def main() -> int:
    source, output, weights = Path(sys.argv[1]), Path(sys.argv[2]), sys.argv[3:]
    output.mkdir(parents=True, exist_ok=True)
    try:
        from fontTools.merge import Merger
        from fontTools.ttLib import TTFont
    except ImportError:
        Merger = None
        print("merge_subsets: fontTools missing, bundling the Arabic subsets only", file=sys.stderr)

    for weight in weights:
        arabic = source / f"tajawal-arabic-{weight}-normal.woff2"
        latin = source / f"tajawal-latin-{weight}-normal.woff2"
        target = output / f"tajawal-{weight}.ttf"
        if Merger is None:
            shutil.copyfile(arabic, target)
            continue
        plain = []
        for subset in (arabic, latin):
            font = TTFont(str(subset))
            font.flavor = None
            path = output / f"{subset.stem}.ttf"
            font.save(str(path))
            plain.append(str(path))
        merged = Merger().merge(plain)
        use_plain_family(merged)
        merged.save(str(target))
        for path in plain:
            Path(path).unlink()
    return 0


if __name__ == "__main__":
    sys.exit(main())
