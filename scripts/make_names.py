#!/usr/bin/env python3
"""Writes assets/names.txt: 4,000 made-up display names, one a line, as a first
name, a tab and a last name (the game drops the tab). Deterministic."""
import pathlib
import random

FIRST = """Ada Alan Alba Alma Amos Ana Ann Anton Ari Asa Ava Axel Bea Ben Bo Cara Carl Cleo Cora Dan Dara
Dean Dina Eli Ella Emil Emma Enzo Eva Ezra Finn Flo Gail Gus Hana Hugo Ida Ike Ines Iris Ivan Jack Jade
Jana Joel Jon Jude June Kai Kay Kira Lars Lea Leo Lila Lina Liv Luca Lucy Mae Mara Max Mia Milo Mira Nate
Nia Nico Nina Noah Nora Olga Omar Otto Pia Rafe Remy Rhea Rosa Ruby Ruth Sam Sara Seth Tara Theo Tia Toby
Uma Vera Wade Yara Zack Zoe""".split()
LAST = """Abbott Acker Bain Baird Banks Barr Bell Berg Boyd Brand Brook Burke Cane Carr Chase Clay Cole Cross
Dale Dane Dean Drake Dunn Eaton Ellis Evans Faye Fisk Ford Frost Gale Gill Grant Gray Hale Hart Hayes Hill
Holt Hood Hunt Irwin Ives Jett Judd Kane Kerr Knox Lake Lane Lark Lowe Lund Marsh Mead Moss Nash Noble
Oakes Orr Page Park Pike Poole Quinn Rand Reed Rhodes Ross Rowe Sage Shaw Snow Stone Tate Todd Vance Vale
Wade Ward Webb West Wolfe Wren Yates York Young""".split()

def main() -> None:
    pairs = [(f, l) for f in FIRST for l in LAST]
    random.Random(7).shuffle(pairs)
    lines = [f"{f}\t{l}" for f, l in pairs[:4000]]
    out = pathlib.Path(__file__).resolve().parent.parent / "assets" / "names.txt"
    out.write_text("\n".join(lines) + "\n", encoding="utf-8")
    print(f"{out}: {len(lines)} names")

if __name__ == "__main__":
    main()
