// The web page's start: from the page's navigation to the program's first frame in the canvas,
// over cold loads (a new browser profile each, so nothing comes from a cache or the storage),
// served from this machine; and what the page downloads, as served plainly and as gzip would
// send it. Uses the web test's DevTools client (tests/web, `npm ci` there first).
// Usage: node bench/web_page_load.mjs PAGE_DIR [RUNS]
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";
import { servePage, startChromium } from "../tests/web/page_host.mjs";

const [pageDir, runsArgument] = process.argv.slice(2);
if (!pageDir) {
  console.error("usage: node bench/web_page_load.mjs PAGE_DIR [RUNS]");
  process.exit(2);
}
const runs = Number(runsArgument || 5);
const { server, address } = await servePage(pageDir);
const times = [];
let transferred = new Map();
for (let run = 0; run < runs; ++run) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "quorvantis-web-bench-"));
  const browser = await startChromium(profile);
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 1400, height: 1100, deviceScaleFactor: 1 });
    await page.goto(address);
    await page.waitForFunction(() => window.quorvantis && window.quorvantis.framesShown > 0, {
      timeout: 60000,
    });
    times.push(await page.evaluate(() => window.quorvantis.firstFrameMs));
    const entries = await page.evaluate(() =>
      performance.getEntriesByType("navigation").concat(performance.getEntriesByType("resource"))
        .map(entry => [new URL(entry.name).pathname.slice(1) || "index.html", entry.encodedBodySize]));
    transferred = new Map(entries);
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}
server.close();

times.sort((a, b) => a - b);
const median = times[Math.floor(times.length / 2)];
console.log(`first frame after navigation, ${runs} cold loads: median ${Math.round(median)} ms, ` +
            `best ${Math.round(times[0])} ms, worst ${Math.round(times[times.length - 1])} ms`);
let plain = 0;
let gzipped = 0;
for (const [name, bytes] of transferred) {
  const file = path.join(pageDir, name.split("?")[0]);
  const packed = fs.existsSync(file) ? zlib.gzipSync(fs.readFileSync(file), { level: 9 }).length : 0;
  plain += bytes;
  gzipped += packed;
  console.log(`  ${name}: ${bytes} bytes (gzip ${packed})`);
}
console.log(`downloaded: ${plain} bytes in ${transferred.size} files (gzip -9: ${gzipped} bytes)`);
