// The program in a web page, in Debian's chromium (headless, driven through the DevTools protocol
// by puppeteer-core): the page served from a local server must show what the replay tool shows
// for the same steps and seed: the work screen, a line and a filled circle, the stereogram of
// Process, the snapshot key's picture, the Save dialog's result; the saved drawing must be the
// replay's byte for byte, and after a reload of the page Load must bring it back from the
// browser's storage. The print panel's downloads must have the pixels and dpi the companion writes
// of the saved drawing at the same settings and seed: at the defaults (those of the print key's
// file, which the replay's `print` writes), with colours and other settings, and with a pattern
// picture.
// Usage: node page_test.mjs PAGE_DIR REPLAY_TOOL RENDER_TOOL
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";
import { at as places, fail, inBrowser, openTab, programShown, replayIn, sleep, SettleMs }
  from "./page_session.mjs";

const [pageDir, replayArgument, renderArgument] = process.argv.slice(2);
if (!pageDir || !replayArgument || !renderArgument) {
  console.error("usage: node page_test.mjs PAGE_DIR REPLAY_TOOL RENDER_TOOL");
  process.exit(2);
}
const renderTool = path.resolve(renderArgument);
const Seed = 1;

// ---- The places the session uses, in screen pixels (as in the window's session test) ----
const at = {
  ...places,
  // A line dragged out of the canvas and past the screen's right edge, into the page beside the
  // picture: the driver's range holds the pointer, and the line ends at the canvas's edge.
  outFrom: [300, 100],
  outTo: [660, 240],
};
const LineSteps = 4;
// The file dialog's name edited from the keyboard: typed letters overwrite the name from its
// start, Home (an extended key) goes back to the start, Left there sounds the error chirp, Enter
// ends the edit.
const NameKeys = ["w", "e", "b", "Home", "ArrowLeft", "W", "Enter"];
const NameScript = ["type web", "ext 71", "ext 75", "type W", "key 13"];
const SavedName = "Webrvant.sav";
// A drawing put into the page's folder with "Open file", loaded by its name, which is typed over
// the whole name in the dialog.
const OpenedName = "openedit.sav";

// ---- The replay of the same steps ----
const work = fs.mkdtempSync(path.join(os.tmpdir(), "quorvantis-web-"));
const reference = path.join(work, "reference");
const { replay, file: expected } = replayIn(reference, pageDir, replayArgument, { seed: Seed });
const p = name => at[name].join(" ");
// The companion's picture of a drawing of the reference folder.
function render(args) {
  try {
    execFileSync(renderTool, args, { cwd: reference, stdio: "pipe", encoding: "utf8" });
  } catch (error) {
    fail(`quorvantis-render ${args.join(" ")} failed: ${error.status ?? error.message} ${error.stderr ?? ""}`);
  }
  return fs.readFileSync(path.join(reference, args[2]));
}
// The data of a PNG's pHYs chunk (pixels a metre across and down, the unit), or null.
function physOf(png) {
  for (let at = 8; at + 12 <= png.length;) {
    const length = png.readUInt32BE(at);
    if (png.toString("latin1", at + 4, at + 8) === "pHYs") return png.subarray(at + 8, at + 8 + length).toString("hex");
    at += 12 + length;
  }
  return null;
}

// An 8-bit RGB PNG of width x height pixels, colour(x, y) each.
function rgbPng(width, height, colour) {
  const crc = bytes => {
    let c = 0xffffffff;
    for (const b of bytes) {
      c ^= b;
      for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    }
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (type, data) => {
    const out = Buffer.alloc(12 + data.length);
    out.writeUInt32BE(data.length, 0);
    out.write(type, 4, "latin1");
    data.copy(out, 8);
    out.writeUInt32BE(crc(out.subarray(4, 8 + data.length)), 8 + data.length);
    return out;
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8);
  const rows = Buffer.alloc(height * (1 + width * 3));
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) rows.set(colour(x, y), y * (1 + width * 3) + 1 + x * 3);
  }
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk("IHDR", header),
                        chunk("IDAT", zlib.deflateSync(rows)), chunk("IEND", Buffer.alloc(0))]);
}

