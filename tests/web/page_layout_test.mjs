// The page around the program at the sizes people open it, in Debian's chromium: at 1920 x 955,
// 1300 x 1000 with a download link, a bar growing by a line, 390 x 844 by touch, pixel ratios
// changed without a resize and screens of scale 1.25, 1.5 and 3, the whole picture is in view,
// each of its columns a whole number of device pixels (read on the browser's own screenshot
// against the program's pixels) and as many as fit within 5 % of the 4:3 shape. Then the exit
// notice in view with the picture gone, Ctrl+S/O/P kept from the browser, a server without the
// help file, and a page opened as a file.
// Usage: node page_layout_test.mjs PAGE_DIR REPLAY_TOOL
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { servePage, startChromium } from "./page_host.mjs";
import { SettleMs, at, fail, inBrowser, openTab, replayIn, sleep } from "./page_session.mjs";

const [pageDir, replayTool] = process.argv.slice(2);
if (!pageDir || !replayTool) {
  console.error("usage: node page_layout_test.mjs PAGE_DIR REPLAY_TOOL");
  process.exit(2);
}
const work = fs.mkdtempSync(path.join(os.tmpdir(), "quorvantis-web-layout-"));

// ---- The replay's pictures ----
const withHelp = replayIn(path.join(work, "with-help"), pageDir, replayTool);
withHelp.replay("steps", [
  `move ${at.margin.join(" ")}`,
  "screen start.png",
  `click ${at.margin.join(" ")}`,
  `click ${at.help.join(" ")}`,
  "screen help.png",
  `click ${at.margin.join(" ")}`,
  `click ${at.quit.join(" ")}`,
  "screen quit.png",
]);
const noHelp = replayIn(path.join(work, "without-help"), pageDir, replayTool, { withHelp: false });
noHelp.replay("steps", [
  `move ${at.margin.join(" ")}`,
  "screen start.png",
  `click ${at.margin.join(" ")}`,
  `click ${at.help.join(" ")}`,
  "screen help.png",
]);

// Where the picture is, in device pixels, with the stage and the bar under it.
function geometry(tab) {
  return tab.page.evaluate(() => {
    const ratio = window.devicePixelRatio;
    const box = id => {
      const b = document.getElementById(id).getBoundingClientRect();
      return { left: b.left * ratio, top: b.top * ratio, width: b.width * ratio,
               height: b.height * ratio, right: b.right * ratio, bottom: b.bottom * ratio };
    };
    return { ratio, picture: box("screen"), stage: box("stage"), bar: box("bar"),
             viewport: { width: visualViewport.width * ratio, height: visualViewport.height * ratio },
             layouts: window.quorvantis.layouts };
  });
}

// The browser's screenshot of the page against the program's pixels: every device column of the
// picture shows the page column it should, taken across a row in the middle of each of a set of
// page rows. Returns the first mismatch, or "".
async function columnsMatch(tab, columnWidth) {
  const shot = await tab.page.screenshot({ encoding: "base64" });
  return tab.page.evaluate(async (base64, k) => {
    const ratio = window.devicePixelRatio;
    const canvas = document.getElementById("screen");
    const b = canvas.getBoundingClientRect();
    const bytes = Uint8Array.from(atob(base64), c => c.charCodeAt(0));
    const image = await createImageBitmap(new Blob([bytes], { type: "image/png" }));
    const scratch = new OffscreenCanvas(image.width, image.height).getContext("2d");
    scratch.drawImage(image, 0, 0);
    const seen = scratch.getImageData(0, 0, image.width, image.height).data;
    const program = canvas.getContext("2d").getImageData(0, 0, 640, 350).data;
    const left = b.left * ratio, top = b.top * ratio, height = b.height * ratio;
    // The browser keeps layout positions in 64ths of a CSS pixel and paints on whole device
    // pixels: the edge is within a 64th of one.
    if (Math.abs(left - Math.round(left)) > ratio / 64) return `the picture's left edge is at ${left}`;
    for (let row = 2; row < 350; row += 7) {
      const y = Math.floor(top + ((row + 0.5) * height) / 350);
      for (let x = Math.round(left); x < Math.round(left) + 640 * k; ++x) {
        const column = Math.floor((x - Math.round(left)) / k);
        const s = (y * image.width + x) * 4, p = (row * 640 + column) * 4;
        for (let c = 0; c < 3; ++c) {
          if (seen[s + c] !== program[p + c]) {
            return `device column ${x} of row ${row} shows another colour than column ${column}`;
          }
        }
      }
    }
    return "";
  }, shot, columnWidth);
}

