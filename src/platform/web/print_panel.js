// The page's print panel: "Make a print" opens it over the page, with the settings a person prints
// with (size, dots an inch, eyes, smooth depth, colours or a pattern picture, guide marks, the
// seed), a preview redrawn when a setting or the drawing changes, and "Download
// quorvantis-print-NNN.png", which makes the print, keeps it in the drawing folder under the next
// free name and downloads it. The drawing is the canvas as it stands, taken from the program as
// the window's print key takes it; the prints are made by the program's own engine in a worker
// (print_worker.js), so the program keeps drawing while one is made. At the defaults the print is
// the window's: 10 inches wide at 300 dots an inch, seeded from the program's clock.
"use strict";
(function () {
  const Folder = "/drawings";
  const CanvasBytes = 401 * 241;
  const Dpis = [72, 100, 150, 300, 600];
  const Defaults = { inches: 10, dpi: 300, colors: 16 };
  // How wide the preview is drawn at most, in device pixels, and how often the drawing is looked
  // at for changes while the panel is open.
  const PreviewMost = 480;
  const DrawingLookMs = 1000;
  const MostPrintSide = 32767;
  // The pattern picture is held whole, as the companion holds its tile.
  const MostTilePixels = 16 * 1024 * 1024;
  // Flags of a file made new, never replacing one: O_WRONLY | O_CREAT | O_EXCL.
  const MadeNew = 1 | 64 | 128;

  const $ = id => document.getElementById(id);
  const page = window.quorvantis;

  // ---- The engine in its worker: one request at a time answered in turn ----
  let worker = null;
  let asked = 0;
  const waiting = new Map();
  function engine(request) {
    if (!worker) {
      worker = new Worker("print_worker.js");
      worker.onmessage = ({ data }) => {
        const done = waiting.get(data.id);
        waiting.delete(data.id);
        if (!done) return;
        if (data.failure) done.reject(new Error(data.failure));
        else done.resolve(data);
      };
      worker.onerror = event => {
        event.preventDefault();
        for (const done of waiting.values()) done.reject(new Error("the print engine could not start"));
        waiting.clear();
        worker = null;
      };
    }
    const id = ++asked;
    return new Promise((resolve, reject) => {
      waiting.set(id, { resolve, reject });
      worker.postMessage({ id, ...request });
    });
  }

  // The drawing as it stands, from the program (as the window's print key takes it).
  function drawing() {
    if (typeof Module === "undefined" || !Module._WebPrintCanvas || !Module.HEAPU8) return null;
    const at = Module._WebPrintCanvas();
    return new Uint8Array(Module.HEAPU8.buffer, at, CanvasBytes).slice();
  }

  // ---- The panel ----
  const panel = document.createElement("div");
  panel.id = "print-panel";
  panel.hidden = true;
  panel.tabIndex = -1;
  panel.setAttribute("role", "dialog");
  panel.setAttribute("aria-label", "Make a print");
  panel.innerHTML = `
    <h2>Make a print</h2>
    <fieldset>
      <legend>Settings</legend>
      <label for="print-size">Size</label>
      <span class="print-row"><input id="print-size" type="number" min="0.1" step="any" value="${Defaults.inches}">
        <select id="print-unit"><option value="in">inches wide</option><option value="px">pixels wide</option></select></span>
      <label for="print-dpi">Dots an inch</label>
      <span><select id="print-dpi">${Dpis.map(d => `<option${d === Defaults.dpi ? " selected" : ""}>${d}</option>`).join("")}</select></span>
      <span>Eyes</span>
      <span class="print-row"><label><input type="radio" name="print-eyes" id="print-wall" checked> wall-eyed</label>
        <label><input type="radio" name="print-eyes" id="print-cross"> cross-eyed</label></span>
      <span>Depth</span>
      <span><label><input type="checkbox" id="print-smooth" checked> smooth depth</label></span>
      <span>Dots</span>
      <span class="print-row"><label><input type="radio" name="print-dots" id="print-bw" checked> black and white</label>
        <label><input type="radio" name="print-dots" id="print-colored"> random colours:</label>
        <input id="print-colors" type="number" min="2" max="256" step="1" value="${Defaults.colors}" aria-label="number of colours"></span>
      <span>Pattern</span>
      <span class="print-row"><button id="print-pattern">Pattern picture…</button>
        <input id="print-pattern-file" type="file" accept="image/*" hidden>
        <span id="print-pattern-name">none</span>
        <button id="print-no-pattern" hidden>No pattern</button></span>
      <span>Guide marks</span>
      <span><label><input type="checkbox" id="print-guide" checked> two squares above the picture</label></span>
      <label for="print-seed">Seed</label>
      <span class="print-row"><input id="print-seed" type="number" min="0" max="4294967295" step="1">
        <button id="print-new-seed">New seed</button></span>
    </fieldset>
    <canvas id="print-preview" width="1" height="1"></canvas>
    <p id="print-status" aria-live="polite"></p>
    <div class="print-buttons">
      <button id="print-download">Download</button>
      <button id="print-close">Close</button>
    </div>`;
  document.body.appendChild(panel);

  let pattern = null; // { name, width, height, rgba }
  let shownDrawing = null;
  let previewAsked = 0;
  let lookTimer = 0;
  let making = false;

  function status(text) {
    $("print-status").textContent = text;
  }

  // The settings as the panel shows them; throws a sentence when one cannot be taken.
  function settings() {
    const dpi = Number($("print-dpi").value);
    const size = Number($("print-size").value);
    const inches = $("print-unit").value === "in";
    if (!(size > 0) || (!inches && !Number.isInteger(size))) {
      throw new Error(inches ? "the size is a number of inches above 0" : "the size is a whole number of pixels");
    }
    const colored = $("print-colored").checked && !pattern;
    const colors = colored ? Number($("print-colors").value) : 2;
    if (!Number.isInteger(colors) || colors < 2 || colors > 256) throw new Error("the colours are 2 to 256");
    const seed = Number($("print-seed").value);
    if ($("print-seed").value === "" || !Number.isInteger(seed) || seed < 0 || seed > 4294967295) {
      throw new Error("the seed is a whole number from 0 to 4294967295");
    }
    // The engine's own limit in the page (app/web_print.cpp), told before a print is asked for.
    if ((inches ? Math.round(size * dpi) : size) > MostPrintSide) {
      throw new Error(`a print is at most ${MostPrintSide} pixels wide here; take fewer inches or dots an inch`);
    }
    return {
      widthInches: inches ? size : 0,
      widthPixels: inches ? 0 : size,
      dpi,
      crossEyed: $("print-cross").checked,
      smooth: $("print-smooth").checked,
      colors,
      guide: $("print-guide").checked,
      seed,
    };
  }

  // The settings, or null with the sentence why not in the panel's status line.
  function settingsOrSay() {
    try {
      return settings();
    } catch (error) {
      status(error.message);
      return null;
    }
  }

  function widthInPixels(s) {
    return s.widthInches > 0 ? Math.round(s.widthInches * s.dpi) : s.widthPixels;
  }

  // The print's first free name in the folder.
  function nextName() {
    let names = [];
    try {
      names = FS.readdir(Folder);
    } catch (e) {
      // No folder yet: the first name.
    }
    for (let n = 1; n <= 999; ++n) {
      const name = "quorvantis-print-" + String(n).padStart(3, "0") + ".png";
      if (!names.includes(name)) return name;
    }
    return null;
  }

  function labelDownload() {
    const name = nextName();
    $("print-download").textContent = name ? "Download " + name : "Download (the folder has 999 prints)";
    $("print-download").disabled = making || !name;
  }

  // The preview: the print at the panel's width, the same picture at fewer dots an inch (at
  // least 10), so its dots, depth and proportions are the print's.
  async function preview() {
    const asked = ++previewAsked;
    const s = settingsOrSay();
    if (!s) return;
    const canvas = drawing();
    if (!canvas) {
      status("The program has not started yet.");
      return;
    }
    shownDrawing = canvas;
    const full = widthInPixels(s);
    const room = Math.min(PreviewMost, Math.floor(panel.clientWidth * (window.devicePixelRatio || 1)) || PreviewMost);
    let width = Math.max(1, Math.min(room, full));
    let dpi = (s.dpi * width) / full;
    if (dpi < 10) {
      dpi = 10;
      width = Math.max(1, Math.round((full * dpi) / s.dpi));
    }
    try {
      const got = await engine({
        canvas,
        settings: { ...s, widthInches: 0, widthPixels: width, dpi },
        tile: pattern && previewTile(pattern, width / full),
        png: false,
      });
      if (asked !== previewAsked) return;
      const view = $("print-preview");
      view.width = got.width;
      view.height = got.height;
      view.style.width = got.width / (window.devicePixelRatio || 1) + "px";
      view.getContext("2d").putImageData(new ImageData(got.rgba, got.width, got.height), 0, 0);
      status(`The print: ${full} pixels wide, ${(full / s.dpi).toFixed(2)} inches at ${s.dpi} dots ` +
             "an inch.");
    } catch (error) {
      if (asked === previewAsked) status("No print at these settings: " + error.message);
    }
  }

  // The pattern for a preview `scale` times the print's width. The engine stretches a tile's
  // columns across the background's separation, which shrinks with the dpi, but repeats its rows
  // as they are: here they are taken fewer (nearest neighbour), so that the preview's pattern has
  // the print's proportions.
  function previewTile(tile, scale) {
    const height = Math.max(1, Math.round(tile.height * scale));
    if (height >= tile.height) return tile;
    const row = tile.width * 4;
    const rgba = new Uint8Array(row * height);
    for (let y = 0; y < height; ++y) {
      const from = Math.floor(((2 * y + 1) * tile.height) / (2 * height));
      rgba.set(tile.rgba.subarray(from * row, (from + 1) * row), y * row);
    }
    return { ...tile, height, rgba };
  }

  // The drawing looked at now and then: a change is shown in the preview.
  function lookAtDrawing() {
    const canvas = drawing();
    if (canvas && shownDrawing && !making && canvas.some((c, i) => c !== shownDrawing[i])) preview();
    labelDownload();
  }

  // The longest the page's thread went without a frame while a print was made.
  function watchFrames() {
    let last = performance.now();
    let longest = 0;
    let running = true;
    const frame = now => {
      longest = Math.max(longest, now - last);
      last = now;
      if (running) requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
    return () => {
      running = false;
      return Math.max(longest, performance.now() - last);
    };
  }

  async function download() {
    const s = settingsOrSay();
    if (!s) return;
    const canvas = drawing();
    if (!canvas) return;
    making = true;
    labelDownload();
    status(`Making the print, ${widthInPixels(s)} pixels wide…`);
    const begun = performance.now();
    const frames = watchFrames();
    try {
      const got = await engine({ canvas, settings: s, tile: pattern, png: true });
      const ms = performance.now() - begun;
      const pauseMs = frames();
      const bytes = new Uint8Array(await got.blob.arrayBuffer());
      // Kept in the folder under the first free name, never replacing a file. The name is found
      // and the file made with nothing between them, so the program cannot take the name
      // meanwhile (another tab's taking it is the folder store's to settle).
      let name = nextName();
      if (name !== null) {
        try {
          FS.writeFile(Folder + "/" + name, bytes, { flags: MadeNew });
        } catch (e) {
          name = null;
        }
      }
      if (name !== null) page.watchFolder();
      const saveAs = name || "quorvantis-print.png";
      const link = document.createElement("a");
      link.href = URL.createObjectURL(got.blob);
      link.download = saveAs;
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(() => URL.revokeObjectURL(link.href), 60000);
      page.lastPrint = { name: saveAs, width: got.width, height: got.height, ms, madeMs: got.madeMs, pauseMs };
      status(`${name ? "Made " + name : "Made the print (the folder could not keep it)"}: ` +
             `${got.width} × ${got.height} pixels at ${s.dpi} dots an inch, in ${(ms / 1000).toFixed(2)} s.`);
    } catch (error) {
      frames();
      status("The print could not be made: " + error.message);
    } finally {
      making = false;
      labelDownload();
    }
  }

  // ---- The pattern picture, decoded by the browser ----
  async function takePattern(file) {
    let image;
    try {
      image = await createImageBitmap(file, { premultiplyAlpha: "none", colorSpaceConversion: "none" });
    } catch (error) {
      status(`${file.name} is not a picture the browser can read.`);
      return;
    }
    if (image.width * image.height > MostTilePixels) {
      status(`${file.name} is ${image.width} × ${image.height} pixels, more than a pattern takes ` +
             `(${MostTilePixels} pixels); take a smaller picture.`);
      return;
    }
    const scratch = new OffscreenCanvas(image.width, image.height).getContext("2d");
    scratch.drawImage(image, 0, 0);
    const rgba = scratch.getImageData(0, 0, image.width, image.height).data;
    pattern = { name: file.name, width: image.width, height: image.height, rgba: new Uint8Array(rgba.buffer) };
    $("print-pattern-name").textContent = `${file.name} (${image.width} × ${image.height})`;
    $("print-no-pattern").hidden = false;
    showDotsChoice();
    preview();
  }

  function showDotsChoice() {
    for (const id of ["print-bw", "print-colored", "print-colors"]) $(id).disabled = pattern !== null;
  }

  // ---- Opening and closing ----
  function open() {
    if (!panel.hidden) return;
    const seed = typeof Module !== "undefined" && Module._WebPrintSeed ? Module._WebPrintSeed() >>> 0 : 0;
    $("print-seed").value = String(seed);
    panel.hidden = false;
    panel.focus();
    labelDownload();
    preview();
    lookTimer = setInterval(lookAtDrawing, DrawingLookMs);
  }

  // The panel goes, and the keyboard is the program's again (nothing of the page keeps the focus).
  function close() {
    if (panel.hidden) return;
    panel.hidden = true;
    clearInterval(lookTimer);
    if (document.activeElement && document.activeElement !== document.body) document.activeElement.blur();
  }

  // The page's print key, Shift+F12, opens the panel (the web machine asks).
  page.openPrintPanel = open;
  $("print").addEventListener("click", () => {
    $("print").blur();
    if (panel.hidden) open();
    else close();
  });
  $("print-close").addEventListener("click", close);
  $("print-download").addEventListener("click", download);
  $("print-new-seed").addEventListener("click", () => {
    $("print-seed").value = String(crypto.getRandomValues(new Uint32Array(1))[0]);
    preview();
  });
  $("print-pattern").addEventListener("click", () => $("print-pattern-file").click());
  $("print-pattern-file").addEventListener("change", () => {
    const file = $("print-pattern-file").files[0];
    $("print-pattern-file").value = "";
    if (file) takePattern(file);
  });
  $("print-no-pattern").addEventListener("click", () => {
    pattern = null;
    $("print-pattern-name").textContent = "none";
    $("print-no-pattern").hidden = true;
    showDotsChoice();
    preview();
  });
  // A size kept when its unit changes: inches to pixels at the dpi and back.
  $("print-unit").addEventListener("change", () => {
    const dpi = Number($("print-dpi").value);
    const size = Number($("print-size").value);
    if (size > 0) {
      $("print-size").value = $("print-unit").value === "px" ? String(Math.round(size * dpi))
                                                            : String(Math.round((size / dpi) * 100) / 100);
    }
    preview();
  });
  $("print-colors").addEventListener("input", () => ($("print-colored").checked = true));
  for (const id of ["print-size", "print-dpi", "print-wall", "print-cross", "print-smooth", "print-bw",
                    "print-colored", "print-colors", "print-guide", "print-seed"]) {
    $(id).addEventListener("change", preview);
  }

  // Keys typed in the panel are the panel's, not the program's; Esc closes it. A press on the
  // panel is not a press on the picture beneath it.
  panel.addEventListener("keydown", event => {
    event.stopPropagation();
    if (event.key === "Escape") {
      event.preventDefault();
      close();
    }
  });
  panel.addEventListener("pointerdown", event => event.stopPropagation());
})();