replay("session", [
  `move ${p("margin")}`,
  "screen start.png",
  `click ${p("margin")}`,
  `click ${p("lineTool")}`,
  `drag ${p("lineFrom")} ${p("lineTo")} ${LineSteps}`,
  `click ${p("red")}`,
  `click ${p("filledCircleTool")}`,
  `click ${p("centre")}`,
  `click ${p("outside")}`,
  `click ${p("lineTool")}`,
  `drag ${p("outFrom")} ${p("outTo")} ${LineSteps}`,
  "screen drawn.png",
  "snapshot",
  `click ${p("process")}`,
  "screen picture.png",
  `click ${p("besideField")}`,
  `click ${p("returnButton")}`,
  `click ${p("save")}`,
  `click ${p("nameButton")}`,
  ...NameScript,
  "screen named.png",
  "tones tones.txt",
  `click ${p("doIt")}`,
  "screen saved.png",
  // The print key's file of the drawing as it stands, the saved one.
  "print",
]);
fs.copyFileSync(path.join(reference, SavedName), path.join(reference, OpenedName));
const notice = replay("after-reload", [
  `move ${p("margin")}`,
  `click ${p("margin")}`,
  `click ${p("load")}`,
  `click ${p("nameButton")}`,
  ...NameScript,
  `click ${p("doIt")}`,
  "screen loaded.png",
  `click ${p("new")}`,
  `click ${p("yes")}`,
  `click ${p("load")}`,
  `click ${p("nameButton")}`,
  `type ${OpenedName}`,
  "key 13",
  `click ${p("doIt")}`,
  "screen opened.png",
  `click ${p("quit")}`,
  `click ${p("yes")}`,
]);
for (const name of ["start.png", "drawn.png", "picture.png", "named.png", "saved.png",
                    "loaded.png", "opened.png", "tones.txt", SavedName, "quorvantis-001.png",
                    "quorvantis-print-001.png"]) {
  expected(name);
}