// The picture fits the stage, and, where a column can be a device pixel or more, its width is a
// whole number k of them a column with k as large as fits within 5 % of 4:3; returns k (0 for a
// picture shrunk below a device pixel a column).
function expectLayout(label, g, wantK) {
  const { picture, stage, viewport } = g;
  const near = (a, b) => Math.abs(a - b) < 0.01;
  if (picture.left < stage.left - 0.01 || picture.top < stage.top - 0.01 ||
      picture.right > stage.right + 0.01 || picture.bottom > stage.bottom + 0.01) {
    fail(`${label}: the picture ${JSON.stringify(picture)} is cut by the stage ${JSON.stringify(stage)}`);
  }
  if (g.bar.bottom > viewport.height + 0.01 || stage.right > viewport.width + 0.01) {
    fail(`${label}: the bar ${JSON.stringify(g.bar)} or the stage leaves the page ${JSON.stringify(viewport)}`);
  }
  // (Within the browser's 64ths of a CSS pixel.)
  const k = Math.round((picture.width / 640) * 1000) / 1000;
  if (wantK > 0) {
    if (!near(k, wantK)) fail(`${label}: ${k} device pixels a column, not ${wantK}`);
    const shape = picture.height / (picture.width * 0.75);
    if (shape < 0.95 - 1e-3 || shape > 1 + 1e-3) fail(`${label}: the shape is ${shape} of 4:3`);
  } else {
    const fits = near(picture.width, stage.width) || near(picture.height, stage.height);
    if (!fits || !near(picture.height / picture.width, 0.75)) {
      fail(`${label}: a shrunk picture should fill the stage's width or height at 4:3`);
    }
  }
  return k;
}

// The browser's emulated pixel ratio lays the page out in CSS pixels, in 64ths of one, and
// paints it scaled: where a device pixel is no whole 64th (ratios 1.25, 1.5, 3) the picture's
// edges come out blended, as on no real screen. Its columns are read on a real screen of that
// scale instead (the browser started at it, below).
const emulatedExactly = ratio => Number.isInteger(64 / ratio);

// The most whole device pixels a column for which the picture fits the stage within 5 % of 4:3.
const wholeColumns = g =>
  Math.floor(Math.min(Math.floor(g.stage.width + 1e-6) / 640, Math.floor(g.stage.height + 1e-6) / 456));

