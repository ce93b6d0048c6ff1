// SPDX-License-Identifier: MIT
// The web page's core gives what tavrel-cli gives: a generated corpus of free-text lines (full-
// and half-width characters, words, units, Chinese, characters outside GBK and those that the
// browser's GBK and the desktop's codec treat apart), through the page's entry and through
// tavrel-cli, under several decimal places, byte for byte.
// Usage: node same_bytes.mjs CORE_SINGLE_JS TAVREL_CLI
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join } from "node:path";

const [coreScript, cli] = process.argv.slice(2);
const core = await createRequire(import.meta.url)(coreScript)();

// A seeded generator, so that a failure comes back the same.
let state = 20261213n;
function below(bound) {
  state = (state * 6364136223846793005n + 1442695040888963407n) & 0xFFFFFFFFFFFFFFFFn;
  return Number((state >> 33n) % BigInt(bound));
}
const pick = (choices) => choices[below(choices.length)];

const pieces = [
  "1", "2", "3", "45", "0.5", ".5", "5.", "1..2", "007", "99999999999999999999", "1e5",
  "+", "-", "*", "/", "^", "(", ")", "((", "))", " ", "\t", "　",
  "１", "２", "３", "０", "．", "＋", "－", "＊", "／", "＾", "（", "）", "×", "÷",
  "苹果", "个", "每个", "元", "早上", "点到晚上", "apples", "kg", "米", "繼", "€", "¥", "￥",
  "¹", "²", "½", "\u200b", "\ufeff", "\u00ad", "😀", "\ue000", "・", "•", "—", "ｶ", "가",
];
const lines = [];
for (let i = 0; i < 20000; ++i) {
  let line = "";
  const count = below(12);
  for (let j = 0; j < count; ++j) line += pick(pieces);
  lines.push(line);
}
const text = lines.join(pick(["\n", "\r\n"])) + "\n" + "1+1";  // the last line unterminated

const work = mkdtempSync(join(tmpdir(), "tavrel-same-bytes-"));
let failed = 0;
let passed = 0;
try {
  const file = join(work, "corpus.txt");
  writeFileSync(file, text);
  for (const decimals of ["", "0", "2", "-1", "12", "abc"]) {
    const desktop = execFileSync(cli, ["--decimals", decimals, file], { maxBuffer: 1 << 28 })
      .toString("latin1");
    const page = Buffer.from(core.calculateText(text, decimals), "utf8").toString("latin1");
    if (page === desktop) {
      ++passed;
      console.log(`ok: decimals "${decimals}": ${desktop.split("\n").length - 1} lines the same`);
      continue;
    }
    ++failed;
    const a = page.split("\n");
    const b = desktop.split("\n");
    const at = a.findIndex((line, i) => line !== b[i]);
    console.log(`FAIL: decimals "${decimals}" differ at line ${at + 1}: page ${JSON.stringify(a[at])}, ` +
      `tavrel-cli ${JSON.stringify(b[at])} (input ${JSON.stringify(text.split(/\r?\n/)[at])})`);
  }
} finally {
  rmSync(work, { recursive: true, force: true });
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