// ---- The page from a local server, in the browser ----
await inBrowser(pageDir, work, async (browser, address) => {
  // Horizontal scale 2: the picture is 1280 x 960 CSS pixels. The reload is asked about, since the
  // program is running: the tab says yes.
  const tab = await openTab(browser, address, { width: 1400, height: 1100, deviceScaleFactor: 1 });
  const { page, errors, move, click, drag } = tab;

  // After how(), which loads the page again, the program's first frame.
  async function open(how) {
    await how();
    await programShown(page);
  }
  async function expectScreen(name) {
    await tab.expectScreen(expected(name), `the replay's ${name}`, path.join(work, "page-" + name));
    console.log(`ok: the page shows the replay's ${name}`);
  }
  // A file of the page's drawing folder, once the page has offered it by a download link.
  async function folderFile(link, name) {
    try {
      await page.waitForFunction(
        (id, file) => document.getElementById(id).dataset.file === file,
        { timeout: SettleMs }, link, name);
    } catch (error) {
      const line = await page.$eval("#message", m => m.textContent);
      fail(`the page offered no ${name} to download (its message: "${line}"; errors: ${errors.join("; ")})`);
    }
    const bytes = await tab.folderFile(name);
    if (bytes === null) {
      const modes = await page.evaluate(() => FS.readdir("/drawings").map(n => n + ":" + FS.stat("/drawings/" + n).mode.toString(8)).join(" "));
      fail(`the page's ${name} is unreadable (the folder's files and modes: ${modes})`);
    }
    return bytes;
  }

  await move(at.margin);
  await expectScreen("start.png");

  await click("margin");
  await click("lineTool");
  await drag(at.lineFrom, at.lineTo, LineSteps);
  await click("red");
  await click("filledCircleTool");
  await click("centre");
  await click("outside");
  await click("lineTool");
  await drag(at.outFrom, at.outTo, LineSteps);
  await expectScreen("drawn.png");

  // Whether two PNGs have the same pixels, as the browser decodes them: "" or how they differ.
  async function samePixels(mine, theirs) {
    return page.evaluate(async (mine, theirs) => {
    const decode = async base64 => {
      const bytes = Uint8Array.from(atob(base64), c => c.charCodeAt(0));
      const image = await createImageBitmap(new Blob([bytes], { type: "image/png" }));
      const scratch = new OffscreenCanvas(image.width, image.height).getContext("2d");
      scratch.drawImage(image, 0, 0);
      return [image.width, image.height, scratch.getImageData(0, 0, image.width, image.height).data];
    };
    const [a, b] = [await decode(mine), await decode(theirs)];
    if (a[0] !== b[0] || a[1] !== b[1]) return `${a[0]} x ${a[1]}, not ${b[0]} x ${b[1]}`;
    for (let i = 0; i < a[2].length; ++i) if (a[2][i] !== b[2][i]) return `pixel ${i >> 2} differs`;
    return "";
    }, mine.toString("base64"), theirs.toString("base64"));
  }

  // The snapshot key: the browser's picture has the replay's pixels.
  await page.keyboard.press("F12");
  const snapshot = await folderFile("download-snapshot", "quorvantis-001.png");
  const same = await samePixels(snapshot, expected("quorvantis-001.png"));
  if (same !== "") fail("the page's snapshot is not the replay's: " + same);
  console.log("ok: the snapshot key's picture is the replay's");

  await click("process");
  await expectScreen("picture.png");
  await click("besideField");
  await click("returnButton");
  await click("save");
  await click("nameButton");
  for (const key of NameKeys) await page.keyboard.press(key);
  await expectScreen("named.png");
  // The speaker played the replay's steps, the chirp among them.
  const played = await page.evaluate(() => window.quorvantis.speaker.played.map(s => s.join(" ")));
  const tones = expected("tones.txt").toString().trim().split("\n");
  if (!tones.some(line => line.startsWith("220 "))) fail("the replay sounded no chirp");
  if (played.join("\n") !== tones.join("\n")) {
    fail(`the page's speaker played ${JSON.stringify(played)}, the replay's ${JSON.stringify(tones)}`);
  }
  const audio = await page.evaluate(() => window.quorvantis.speaker.context?.state ?? "none");
  console.log(`ok: the speaker played the replay's ${tones.length} steps (audio ${audio})`);
  await click("doIt");
  await expectScreen("saved.png");
  const saved = await folderFile("download-drawing", SavedName);
  if (!saved.equals(expected(SavedName))) fail("the page saved another drawing than the replay");
  console.log("ok: the saved drawing is the replay's byte for byte");
  // Its link downloads it.
  const downloads = path.join(work, "downloads");
  const session = await page.createCDPSession();
  await session.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });
  await page.click("#download-drawing");
  const downloaded = path.join(downloads, SavedName);
  for (const deadline = Date.now() + SettleMs; !fs.existsSync(downloaded);) {
    if (Date.now() > deadline) fail(`the link downloaded no ${SavedName}`);
    await sleep(100);
  }
  if (!fs.readFileSync(downloaded).equals(saved)) fail("the link downloaded another file");
  console.log("ok: the link downloads the saved drawing");

  // ---- The print panel: prints of the drawing as it stands, the saved one ----
  await page.click("#print");
  await page.waitForFunction(() => document.getElementById("print-status").textContent.startsWith("The print: "),
                             { timeout: SettleMs });
  // The seed is the program's clock reading, which the address sets, as the window's print key
  // takes it.
  const seedShown = await page.$eval("#print-seed", input => input.value);
  if (seedShown !== String(Seed)) fail(`the panel's seed is ${seedShown}, not the clock's ${Seed}`);
  // Makes a print with the panel as it is set, and compares its download with the companion's.
  async function printMatches(name, companionArgs, what, keyPrint = null) {
    const label = await page.$eval("#print-download", button => button.textContent);
    if (label !== "Download " + name) fail(`the panel offers "${label}", not "Download ${name}"`);
    await page.click("#print-download");
    const file = path.join(downloads, name);
    for (const deadline = Date.now() + SettleMs; !fs.existsSync(file);) {
      if (Date.now() > deadline) {
        const line = await page.$eval("#print-status", p => p.textContent);
        fail(`the panel downloaded no ${name} (it says "${line}"; errors: ${errors.join("; ")})`);
      }
      await sleep(100);
    }
    const mine = fs.readFileSync(file);
    const theirs = render(["sirds", SavedName, "companion-" + name, ...companionArgs]);
    const differ = await samePixels(mine, theirs);
    if (differ !== "") fail(`the page's print ${what} is not the companion's: ${differ}`);
    if (physOf(mine) === null || physOf(mine) !== physOf(theirs)) {
      fail(`the page's print ${what} says its dpi as ${physOf(mine)}, the companion ${physOf(theirs)}`);
    }
    if (keyPrint) {
      const differs = await samePixels(mine, keyPrint);
      if (differs !== "" || physOf(mine) !== physOf(keyPrint)) {
        fail(`the page's print ${what} is not the print key's: ${differs || "another dpi"}`);
      }
    }
    const made = await page.evaluate(() => window.quorvantis.lastPrint);
    console.log(`ok: the print ${what} is the companion's${keyPrint ? " and the print key's" : ""} ` +
                `(${made.width} x ${made.height} pixels in ` +
                `${Math.round(made.ms)} ms, the page's longest wait for a frame meanwhile ` +
                `${Math.round(made.pauseMs)} ms)`);
  }
  await printMatches("quorvantis-print-001.png", ["--dpi", "300", "--width-in", "10", "--seed", String(Seed)],
                     "at the defaults", expected("quorvantis-print-001.png"));
  // Another size, dpi and eyes, whole-pixel depth, colours, no guide marks and another seed, the
  // numbers typed into the panel (the program takes none of those keys).
  await page.select("#print-unit", "px");
  await page.click("#print-size", { clickCount: 3 });
  await page.keyboard.type("1200");
  await page.keyboard.press("Tab");
  await page.select("#print-dpi", "150");
  await page.click("#print-cross");
  await page.click("#print-smooth");
  await page.click("#print-colored");
  await page.click("#print-colors", { clickCount: 3 });
  await page.keyboard.type("24");
  await page.keyboard.press("Tab");
  await page.click("#print-guide");
  await page.click("#print-seed", { clickCount: 3 });
  await page.keyboard.type("4000000007");
  await page.keyboard.press("Tab");
  await printMatches("quorvantis-print-002.png",
                     ["--width", "1200", "--dpi", "150", "--cross-eyed", "--oversample", "1", "--colors",
                      "24", "--no-guide", "--seed", "4000000007"], "with colours");
  // A pattern picture from the disk (one of the companion's stereograms in 16 colours), at the
  // defaults again.
  const patternFile = path.join(work, "pattern.png");
  fs.writeFileSync(patternFile,
                   render(["sirds", SavedName, "pattern.png", "--width", "90", "--colors", "16", "--seed", "5"]));
  await page.select("#print-unit", "in");
  await page.click("#print-size", { clickCount: 3 });
  await page.keyboard.type("10");
  await page.keyboard.press("Tab");
  await page.select("#print-dpi", "300");
  await page.click("#print-wall");
  await page.click("#print-smooth");
  await page.click("#print-guide");
  await page.click("#print-seed", { clickCount: 3 });
  await page.keyboard.type(String(Seed));
  await page.keyboard.press("Tab");
  const [patternChooser] = await Promise.all([page.waitForFileChooser(), page.click("#print-pattern")]);
  await patternChooser.accept([patternFile]);
  await page.waitForFunction(() => document.getElementById("print-pattern-name").textContent.startsWith("pattern.png"),
                             { timeout: SettleMs });
  await printMatches("quorvantis-print-003.png",
                     ["--dpi", "300", "--width-in", "10", "--seed", String(Seed), "--pattern", patternFile],
                     "with a pattern");
  // A pattern of more than 256 colours, which the print takes in RGB.
  const manyFile = path.join(work, "many.png");
  fs.writeFileSync(manyFile, rgbPng(64, 48, (x, y) => [x * 4, y * 5, (x * y) % 256]));
  await page.select("#print-unit", "px");
  await page.click("#print-size", { clickCount: 3 });
  await page.keyboard.type("800");
  await page.keyboard.press("Tab");
  await page.select("#print-dpi", "100");
  const [manyChooser] = await Promise.all([page.waitForFileChooser(), page.click("#print-pattern")]);
  await manyChooser.accept([manyFile]);
  await page.waitForFunction(() => document.getElementById("print-pattern-name").textContent.startsWith("many.png"),
                             { timeout: SettleMs });
  await printMatches("quorvantis-print-004.png",
                     ["--width", "800", "--dpi", "100", "--seed", String(Seed), "--pattern", manyFile],
                     "with a pattern of many colours");
  // A print is kept in the folder, and not offered as the drawing.
  if (!(await page.evaluate(() => window.quorvantis.known.has("quorvantis-print-004.png")))) {
    fail("the folder does not keep the print");
  }
  if ((await page.$eval("#download-drawing", link => link.dataset.file)) !== SavedName) {
    fail("a print is offered as the saved drawing");
  }
  // Esc closes the panel, and the keyboard is the program's again: F12 makes a snapshot.
  await page.focus("#print-seed");
  await page.keyboard.press("Escape");
  if (!(await page.$eval("#print-panel", panel => panel.hidden))) fail("Esc left the print panel open");
  if (!(await page.evaluate(() => document.activeElement === document.body))) {
    fail("the print panel kept the focus when it closed");
  }
  await page.keyboard.press("F12");
  await folderFile("download-snapshot", "quorvantis-002.png");
  // The print key, Shift+F12, opens the panel in the page.
  await page.keyboard.down("Shift");
  await page.keyboard.press("F12");
  await page.keyboard.up("Shift");
  await page.waitForFunction(() => !document.getElementById("print-panel").hidden, { timeout: SettleMs });
  await page.keyboard.press("Escape");
  if (!(await page.$eval("#print-panel", panel => panel.hidden))) fail("Esc left the print panel open");
  console.log("ok: Shift+F12 opens the print panel, Esc closes it and the keys are the program's again");
  // Stored in the browser before the page goes.
  await page.waitForFunction(() => !window.quorvantis.syncing, { timeout: SettleMs });

  await open(() => page.reload());
  await move(at.margin);
  await click("margin");
  await click("load");
  await click("nameButton");
  for (const key of NameKeys) await page.keyboard.press(key);
  await click("doIt");
  await expectScreen("loaded.png");

  // "Open file" puts a drawing from the disk into the folder; Load finds it by its name.
  await click("new");
  await click("yes");
  // A name the file dialog cannot take (over 20 characters) is refused, and nothing is stored.
  const longName = "a-name-too-long-to-type.sav";
  fs.copyFileSync(path.join(reference, OpenedName), path.join(work, longName));
  const [refused] = await Promise.all([page.waitForFileChooser(), page.click("#open")]);
  await refused.accept([path.join(work, longName)]);
  await page.waitForFunction(() => document.getElementById("message").textContent !== "",
                             { timeout: SettleMs });
  const told = await page.$eval("#message", line => line.textContent);
  if (!told.includes("cannot be typed") ||
      (await page.evaluate(file => window.quorvantis.known.has(file), longName))) {
    fail(`a file named ${longName} was taken into the folder (the page said ${JSON.stringify(told)})`);
  }
  console.log("ok: a name the file dialog cannot take is refused");
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click("#open")]);
  await chooser.accept([path.join(reference, OpenedName)]);
  await page.waitForFunction(file => window.quorvantis.known.has(file), { timeout: SettleMs },
                             OpenedName);
  await click("load");
  await click("nameButton");
  await page.keyboard.type(OpenedName);
  await page.keyboard.press("Enter");
  await click("doIt");
  await expectScreen("opened.png");

  // Quit: the exit notice in the page, the replay's lines.
  await click("quit");
  await click("yes");
  await page.waitForFunction(() => !document.getElementById("notice").hidden, { timeout: SettleMs });
  const shown = await page.$eval("#notice-text", pre => pre.textContent);
  if (shown !== notice.replace(/\n$/, "")) {
    fail(`the page's exit notice is ${JSON.stringify(shown)}, not ${JSON.stringify(notice)}`);
  }
  console.log("ok: the page shows the exit notice");
  // Its button starts the program again.
  await open(() => Promise.all([page.waitForNavigation(), page.click("#again")]));
  await move(at.margin);
  await expectScreen("start.png");
  if (errors.length > 0) fail("the page reported errors: " + errors.join("; "));
});
console.log("PASS: the page in chromium shows and stores what the replay tool does");
