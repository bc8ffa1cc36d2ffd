// The web page's print panel: the time from "Download quorvantis-print-NNN.png" to the PNG ready
// for a print at the defaults (3000 pixels wide, 300 dots an inch) of a drawing with a filled
// circle, and how the page and the program fare meanwhile: the longest the page's thread went
// without an animation frame, and the frames the program presented while the pointer moved over
// its picture. Uses the web test's DevTools client (tests/web, `npm ci` there first).
// Usage: node bench/web_print.mjs PAGE_DIR [RUNS]
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { servePage, startChromium } from "../tests/web/page_host.mjs";

const [pageDir, runsArgument] = process.argv.slice(2);
if (!pageDir) {
  console.error("usage: node bench/web_print.mjs PAGE_DIR [RUNS]");
  process.exit(2);
}
const runs = Number(runsArgument || 5);
const { server, address } = await servePage(pageDir);
const profile = fs.mkdtempSync(path.join(os.tmpdir(), "quorvantis-web-print-"));
const browser = await startChromium(profile);
const median = values => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 1400, height: 1100, deviceScaleFactor: 1 });
  await page.goto(address + "?seed=1");
  await page.waitForFunction(() => window.quorvantis && window.quorvantis.framesShown > 0, { timeout: 60000 });
  const session = await page.createCDPSession();
  await session.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: path.join(profile, "downloads") });
  // Screen pixels to the page's; a filled circle in red on the canvas.
  const box = await page.$eval("#screen", c => {
    const b = c.getBoundingClientRect();
    return [b.left, b.top, b.width, b.height];
  });
  const at = ([x, y]) => [box[0] + ((x + 0.5) * box[2]) / 640, box[1] + ((y + 0.5) * box[3]) / 350];
  const click = async point => {
    await page.mouse.move(...at(point));
    await page.mouse.down();
    await page.mouse.up();
  };
  for (const point of [[620, 150], [139, 229], [175, 117], [400, 150], [440, 210]]) await click(point);

  await page.click("#print");
  await page.waitForFunction(() => document.getElementById("print-status").textContent.startsWith("The print: "),
                             { timeout: 60000 });
  const made = [];
  for (let run = 0; run < runs; ++run) {
    const before = await page.evaluate(() => window.quorvantis.framesShown);
    await page.evaluate(() => (window.quorvantis.lastPrint = null));
    await page.click("#print-download");
    // The pointer goes back and forth over the picture while the print is made.
    let moves = 0;
    for (;;) {
      const done = await page.evaluate(() => window.quorvantis.lastPrint !== null ||
                                             document.getElementById("print-status").textContent.startsWith("The print could"));
      if (done) break;
      await page.mouse.move(...at([250 + (moves % 2) * 100, 300]));
      ++moves;
    }
    const print = await page.evaluate(() => window.quorvantis.lastPrint);
    if (!print) throw new Error(await page.$eval("#print-status", p => p.textContent));
    const frames = (await page.evaluate(() => window.quorvantis.framesShown)) - before;
    made.push({ ...print, frames, moves });
  }
  const first = made[0];
  console.log(`print at the defaults, ${first.width} x ${first.height} pixels, ${runs} runs: ` +
              `median ${Math.round(median(made.map(m => m.ms)))} ms to the PNG ` +
              `(the engine ${Math.round(median(made.map(m => m.madeMs)))} ms), ` +
              `best ${Math.round(Math.min(...made.map(m => m.ms)))} ms, worst ${Math.round(Math.max(...made.map(m => m.ms)))} ms`);
  console.log(`meanwhile: the page's longest wait for a frame median ${Math.round(median(made.map(m => m.pauseMs)))} ms ` +
              `(worst ${Math.round(Math.max(...made.map(m => m.pauseMs)))} ms); the program presented ` +
              `${made.map(m => `${m.frames} frames for ${m.moves} pointer moves`).join(", ")}`);
} finally {
  await browser.close();
  server.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
