// What the page's tests share beyond the host: the places on the screen they click, the replay
// tool run on the same steps for the pictures to compare with, a tab of the page driven in
// screen pixels (mouse and touch) and compared with those pictures, and the page served to a
// browser for the length of a test.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { servePage, startChromium } from "./page_host.mjs";

// How long a state may take to reach the page before a test gives up on it; a deadline for
// failing, not a measure.
export const SettleMs = Number(process.env.QUORVANTIS_WEB_SETTLE_MS || 90000);

export function fail(message) {
  console.error("FAIL: " + message);
  process.exit(1);
}

// Places of the work screen and its dialogs, in screen pixels.
export const at = {
  lineTool: [175, 61],
  filledCircleTool: [175, 117],
  red: [139, 229],
  new: [160, 287],
  save: [244, 287],
  load: [328, 287],
  process: [412, 287],
  help: [496, 287],
  quit: [580, 287],
  yes: [280, 162],
  nameButton: [232, 222],
  doIt: [308, 222],
  // The picture's Return button, and a place beside the dot field.
  returnButton: [146, 320],
  besideField: [600, 150],
  margin: [620, 150],
  lineFrom: [250, 60],
  lineTo: [450, 200],
  centre: [400, 150],
  outside: [440, 170],
};

// The replay tool in its own folder (with the page's icon file, and its help file unless told
// otherwise) at the tests' seed: replay(script, lines) runs the lines and returns what the program
// printed; file(name) is a file the replay wrote.
export function replayIn(folder, pageDir, replayTool, { seed = 1, withHelp = true } = {}) {
  fs.mkdirSync(folder, { recursive: true });
  for (const name of withHelp ? ["quorvant.dat", "quorvant.hlp"] : ["quorvant.dat"]) {
    fs.copyFileSync(path.join(pageDir, name), path.join(folder, name));
  }
  return {
    replay(script, lines) {
      fs.writeFileSync(path.join(folder, script), lines.join("\n") + "\n");
      try {
        return execFileSync(path.resolve(replayTool), ["--seed", String(seed), script], {
          cwd: folder,
          stdio: "pipe",
          encoding: "utf8",
        });
      } catch (error) {
        fail(`the replay of ${script} failed: ${error.status ?? error.message} ${error.stderr ?? ""}`);
      }
    },
    file(name) {
      const where = path.join(folder, name);
      if (!fs.existsSync(where)) fail(`the replay wrote no ${name}`);
      return fs.readFileSync(where);
    },
  };
}

export const sleep = ms => new Promise(resolve => setTimeout(resolve, ms));

// The page folder served on 127.0.0.1 and a browser with its profile in work, for test(browser,
// address), the address the page's at the seed; then the browser closed and the server stopped,
// and work removed if the test finished. A test that throws fails with where it threw.
export async function inBrowser(pageDir, work, test, { seed = 1 } = {}) {
  const { server, address: index } = await servePage(pageDir);
  let browser;
  try {
    browser = await startChromium(path.join(work, "profile"));
  } catch (error) {
    server.close();
    fail(error.message);
  }
  let finished = false;
  try {
    await test(browser, `${index}?seed=${seed}`);
    finished = true;
  } catch (error) {
    fail(error.stack || String(error));
  } finally {
    await browser.close();
    server.close();
    if (finished) fs.rmSync(work, { recursive: true, force: true });
  }
}

// Waits until the program in page has shown its first frame.
export async function programShown(page) {
  await page.waitForFunction(() => window.quorvantis && window.quorvantis.framesShown > 0, {
    timeout: SettleMs, polling: 100,
  });
}

