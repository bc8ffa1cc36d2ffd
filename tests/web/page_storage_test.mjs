// The page's drawing folder in the browser's storage, shared by its tabs, and the "Your drawings"
// list, in Debian's chromium: two tabs save drawings and snapshots, and a third sees every file
// each stored; a snapshot never takes a number another tab took, even one stored behind the
// tab's back; the same name saved in two tabs is the later Save; the list shows every kind of
// file with its size, downloads it, and deletes it after a question, in every tab.
// Usage: node page_storage_test.mjs PAGE_DIR
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { SettleMs, at, fail, inBrowser, openTab, sleep } from "./page_session.mjs";

const [pageDir] = process.argv.slice(2);
if (!pageDir) {
  console.error("usage: node page_storage_test.mjs PAGE_DIR");
  process.exit(2);
}
const work = fs.mkdtempSync(path.join(os.tmpdir(), "quorvantis-web-storage-"));
const Viewport = { width: 1400, height: 1100, deviceScaleFactor: 1 };

// What the storage holds, read in a tab straight from IndexedDB: name -> bytes as base64.
async function storage(tab) {
  return new Map(await tab.page.evaluate(() => new Promise((resolve, reject) => {
    const opening = indexedDB.open("/drawings");
    opening.onerror = () => reject(opening.error);
    opening.onsuccess = () => {
      const files = [];
      const cursor = opening.result.transaction("FILE_DATA").objectStore("FILE_DATA").openCursor();
      cursor.onsuccess = () => {
        const at = cursor.result;
        if (!at) {
          opening.result.close();
          resolve(files);
          return;
        }
        const contents = at.value.contents;
        if (ArrayBuffer.isView(contents)) {
          let text = "";
          for (const b of new Uint8Array(contents.buffer, contents.byteOffset, contents.byteLength)) {
            text += String.fromCharCode(b);
          }
          files.push([String(at.key).replace("/drawings/", ""), btoa(text)]);
        }
        at.continue();
      };
    };
  })));
}
// A file put into the storage by a tab straight through IndexedDB, telling no other tab; in the
// record the page's earlier storage (Emscripten's IDBFS) made of a file the program wrote, whose
// bytes are an Int8Array, so that such records are shown to be read too.
async function storeBehindTheBack(tab, name, bytes) {
  await tab.page.evaluate((file, b64) => new Promise((resolve, reject) => {
    const opening = indexedDB.open("/drawings");
    opening.onsuccess = () => {
      const transaction = opening.result.transaction("FILE_DATA", "readwrite");
      transaction.objectStore("FILE_DATA").put(
        { timestamp: new Date(), mode: 0o100644,
          contents: Int8Array.from(atob(b64), ch => ch.charCodeAt(0)) },
        "/drawings/" + file);
      transaction.oncomplete = () => {
        opening.result.close();
        resolve();
      };
      transaction.onabort = () => reject(transaction.error);
    };
  }), name, base64(bytes));
}
const base64 = bytes => Buffer.from(bytes).toString("base64");
function expectStored(files, name, bytes, what) {
  if (!files.has(name)) fail(`the storage has no ${name} (${what}); it has ${[...files.keys()].join(", ")}`);
  if (bytes && files.get(name) !== base64(bytes)) fail(`the storage's ${name} is not ${what}`);
}
async function waitFor(tab, test, label, ...args) {
  try {
    await tab.page.waitForFunction(test, { timeout: SettleMs, polling: 100 }, ...args);
  } catch (error) {
    fail(`${label} (errors: ${tab.errors.join("; ")})`);
  }
}

