// What the result file of a run for `group` and `n` students must hold, for
// the page's test and the site's: its name, 88 + 29n bytes, every line ended
// by CR LF, the header, the titles, a permutation of 1..n in rows numbered
// in order, the stamp. Returns each check as [condition, what], and the text.
"use strict";

function resultFileChecks(name, bytes, group, n) {
  const padded = (group + "      ").slice(0, 6);
  const text = bytes.toString("latin1");
  const lines = text.split("\r\n");
  const seen = new Set();
  let inOrder = true;
  for (let i = 0; i < n; ++i) {
    const row = /^ +(\d+) +(\d+)$/.exec(lines[4 + 2 * i] || "");
    if (!row || Number(row[1]) !== i + 1) inOrder = false;
    if (row) seen.add(Number(row[2]));
  }
  const stamp = lines[lines.length - 2] || "";
  const checks = [
    [name === "Numere de ordine - Grupa " + padded + ".rez",
     "file name kept with its blanks: " + JSON.stringify(name)],
    [bytes.length === 88 + 29 * n, "file size 88+29N for N=" + n + ": " + bytes.length],
    [text.endsWith("\r\n") && lines.every((line) => !line.includes("\n") && !line.includes("\r")),
     "every line ends with CR LF"],
    [lines[0] === " GRUPA " + padded, "header " + JSON.stringify(lines[0])],
    [lines[2] === " Nr_de_ordine_jurnal  Numar_Problema_Examen", "column titles " + JSON.stringify(lines[2])],
    [inOrder && seen.size === n && [...seen].every((v) => v >= 1 && v <= n), "rows hold a permutation of 1.." + n],
    [/^ \d{4}-\d\d-\d\d   \d\d:\d\d:\d\d$/.test(stamp), "stamp " + JSON.stringify(stamp)],
  ];
  return { checks, text };
}

module.exports = { resultFileChecks };