// A tab of the page: opened at address, its errors collected, driven in screen pixels. Dialogs of
// the page (the question before a reload while the program runs) are answered yes.
export async function openTab(browser, address, viewport, { touch = false } = {}) {
  const page = await browser.newPage();
  const errors = [];
  page.on("pageerror", error => errors.push(error.message));
  page.on("dialog", dialog => dialog.accept());
  // (No viewport: the browser window's own size and pixel ratio.)
  if (viewport) await page.setViewport({ ...viewport, hasTouch: touch, isMobile: touch });
  await page.goto(address);
  await programShown(page);

  // The middle of a screen pixel in the page's coordinates.
  async function client([x, y]) {
    const r = await page.$eval("#screen", c => {
      const b = c.getBoundingClientRect();
      return [b.left, b.top, b.width, b.height];
    });
    return [r[0] + ((x + 0.5) * r[2]) / 640, r[1] + ((y + 0.5) * r[3]) / 350];
  }
  const tab = {
    page,
    errors,
    client,
    // Brought to the front: the tab the user works in (the others run on, throttled).
    front: () => page.bringToFront(),
    async move(point) {
      const [x, y] = await client(point);
      await page.mouse.move(x, y);
    },
    async click(name) {
      await tab.move(at[name]);
      await page.mouse.down();
      await page.mouse.up();
    },
    async tap(name) {
      const [x, y] = await client(at[name]);
      await page.touchscreen.tap(x, y);
    },
    async drag(from, to, steps) {
      await tab.move(from);
      await page.mouse.down();
      for (let i = 1; i <= steps; ++i) {
        await tab.move([
          from[0] + Math.trunc(((to[0] - from[0]) * i) / steps),
          from[1] + Math.trunc(((to[1] - from[1]) * i) / steps),
        ]);
      }
      await page.mouse.up();
    },
    // Save under an eight-letter name, typed over the dialog's name, as the program does it.
    async save(letters) {
      await tab.click("save");
      await tab.click("nameButton");
      await page.keyboard.type(letters);
      await page.keyboard.press("Enter");
      await tab.click("doIt");
    },
    // Waits until the folder holds name as this tab knows it in the storage, and every change of
    // the tab is stored; resolves to its bytes.
    async stored(name) {
      try {
        await page.waitForFunction(
          file => window.quorvantis.known.has(file) && !window.quorvantis.syncing,
          { timeout: SettleMs, polling: 100 }, name);
      } catch (error) {
        const line = await page.$eval("#message", m => m.textContent);
        fail(`the page kept no ${name} (its message: "${line}"; errors: ${errors.join("; ")})`);
      }
      return tab.folderFile(name);
    },
    // A file of the tab's folder (null when there is none).
    async folderFile(name) {
      const base64 = await page.evaluate(file => {
        let bytes;
        try {
          bytes = FS.readFile("/drawings/" + file);
        } catch (error) {
          return null;
        }
        let text = "";
        for (const b of bytes) text += String.fromCharCode(b);
        return btoa(text);
      }, name);
      return base64 === null ? null : Buffer.from(base64, "base64");
    },
    // The number of pixels in which a picture differs from the canvas (-1 for another size).
    async differences(png) {
      return page.evaluate(async base64 => {
        const bytes = Uint8Array.from(atob(base64), c => c.charCodeAt(0));
        const image = await createImageBitmap(new Blob([bytes], { type: "image/png" }));
        const screen = document.getElementById("screen");
        if (image.width !== screen.width || image.height !== screen.height) return -1;
        const scratch = new OffscreenCanvas(image.width, image.height).getContext("2d");
        scratch.drawImage(image, 0, 0);
        const want = scratch.getImageData(0, 0, image.width, image.height).data;
        const have = screen.getContext("2d").getImageData(0, 0, screen.width, screen.height).data;
        let count = 0;
        for (let i = 0; i < want.length; i += 4) {
          if (want[i] !== have[i] || want[i + 1] !== have[i + 1] || want[i + 2] !== have[i + 2]) {
            ++count;
          }
        }
        return count;
      }, png.toString("base64"));
    },
    // Waits until the canvas shows png; else fails, with the page as seen saved to shot if given.
    async expectScreen(png, label, shot = null) {
      const deadline = Date.now() + SettleMs;
      let count = 0;
      while ((count = await tab.differences(png)) !== 0 && Date.now() < deadline) await sleep(100);
      if (count !== 0) {
        if (shot) await page.screenshot({ path: shot });
        fail(`${label}: the page differs from the replay's picture in ${count} pixels ` +
             `(${shot ? "page as seen: " + shot + "; " : ""}errors: ${errors.join("; ")})`);
      }
    },
  };
  return tab;
}