await inBrowser(pageDir, work, async (browser, address) => {
  // ---- The sizes: the picture in view, its columns whole and as wide as the stage allows ----
  const Sizes = [
    // A common desktop browser window: 1280 device pixels wide, a little under 4:3 high.
    { label: "1920 x 955", viewport: { width: 1920, height: 955, deviceScaleFactor: 1 }, k: 2 },
    { label: "1300 x 1000 with a download link",
      viewport: { width: 1300, height: 1000, deviceScaleFactor: 1 }, k: 2, download: true },
    // Here the first link takes the bar from one line to two, and the stage under the picture's
    // 480 rows: the picture is laid out again, lower.
    { label: "800 x 530 with a download link",
      viewport: { width: 800, height: 530, deviceScaleFactor: 1 }, k: 1, download: true,
      grows: true },
    { label: "390 x 844 at pixel ratio 3, by touch",
      viewport: { width: 390, height: 844, deviceScaleFactor: 3 }, k: 1, touch: true },
    { label: "390 x 844, by touch", viewport: { width: 390, height: 844, deviceScaleFactor: 1 },
      k: 0, touch: true },
  ];
  for (const size of Sizes) {
    const tab = await openTab(browser, address, size.viewport, { touch: size.touch });
    if (size.touch) {
      // Each part of the screen by touch: Help and back, then Quit's question.
      await tab.tap("help");
      await tab.expectScreen(withHelp.file("help.png"), size.label + ", Help by touch");
      await tab.tap("margin");
      await tab.tap("quit");
      await tab.expectScreen(withHelp.file("quit.png"), size.label + ", Quit by touch");
    } else {
      await tab.move(at.margin);
      await tab.expectScreen(withHelp.file("start.png"), size.label);
    }
    if (size.download) {
      // A snapshot's download link in the bar.
      const before = await geometry(tab);
      await tab.page.keyboard.press("F12");
      await tab.page.waitForFunction(() => !document.getElementById("download-snapshot").hidden,
                                     { timeout: SettleMs, polling: 100 });
      await sleep(200);
      const after = await geometry(tab);
      if (size.grows && after.bar.height <= before.bar.height) {
        fail(`${size.label}: the bar did not grow with the link (${before.bar.height} px): the case shows nothing`);
      }
    }
    const g = await geometry(tab);
    const k = expectLayout(size.label, g, size.k);
    if (k >= 1 && emulatedExactly(g.ratio)) {
      const mismatch = await columnsMatch(tab, k);
      if (mismatch !== "") fail(`${size.label}: ${mismatch}`);
    }
    console.log(`ok: ${size.label}: the picture is ${g.picture.width} x ${Math.round(g.picture.height)} ` +
                `device pixels, in view${k >= 1 ? ", each column " + k + " of them" : ", shrunk to fit"}`);

    // ---- A new pixel ratio without a resize (the window moved to a screen of another scale) ----
    if (size.label === "1300 x 1000 with a download link") {
      for (const ratio of [2, 1.25, 1]) {
        const before = (await geometry(tab)).layouts;
        await tab.page.setViewport({ ...size.viewport, deviceScaleFactor: ratio });
        await tab.page.waitForFunction(n => window.quorvantis.layouts > n,
                                       { timeout: SettleMs, polling: 100 }, before);
        const again = await geometry(tab);
        const k2 = expectLayout(`${size.label} at ratio ${ratio}`, again, wholeColumns(again));
        if (emulatedExactly(ratio)) {
          const mismatch = await columnsMatch(tab, Math.round(k2));
          if (mismatch !== "") fail(`${size.label} at ratio ${ratio}: ${mismatch}`);
        }
        console.log(`ok: at pixel ratio ${ratio} without a resize, each column is ${k2} device pixels`);
      }
    }
    for (const error of tab.errors) fail(`${size.label}: the page reported ${error}`);
    await tab.page.close();
  }

  // ---- Screens of fractional scale ----
  for (const screen of [{ width: 1300, height: 1000, scale: 1.25 }, { width: 1280, height: 720, scale: 1.5 },
                        // (The browser's window is at least 500 CSS pixels wide.)
                        { width: 500, height: 844, scale: 3 }]) {
    const label = `a ${screen.width} x ${screen.height} window at scale ${screen.scale}`;
    const scaled = await startChromium(path.join(work, "profile-" + screen.scale), { screen });
    try {
      const tab = await openTab(scaled, address, null);
      await tab.move(at.margin);
      await tab.expectScreen(withHelp.file("start.png"), label);
      const g = await geometry(tab);
      if (g.ratio !== screen.scale) fail(`${label}: the page's pixel ratio is ${g.ratio}`);
      const k = expectLayout(label, g, wholeColumns(g));
      const mismatch = await columnsMatch(tab, Math.round(k));
      if (mismatch !== "") fail(`${label}: ${mismatch}`);
      console.log(`ok: ${label} (${Math.round(g.viewport.width)} x ${Math.round(g.viewport.height)} device pixels): each column is ${k} device pixels`);
    } finally {
      await scaled.close();
    }
  }

  // ---- The exit notice: in view, the frozen picture gone ----
  {
    const tab = await openTab(browser, address, { width: 800, height: 600, deviceScaleFactor: 1 });
    await tab.move(at.margin);
    await tab.click("margin");
    await tab.click("quit");
    await tab.click("yes");
    await tab.page.waitForFunction(() => window.quorvantis.ended !== null, { timeout: SettleMs, polling: 100 });
    const seen = await tab.page.evaluate(() => {
      const notice = document.getElementById("notice").getBoundingClientRect();
      return { stage: getComputedStyle(document.getElementById("stage")).display,
               top: notice.top, bottom: notice.bottom, text: document.getElementById("notice-text").textContent };
    });
    if (seen.stage !== "none") fail(`after Quit the picture is still shown (display ${seen.stage})`);
    if (seen.top !== 0 || seen.bottom > 600) fail(`the exit notice is at ${seen.top}..${seen.bottom}, not in view`);
    if (seen.text.length === 0) fail("the exit notice is empty");
    console.log("ok: after Quit the exit notice is at the top of the page, the picture gone");
    await tab.page.close();
  }

  // ---- Ctrl+S, Ctrl+O, Ctrl+P are the program's while it has the keyboard ----
  {
    const tab = await openTab(browser, address, { width: 1400, height: 1100, deviceScaleFactor: 1 });
    await tab.move(at.margin);
    await tab.page.evaluate(() => {
      window.keysSeen = [];
      window.addEventListener("keydown", event =>
        window.keysSeen.push((event.ctrlKey ? "Control+" : event.metaKey ? "Meta+" : "") + event.code +
                             (event.defaultPrevented ? " taken" : " left")));
    });
    const Keys = [
      ["Control", "KeyS", "taken"], ["Control", "KeyO", "taken"], ["Control", "KeyP", "taken"],
      ["Meta", "KeyP", "taken"], ["Control", "KeyC", "left"], ["Control", "KeyV", "left"],
    ];
    for (const [modifier, code] of Keys) {
      await tab.page.keyboard.down(modifier);
      await tab.page.keyboard.press(code);
      await tab.page.keyboard.up(modifier);
    }
    const seen = await tab.page.evaluate(() => window.keysSeen.filter(k => k.includes("Key")));
    const want = Keys.map(([modifier, code, what]) => `${modifier}+${code} ${what}`);
    if (seen.join(", ") !== want.join(", ")) fail(`the keys went ${seen.join(", ")}, not ${want.join(", ")}`);
    // They gave the program nothing, as in the window: the screen is as it was.
    await tab.expectScreen(withHelp.file("start.png"), "after Ctrl+S/O/P");
    console.log("ok: Ctrl+S, Ctrl+O and Ctrl+P are kept from the browser; Ctrl+C and Ctrl+V are not");
    await tab.page.close();
  }

  // ---- A server without the help file: the program runs, and Help says the file is missing ----
  {
    const bare = await servePage(pageDir, { without: ["quorvant.hlp"] });
    const tab = await openTab(browser, `${bare.address}?seed=1`, { width: 1400, height: 1100, deviceScaleFactor: 1 });
    await tab.move(at.margin);
    await tab.expectScreen(noHelp.file("start.png"), "without a help file");
    await tab.click("margin");
    await tab.click("help");
    await tab.expectScreen(noHelp.file("help.png"), "Help without a help file");
    if (tab.errors.length > 0) fail("without a help file the page reported " + tab.errors.join("; "));
    console.log("ok: without quorvant.hlp on the server the program runs, and Help says it is missing");
    await tab.page.close();
    bare.server.close();
  }

  // ---- Opened as a file: the page says it needs a web server ----
  {
    const page = await browser.newPage();
    await page.goto(pathToFileURL(path.resolve(pageDir, "index.html")).href);
    await sleep(1500);
    const shown = await page.$eval("#loading", p => (p.hidden ? "" : p.textContent));
    if (!shown.includes("needs a web server") || !shown.includes("make web-serve")) {
      fail(`a page opened as a file says ${JSON.stringify(shown)}`);
    }
    console.log("ok: a page opened as a file says it needs a web server, and how");
    await page.close();
  }
});
console.log("PASS: the page lays the picture out whole at every size, and says what it needs");
