// SPDX-License-Identifier: MIT
// Builds the web page from the core programs and the editor glue:
//   node build.mjs CORE_DIR OUT_DIR VERSION PACKAGES_DIR FACES_CSS NAME ENGLISH_NAME SHORT_NAME
// CORE_DIR holds tavrel-core-single.js, tavrel-core.js and tavrel-core.wasm; PACKAGES_DIR the
// page's package.json and the node_modules that npm ci installed from it (in the build folder);
// FACES_CSS is the windows' list of faces as the custom property --faces, which the build writes;
// NAME, ENGLISH_NAME and SHORT_NAME are the product's names for the manifest.
// Writes OUT_DIR/tavrel.html, one file that works opened from disk, and OUT_DIR/web/, the page to
// serve, with its manifest, the window's icon at 192 and 512 pixels, and the service worker that
// keeps the page for offline use under a name that changes whenever one of its files does.
import { copyFileSync, mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createHash } from "node:crypto";
import { createRequire } from "node:module";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { deflateSync } from "node:zlib";

const here = dirname(fileURLToPath(import.meta.url));
const [coreDir, outDir, version, packagesDir, facesCss, name, englishName, shortName] =
  process.argv.slice(2);
if (!shortName) {
  console.error(
    "usage: node build.mjs CORE_DIR OUT_DIR VERSION PACKAGES_DIR FACES_CSS NAME ENGLISH_NAME SHORT_NAME");
  process.exit(2);
}
const { build } = createRequire(join(resolve(packagesDir), "package.json"))("esbuild");

// Returns the CRC-32 of the bytes, as PNG chunks carry it.
function crc32(bytes) {
  let crc = ~0;
  for (const byte of bytes) {
    crc ^= byte;
    for (let bit = 0; bit < 8; ++bit) crc = (crc >>> 1) ^ (0xEDB88320 & -(crc & 1));
  }
  return ~crc >>> 0;
}

// Returns the picture (256 pixels, 0xAARRGGBB) as a PNG of side x side pixels, each of its
// pixels a square (side a multiple of 16).
function png(pixels, side) {
  const factor = side / 16;
  const rows = Buffer.alloc(side * (side * 4 + 1));
  for (let y = 0; y < side; ++y) {
    for (let x = 0; x < side; ++x) {
      const argb = pixels[Math.floor(y / factor) * 16 + Math.floor(x / factor)];
      const at = y * (side * 4 + 1) + 1 + x * 4;
      rows.writeUInt32BE(((argb << 8) | (argb >>> 24)) >>> 0, at);
    }
  }
  const chunk = (type, data) => {
    const body = Buffer.concat([Buffer.from(type, "latin1"), data]);
    const length = Buffer.alloc(4);
    length.writeUInt32BE(data.length);
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(body));
    return Buffer.concat([length, body, crc]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(side, 0);
  header.writeUInt32BE(side, 4);
  header.set([8, 6, 0, 0, 0], 8);  // 8-bit RGBA
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk("IHDR", header),
    chunk("IDAT", deflateSync(rows, { level: 9 })), chunk("IEND", Buffer.alloc(0))]);
}

const bundled = await build({
  entryPoints: [join(here, "entry.js")],
  bundle: true,
  minify: true,
  format: "iife",
  target: ["es2020"],
  write: false,
  legalComments: "none",
  nodePaths: [join(resolve(packagesDir), "node_modules")],
});
const app = bundled.outputFiles[0].text;
const template = readFileSync(join(here, "page.html"), "utf8");
const style = readFileSync(facesCss, "utf8") + readFileSync(join(here, "page.css"), "utf8");

// A script's text inside the page: "</script" would end the element early.
const inline = (code) => code.replaceAll("</script", "<\\/script");

// Returns the page with its parts in place (as functions: "$" in a script is no pattern).
function page(manifest, scripts) {
  return template
    .replace("<!--MANIFEST-->", () => manifest)
    .replace("/*STYLE*/", () => style)
    .replace("<!--SCRIPTS-->", () => scripts);
}

mkdirSync(outDir, { recursive: true });
const single = readFileSync(join(coreDir, "tavrel-core-single.js"), "utf8");
writeFileSync(join(outDir, "tavrel.html"),
  page("", `<script>${inline(single)}</script>\n<script>${inline(app)}</script>`));

const web = join(outDir, "web");
rmSync(web, { recursive: true, force: true });
mkdirSync(join(web, "icons"), { recursive: true });
copyFileSync(join(coreDir, "tavrel-core.js"), join(web, "tavrel-core.js"));
copyFileSync(join(coreDir, "tavrel-core.wasm"), join(web, "tavrel-core.wasm"));
writeFileSync(join(web, "app.js"), app);
const core = await createRequire(import.meta.url)(join(coreDir, "tavrel-core-single.js"))();
const icon = core.picture("icon");
for (const side of [192, 512]) writeFileSync(join(web, "icons", `icon-${side}.png`), png(icon, side));
writeFileSync(join(web, "manifest.webmanifest"), JSON.stringify({
  name,
  short_name: shortName,
  description: core.form().controls.heading.text,
  lang: "zh-CN",
  start_url: "./",
  scope: "./",
  display: "standalone",
  background_color: "#f0f0f0",
  theme_color: "#f0f0f0",
  icons: [192, 512].map((side) => ({
    src: `icons/icon-${side}.png`, sizes: `${side}x${side}`, type: "image/png", purpose: "any",
  })),
  name_localized: { en: englishName, "zh-CN": name },
}, null, 2));
writeFileSync(join(web, "index.html"), page(
  '<link rel="manifest" href="manifest.webmanifest">',
  '<script src="tavrel-core.js"></script>\n<script src="app.js"></script>'));
const files = ["./", "index.html", "app.js", "tavrel-core.js", "tavrel-core.wasm",
  "manifest.webmanifest", "icons/icon-192.png", "icons/icon-512.png"];
// The cache's name: the version and a hash of every file the worker serves, so that a rebuilt
// page (even of the same version) is a new worker with a new cache, and an unchanged one is not.
const hash = createHash("sha256");
for (const file of files.filter((name) => name !== "./")) {
  const bytes = readFileSync(join(web, file));
  hash.update(`${file}\0${bytes.length}\0`).update(bytes);
}
writeFileSync(join(web, "sw.js"), readFileSync(join(here, "sw.js"), "utf8")
  .replace("__CACHE__", () => `tavrel-${version}-${hash.digest("hex").slice(0, 16)}`)
  .replace("__FILES__", () => JSON.stringify(files)));
