// The page's host for the web test and the web benchmark: the page folder served on 127.0.0.1,
// and Debian's chromium, headless, driven through puppeteer-core (no browser is downloaded).
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import puppeteer from "puppeteer-core";

export const Chromium = process.env.QUORVANTIS_CHROMIUM || "/usr/bin/chromium";

const Types = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css",
                ".wasm": "application/wasm" };

// Serves the files of folder (nothing outside it, nor the names in without) on a free port of
// 127.0.0.1; resolves to the server and the address of its index.html.
export async function servePage(folder, { without = [] } = {}) {
  const root = path.resolve(folder);
  const server = http.createServer((request, response) => {
    let name;
    try {
      name = path.normalize(decodeURIComponent(new URL(request.url, "http://page").pathname));
    } catch (error) {
      response.writeHead(400).end();
      return;
    }
    const file = path.join(root, name === "/" ? "index.html" : name);
    if (without.includes(path.basename(file))) {
      response.writeHead(404).end();
      return;
    }
    if (!file.startsWith(root + path.sep)) {
      response.writeHead(403).end();
      return;
    }
    fs.readFile(file, (error, bytes) => {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, {
        "Content-Type": Types[path.extname(file)] || "application/octet-stream",
      });
      response.end(bytes);
    });
  });
  await new Promise(resolve => server.listen(0, "127.0.0.1", resolve));
  return { server, address: `http://127.0.0.1:${server.address().port}/index.html` };
}

// Starts the browser with its own profile folder; throws with the browser's first line of
// complaint when it cannot start. With screen { width, height, scale } the browser runs as on a
// screen of that pixel ratio, its window that large (a real scale: the DevTools' emulated ratio
// paints pages scaled afterwards), and its pages keep the window's size.
export async function startChromium(profile, { screen = null } = {}) {
  // Chromium's sandbox refuses to run as root; the page is our own, served on this machine.
  const args = process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : [];
  if (screen) {
    args.push(`--force-device-scale-factor=${screen.scale}`,
              `--window-size=${screen.width},${screen.height}`);
  }
  try {
    return await puppeteer.launch({
      executablePath: Chromium,
      headless: true,
      userDataDir: profile,
      args,
      ...(screen ? { defaultViewport: null } : {}),
    });
  } catch (error) {
    throw new Error(`the browser ${Chromium} could not start: ${error.message.split("\n")[0]}`);
  }
}