await inBrowser(pageDir, work, async (browser, address) => {
  const a = await openTab(browser, address, Viewport);
  const b = await openTab(browser, address, Viewport);
  for (const tab of [a, b]) {
    await tab.front();
    await tab.move(at.margin);
    await tab.click("margin");
  }

  // ---- Two tabs keep each other's drawings and snapshots ----
  await a.front();
  await a.click("lineTool");
  await a.drag(at.lineFrom, at.lineTo, 4);
  await a.save("alphaaaa");
  const alpha = await a.stored("alphaaaa.sav");
  await b.front();
  await b.click("filledCircleTool");
  await b.click("centre");
  await b.click("outside");
  await b.save("betaaaaa");
  const beta = await b.stored("betaaaaa.sav");
  if (alpha.equals(beta)) fail("the two tabs' drawings are the same file: the test shows nothing");
  await a.front();
  await a.page.keyboard.press("F12");
  const firstSnapshot = await a.stored("quorvantis-001.png");
  // B learnt of A's snapshot: its own takes the next number.
  await b.front();
  await b.page.keyboard.press("F12");
  await waitFor(b, () => document.getElementById("download-snapshot").dataset.file ===
                "quorvantis-002.png", "the second tab's snapshot is not quorvantis-002.png");
  const secondSnapshot = await b.stored("quorvantis-002.png");
  let files = await storage(b);
  expectStored(files, "alphaaaa.sav", alpha, "the first tab's drawing");
  expectStored(files, "betaaaaa.sav", beta, "the second tab's drawing");
  expectStored(files, "quorvantis-001.png", firstSnapshot, "the first tab's snapshot");
  expectStored(files, "quorvantis-002.png", secondSnapshot, "the second tab's snapshot");
  console.log("ok: two tabs keep each other's drawings and snapshots");

  // A snapshot name stored by another tab without a word (as two tabs pressing F12 at once): the
  // tab's own snapshot, written under it in its folder, is stored under the next number and the
  // other file stays.
  const foreign = Buffer.from("a snapshot of another tab");
  await storeBehindTheBack(b, "quorvantis-003.png", foreign);
  await a.front();
  await a.page.keyboard.press("F12");
  await waitFor(a, () => document.getElementById("download-snapshot").dataset.file ===
                "quorvantis-004.png", "a snapshot took a name another tab had stored");
  const thirdSnapshot = await a.stored("quorvantis-004.png");
  await a.stored("quorvantis-003.png");
  files = await storage(a);
  expectStored(files, "quorvantis-003.png", foreign, "the other tab's file, kept");
  expectStored(files, "quorvantis-004.png", thirdSnapshot, "the tab's snapshot under the next number");
  if (!(await a.folderFile("quorvantis-003.png")).equals(foreign)) {
    fail("the tab's folder does not have the other tab's quorvantis-003.png");
  }
  const told = await a.page.$eval("#message", line => line.textContent);
  if (!told.includes("quorvantis-004.png")) fail(`the page said ${JSON.stringify(told)}`);
  console.log("ok: a snapshot takes the next number when another tab took its name meanwhile");

  // The same name saved in both tabs: the later Save is kept, in both tabs' folders.
  await a.front();
  await a.save("gammaaaa");
  await a.stored("gammaaaa.sav");
  await b.page.waitForFunction(() => window.quorvantis.known.has("gammaaaa.sav"), { timeout: SettleMs, polling: 100 });
  await b.front();
  await b.save("gammaaaa");
  await b.page.waitForFunction(() => !window.quorvantis.syncing, { timeout: SettleMs, polling: 100 });
  await sleep(300);
  await waitFor(a, b64 => {
    let text = "";
    try {
      for (const c of FS.readFile("/drawings/gammaaaa.sav")) text += String.fromCharCode(c);
    } catch (error) {
      return false;
    }
    return btoa(text) === b64;
  }, "the first tab's folder did not take the later Save of gammaaaa.sav", base64(beta));
  files = await storage(a);
  expectStored(files, "gammaaaa.sav", beta, "the later Save");
  console.log("ok: a name saved in two tabs is the later Save, in both");

  // ---- A new tab sees it all ----
  const c = await openTab(browser, address, Viewport);
  for (const [name, bytes] of [["alphaaaa.sav", alpha], ["betaaaaa.sav", beta],
                               ["gammaaaa.sav", beta], ["quorvantis-001.png", firstSnapshot],
                               ["quorvantis-002.png", secondSnapshot],
                               ["quorvantis-003.png", foreign],
                               ["quorvantis-004.png", thirdSnapshot]]) {
    const have = await c.folderFile(name);
    if (!have || !have.equals(bytes)) fail(`a new tab's folder has ${have ? "another" : "no"} ${name}`);
  }
  console.log("ok: a new tab's folder has every file both tabs stored");

  // ---- The drawings list ----
  // A large file from the disk, and a print (as the print panel writes them into the folder).
  const big = path.join(work, "bigfile.sav");
  fs.writeFileSync(big, Buffer.alloc(5 * 1000 * 1000, 7));
  const [chooser] = await Promise.all([c.page.waitForFileChooser(), c.page.click("#open")]);
  await chooser.accept([big]);
  await c.stored("bigfile.sav");
  await c.page.evaluate(() => {
    FS.writeFile("/drawings/quorvantis-print-001.png", new Uint8Array(1234));
    window.quorvantis.watchFolder();
  });
  await c.stored("quorvantis-print-001.png");
  await c.page.click("#show-drawings");
  const list = () => c.page.$$eval("#drawings h2, #drawings tr", nodes => nodes.map(node =>
    node.tagName === "H2" ? "# " + node.textContent
                          : [...node.cells].slice(0, 2).map(cell => cell.textContent).join(" | ")));
  const shown = await list();
  const expected = [
    "# Drawings", "alphaaaa.sav | " + (alpha.length / 1000).toFixed(1) + " kB",
    "betaaaaa.sav | " + (beta.length / 1000).toFixed(1) + " kB",
    "bigfile.sav | 5.0 MB", "gammaaaa.sav | " + (beta.length / 1000).toFixed(1) + " kB",
    "# Snapshots",
    ...[firstSnapshot, secondSnapshot, foreign, thirdSnapshot].map((bytes, i) =>
      `quorvantis-00${i + 1}.png | ` +
      (bytes.length < 1000 ? bytes.length + " bytes" : (bytes.length / 1000).toFixed(1) + " kB")),
    "# Prints", "quorvantis-print-001.png | 1.2 kB",
  ];
  if (shown.join("\n") !== expected.join("\n")) {
    fail(`the drawings list shows\n${shown.join("\n")}\nnot\n${expected.join("\n")}`);
  }
  console.log("ok: the drawings list shows each kind of file with its size");

  // Download from the list.
  const downloads = path.join(work, "downloads");
  const session = await c.page.createCDPSession();
  await session.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });
  await c.page.click('#drawings tr[data-file="betaaaaa.sav"] a');
  const downloaded = path.join(downloads, "betaaaaa.sav");
  for (const deadline = Date.now() + SettleMs; !fs.existsSync(downloaded);) {
    if (Date.now() > deadline) fail("the list's link downloaded no betaaaaa.sav");
    await sleep(100);
  }
  await sleep(200);
  if (!fs.readFileSync(downloaded).equals(beta)) fail("the list's link downloaded another file");
  console.log("ok: the list's link downloads the file");

  // Delete asks first: Keep keeps, Delete removes it from the folder, the storage and every tab.
  const deleteButton = name => `#drawings tr[data-file="${name}"] button`;
  const answer = async (name, word) => {
    const buttons = await c.page.$$(deleteButton(name));
    for (const button of buttons) {
      if ((await button.evaluate(node => node.textContent)) === word) return button.click();
    }
    fail(`the question about ${name} has no ${word}`);
  };
  for (const [name, word] of [["bigfile.sav", "Keep"], ["bigfile.sav", "Delete"],
                              ["alphaaaa.sav", "Delete"]]) {
    await c.page.click(deleteButton(name));
    const question = await c.page.$eval(`#drawings tr[data-file="${name}"]`, row => row.textContent);
    if (!question.includes("Delete " + name + " from this browser?")) {
      fail(`Delete asked ${JSON.stringify(question)}`);
    }
    if ((await storage(c)).has(name) !== true) fail(`${name} went before the answer`);
    await answer(name, word);
    await c.page.waitForFunction(() => !window.quorvantis.syncing, { timeout: SettleMs, polling: 100 });
    const kept = word === "Keep";
    const inList = (await c.page.$(`#drawings tr[data-file="${name}"]`)) !== null;
    if ((await storage(c)).has(name) !== kept || ((await c.folderFile(name)) !== null) !== kept ||
        inList !== kept) {
      fail(`${word} of ${name}: ${kept ? "not" : "still"} in the storage, the folder or the list`);
    }
  }
  await waitFor(a, () => !window.quorvantis.known.has("alphaaaa.sav"),
                "the first tab's folder still has the deleted alphaaaa.sav");
  if ((await a.folderFile("alphaaaa.sav")) !== null) fail("the first tab still has alphaaaa.sav");
  console.log("ok: Delete asks first, then removes the file from the storage and every tab");

  // A file stored again by another tab after this one last saw it is not deleted: the newer one
  // is kept, and comes into the folder.
  await c.page.click(deleteButton("gammaaaa.sav"));
  const newer = Buffer.from("gammaaaa.sav saved again elsewhere");
  await storeBehindTheBack(b, "gammaaaa.sav", newer);
  await answer("gammaaaa.sav", "Delete");
  await c.page.waitForFunction(() => !window.quorvantis.syncing, { timeout: SettleMs, polling: 100 });
  expectStored(await storage(c), "gammaaaa.sav", newer, "the newer file, kept");
  const toldKept = await c.page.$eval("#message", line => line.textContent);
  if (!toldKept.includes("was kept")) fail(`deleting a file changed elsewhere said ${JSON.stringify(toldKept)}`);
  await waitFor(c, () => document.querySelector('#drawings tr[data-file="gammaaaa.sav"]') !== null &&
                FS.stat("/drawings/gammaaaa.sav").size === 34,
                "the list or folder lost the newer gammaaaa.sav");
  console.log("ok: Delete keeps a file another tab stored again meanwhile");

  for (const tab of [a, b, c]) {
    for (const error of tab.errors) fail("a tab reported an error: " + error);
  }
});
console.log("PASS: the page's tabs share one folder and the drawings list keeps it tidy");
