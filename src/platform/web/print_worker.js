// The print panel's worker: the program's own WebAssembly (quorvantis.js and .wasm, the files the
// page has loaded already), started here without the program, makes the prints and previews of the
// drawing the panel hands it, off the page's thread, so the program keeps drawing meanwhile. A
// print comes back as a PNG the browser encodes, with its dots an inch in a pHYs chunk; a preview
// as its RGBA pixels.
"use strict";

// The drawing as the page hands it over: the canvas, 401 x 241 colours.
const CanvasBytes = 401 * 241;

// The page has just loaded both files: they are taken from the browser's cache as they are there,
// not asked for again.
const Cached = { cache: "force-cache" };
const started = new Promise((resolve, reject) => {
  const stopped = what => reject(new Error("the print engine stopped: " + what));
  self.Module = {
    noInitialRun: true,
    print: () => {},
    printErr: () => {},
    onRuntimeInitialized: resolve,
    onAbort: stopped,
    // Compiled as it comes; from its bytes where the server does not call it WebAssembly.
    instantiateWasm(imports, receive) {
      WebAssembly.instantiateStreaming(fetch("quorvantis.wasm", Cached), imports)
        .catch(() => fetch("quorvantis.wasm", Cached)
          .then(response => response.arrayBuffer())
          .then(bytes => WebAssembly.instantiate(bytes, imports)))
        .then(result => receive(result.instance), stopped);
      return {};
    },
  };
  fetch("quorvantis.js", Cached)
    .then(response => {
      if (!response.ok) throw new Error("quorvantis.js: " + response.status);
      return response.blob();
    })
    .then(script => importScripts(URL.createObjectURL(script)), stopped);
});

// ---- PNG chunks: the dots an inch, which the browser's encoder leaves out ----
const CrcTable = (() => {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; ++n) {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  return table;
})();

// The CRC of a chunk: over its type and data.
function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = CrcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

// A pHYs chunk for the dpi, in pixels a metre as the companion writes them: round(dpi / 0.0254).
function physChunk(dpi) {
  const perMetre = Math.round(dpi / 0.0254);
  const chunk = new Uint8Array(4 + 4 + 9 + 4);
  const view = new DataView(chunk.buffer);
  view.setUint32(0, 9);
  chunk.set([0x70, 0x48, 0x59, 0x73], 4); // "pHYs"
  view.setUint32(8, perMetre);
  view.setUint32(12, perMetre);
  chunk[16] = 1; // the unit is the metre
  view.setUint32(17, crc32(chunk.subarray(4, 17)));
  return chunk;
}

// The PNG with the pHYs chunk of dpi right after its header chunk (IHDR), any other pHYs left out.
function withDpi(png, dpi) {
  const view = new DataView(png.buffer, png.byteOffset, png.byteLength);
  const parts = [png.subarray(0, 8)];
  for (let at = 8; at + 12 <= png.length;) {
    const length = view.getUint32(at);
    const type = String.fromCharCode(...png.subarray(at + 4, at + 8));
    const end = at + 12 + length;
    if (end > png.length) throw new Error("the browser's PNG is cut short");
    if (type !== "pHYs") parts.push(png.subarray(at, end));
    if (type === "IHDR") parts.push(physChunk(dpi));
    at = end;
  }
  return new Blob(parts, { type: "image/png" });
}

// ---- The engine ----

// The print of the drawing (the canvas's colours) at the settings, as RGBA; throws the engine's
// reason when it cannot be made.
function makePrint(canvas, settings, tile) {
  const heap = () => Module.HEAPU8;
  heap().set(canvas, Module._WebPrintCanvasMemory());
  let tileWidth = 0;
  let tileHeight = 0;
  if (tile) {
    const at = Module._WebPrintTileMemory(tile.width, tile.height);
    if (!at) throw new Error("no memory for the pattern picture");
    heap().set(tile.rgba, at);
    tileWidth = tile.width;
    tileHeight = tile.height;
  }
  const made = Module._WebMakePrint(
    settings.widthInches || 0, settings.widthPixels || 0, settings.dpi, settings.crossEyed ? 1 : 0,
    settings.smooth ? 1 : 0, settings.colors, settings.guide ? 1 : 0, settings.seed >>> 0,
    tileWidth, tileHeight);
  if (!made) throw new Error(Module.UTF8ToString(Module._WebPrintFailure()));
  const width = Module._WebPrintWidth();
  const height = Module._WebPrintHeight();
  const at = Module._WebPrintPixels();
  const rgba = new Uint8ClampedArray(heap().buffer, at, width * height * 4).slice();
  Module._WebPrintRelease();
  return { width, height, rgba };
}

async function encode(picture, dpi) {
  const canvas = new OffscreenCanvas(picture.width, picture.height);
  canvas.getContext("2d").putImageData(new ImageData(picture.rgba, picture.width, picture.height), 0, 0);
  const blob = await canvas.convertToBlob({ type: "image/png" });
  return withDpi(new Uint8Array(await blob.arrayBuffer()), dpi);
}

self.onmessage = async ({ data }) => {
  const { id, canvas, settings, tile, png } = data;
  const begun = performance.now();
  try {
    await started;
    if (!(canvas instanceof Uint8Array) || canvas.length !== CanvasBytes) throw new Error("no drawing");
    const picture = makePrint(canvas, settings, tile);
    const madeMs = performance.now() - begun;
    if (png) {
      const blob = await encode(picture, settings.dpi);
      postMessage({ id, width: picture.width, height: picture.height, blob, madeMs,
                    ms: performance.now() - begun });
    } else {
      postMessage({ id, width: picture.width, height: picture.height, rgba: picture.rgba, madeMs,
                    ms: performance.now() - begun }, [picture.rgba.buffer]);
    }
  } catch (error) {
    postMessage({ id, failure: error && error.message ? error.message : String(error) });
  }
};
